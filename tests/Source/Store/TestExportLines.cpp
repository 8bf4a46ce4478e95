// The lines of the CSV and TXT exports byte for byte, and the CSV lines
// read back.

#include "CsvTestKit.h"
#include "UCodePage.h"
#include "UCsvLine.h"
#include "UExportLines.h"
#include "UMoneyFld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tv;

namespace {

// Goods that exercise the writers: Cyrillic text, a quote and the separators
// in a name, the largest numbers, an empty date, formula-looking texts, the
// other separator and a tab, which need no quotes, and a line break, which
// does.
const std::vector<TGoodsRow> Goods = {
    {"00012345", "Молоко \"Селянське\" 2,5%", "1'234.50", "31.12.2026 10:15:00", "42'949'671.99",
     "2147483647", "12'345.00"},
    {"7", "Tea; green", "0.05", "", "0.00", "0", "0.00"},
    {"=1+2", "=SUM(A1)", "1.00", "01/02/2026", "1.00", "1", "1.00"},
    {"-3", "@cmd", "2.00", "01/02/2026", "0.50", "2", "1.00"},
    {"4", "+38 \"a\"; b", "2.00", "01/02/2026", "0.50", "2", "1.00"},
    {"5", "a,b\tc", "1.00", "01/02/2026", "1.00", "1", "1.00"},
    {"6", "Two\r\nlines", "18.40", "01/02/2026", "1.00", "1", "18.40"},
};

TEST(CsvExportLines, HeaderPerLanguageAndSeparator)
{
    EXPECT_EQ(CsvHeaderLine(0, ';'), "Код;Наименование;Цена;Дата;К-во;Упк;Стоимость;");
    EXPECT_EQ(CsvHeaderLine(1, ';'), "Код;Найменування;Ціна;Дата;К-ть;Упк;Вартість;");
    EXPECT_EQ(CsvHeaderLine(2, ';'), "Code;Name;Price;Date;Qnt;Pks;Cost;");
    EXPECT_EQ(CsvHeaderLine(2, ','), "Code,Name,Price,Date,Qnt,Pks,Cost,");
    EXPECT_EQ(CsvHeaderLine(0, ','), "Код,Наименование,Цена,Дата,К-во,Упк,Стоимость,");
    // Any other language number is English, as the items' texts are.
    EXPECT_EQ(CsvHeaderLine(3, ';'), "Code;Name;Price;Date;Qnt;Pks;Cost;");
    EXPECT_EQ(CsvHeaderLine(-1, ','), "Code,Name,Price,Date,Qnt,Pks,Cost,");
}

TEST(CsvExportLines, RowsByteForByte)
{
    struct TCase {
        TCsvSeparators Sep;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        {Semicolon,
         {"=\"00012345\";\"Молоко \"\"Селянське\"\" 2,5%\";1234,50;31.12.2026;42949671,99;2147483647;12345,00;\r\n",
          "=\"7\";\"Tea; green\";0,05;          ;0,00;0;0,00;\r\n",
          "=\"=1+2\";=\"=SUM(A1)\";1,00;01/02/2026;1,00;1;1,00;\r\n",
          "=\"-3\";=\"@cmd\";2,00;01/02/2026;0,50;2;1,00;\r\n",
          "=\"4\";\"=\"\"+38 \"\"\"\"a\"\"\"\"; b\"\"\";2,00;01/02/2026;0,50;2;1,00;\r\n",
          "=\"5\";a,b\tc;1,00;01/02/2026;1,00;1;1,00;\r\n",
          "=\"6\";\"Two\r\nlines\";18,40;01/02/2026;1,00;1;18,40;\r\n"}},
        {Comma,
         {"=\"00012345\",\"Молоко \"\"Селянське\"\" 2,5%\",1234.50,31.12.2026,42949671.99,2147483647,12345.00,\r\n",
          "=\"7\",Tea; green,0.05,          ,0.00,0,0.00,\r\n",
          "=\"=1+2\",=\"=SUM(A1)\",1.00,01/02/2026,1.00,1,1.00,\r\n",
          "=\"-3\",=\"@cmd\",2.00,01/02/2026,0.50,2,1.00,\r\n",
          "=\"4\",\"=\"\"+38 \"\"\"\"a\"\"\"\"; b\"\"\",2.00,01/02/2026,0.50,2,1.00,\r\n",
          "=\"5\",\"a,b\tc\",1.00,01/02/2026,1.00,1,1.00,\r\n",
          "=\"6\",\"Two\r\nlines\",18.40,01/02/2026,1.00,1,18.40,\r\n"}},
    };
    for (const TCase& c : cases)
        for (size_t i = 0; i < Goods.size(); ++i)
            EXPECT_EQ(CsvRow(Goods[i], c.Sep), c.Lines[i]) << "row " << i << " with " << c.Sep.List;
}

TEST(CsvExportLines, ADecimalSeparatorLikeTheListSeparatorCannotSplitARow)
{
    const TCsvSeparators same{',', ','};
    const std::string line = CsvRow(Goods[0], same);
    EXPECT_EQ(line.substr(line.find("%\",") + 3, 10), "\"1234,50\",");
    TCsvGoods back;
    ASSERT_TRUE(ParseCsvLine(line.substr(0, line.size() - 2), same, back));
    EXPECT_EQ(back.Price, "1234.50");
    EXPECT_EQ(back.Packages, "2147483647");
}

TEST(TxtExportLines, ColumnsByteForByte)
{
    EXPECT_EQ(TxtHeaderLine(0),
              "Код      Наименование                                     Цена          Дата"
              "         К-во     Упк    Стоимость\r\n");
    EXPECT_EQ(TxtHeaderLine(1),
              "Код      Найменування                                     Ціна          Дата"
              "         К-ть     Упк     Вартість\r\n");
    EXPECT_EQ(TxtHeaderLine(2),
              "Code     Name                                            Price          Date"
              "          Qnt     Pks         Cost\r\n");
    // A blank stands between two columns, also after a code of eight, a
    // full-width quantity and the largest package count, which keeps all
    // its ten digits.
    EXPECT_EQ(TxtRow(Goods[0]),
              "00012345 Молоко \"Селянське\" 2,5%                      1'234.50    31.12.2026"
              " 42'949'671.99 2147483647    12'345.00\r\n");
    const TGoodsRow full{"1", "N", "0.01", "", "42'949'671.99", "123456789", "42'949'671.99"};
    EXPECT_EQ(TxtRow(full).substr(TxtRow(full).size() - 40),
              " 42'949'671.99 123456789 42'949'671.99\r\n");
    // No date: fourteen blanks.
    EXPECT_EQ(TxtRow(Goods[1]),
              "7        Tea; green                                       0.05              "
              "         0.00       0         0.00\r\n");
    const TGoodsRow longCode{"123456789", std::string(45, 'N'), "1.00", "", "1.00", "1", "1.00"};
    EXPECT_EQ(TxtRow(longCode).substr(0, 50), "12345678 " + std::string(40, 'N') + " ");
}

// Every line of a text file is 110 characters and every column starts at
// the same place: the header, codes of one to eight characters, names up to
// their 40, Cyrillic or not, no code or date at all.
TEST(TxtExportLines, EveryLineHasOneWidth)
{
    std::vector<std::string> lines = {TxtHeaderLine(0), TxtHeaderLine(1), TxtHeaderLine(2)};
    const std::string name40 = "Олія соняшникова рафінована Щедрий лан 1";
    ASSERT_EQ(Utf8Length(name40), 40u);
    const TGoodsRow rows[] = {
        {"1", "Хліб", "18.40", "02.01.2026", "0.75", "1", "13.80"},
        {"4820001", "Tea", "1.00", "", "1.00", "1", "1.00"},
        {"48200012", "Tea", "1.00", "", "1.00", "1", "1.00"},
        {"48200012", name40, "999'999.99", "31.12.2026 10:15:00", "9'999'999.99", "9999999", "9'999'999.99"},
        {"", "N", "0.00", "", "0.00", "0", "0.00"},
    };
    for (const TGoodsRow& row : rows)
        lines.push_back(TxtRow(row));
    for (const std::string& line : lines) {
        ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
        EXPECT_EQ(Utf8Length(line), 112u) << line;
        // The name starts at character 9, the price ends at 62.
        const std::string name = Utf8Left(line, 49).substr(Utf8Left(line, 9).size());
        EXPECT_NE(name[0], ' ') << line;
        EXPECT_EQ(Utf8Left(line, 9).back(), ' ') << line;
        EXPECT_NE(Utf8Left(line, 62).back(), ' ') << line;
        EXPECT_EQ(Utf8Left(line, 63).back(), ' ') << line;
    }
}

TEST(CsvImportLines, ExportedRowsReadBackAsTheyWere)
{
    for (const TCsvSeparators& sep : {Semicolon, Comma})
        for (const TGoodsRow& row : Goods) {
            std::string line = CsvRow(row, sep);
            line.resize(line.size() - 2);
            TCsvGoods back;
            ASSERT_TRUE(ParseCsvLine(line, sep, back)) << line;
            EXPECT_EQ(back.Code, row.Code) << line;
            EXPECT_EQ(back.Name, row.Name) << line;
            EXPECT_EQ(TMoneyField::TextToMoney(back.Price), TMoneyField::TextToMoney(row.Price));
            EXPECT_EQ(TMoneyField::TextToMoney(back.Quantity), TMoneyField::TextToMoney(row.Quantity));
            EXPECT_EQ(back.Packages, row.Packages);
        }
}

} // namespace
