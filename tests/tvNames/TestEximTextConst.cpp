// The export and import items' texts by language number: each language's
// own separators and captions, and any other number read as English.

#include "UEximTextConst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EximTexts, SeparatorsAndCaptionsByLanguageNumber)
{
    const std::vector<std::string> russian = {"Код", "Наименование", "Цена", "Дата", "К-во", "Упк", "Стоимость"};
    const std::vector<std::string> ukrainian = {"Код", "Найменування", "Ціна", "Дата", "К-ть", "Упк", "Вартість"};
    const std::vector<std::string> english = {"Code", "Name", "Price", "Date", "Qnt", "Pks", "Cost"};
    const struct {
        int Language;
        char List, Decimal;
        const std::vector<std::string>& Captions;
    } cases[] = {
        {0, ';', ',', russian}, {1, ';', ',', ukrainian}, {2, ',', '.', english},
        {3, ',', '.', english}, {-1, ',', '.', english},  {255, ',', '.', english},
    };
    for (const auto& c : cases) {
        const tv::TCsvSeparators s = tv::LanguageSeparators(c.Language);
        EXPECT_EQ(s.List, c.List) << c.Language;
        EXPECT_EQ(s.Decimal, c.Decimal) << c.Language;
        EXPECT_EQ(tv::ColumnCaptions(c.Language), c.Captions) << c.Language;
    }
}

} // namespace
