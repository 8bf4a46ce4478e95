// Reading CSV lines: fields, quotes, text cells, money texts and header
// lines, by cases and beside plain loops over random texts.

#include "CsvTestKit.h"
#include "UCodePage.h"
#include "UCsvLine.h"
#include "UExportLines.h"
#include "UException.h"
#include "UMoneyFld.h"
#include "UTextUtils.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

using namespace tv;

namespace {

// Each case is read under Semicolon separators, where code, name, price, quantity and packages
// come from fields 0, 1, 2, 4 and 5. The first case therefore takes quantity "2,5" as 2.50 and
// ignores field 3 "x" and the seventh field "7,50".
TEST(CsvImportLines, FieldsOfHandWrittenLines)
{
    struct TCase {
        const char* Name;
        std::string Line;
        bool Ok;
        // Defaults let the refused cases give only Name, Line and Ok; their fields are never
        // compared.
        std::string Code = {}, NameText = {}, Price = {}, Quantity = {}, Packages = {};
    };
    const TCase cases[] = {
        {"plain fields, no final separator", "12;Bread;3;x;2,5;4;7,50", true, "12", "Bread", "3.00",
         "2.50", "4"},
        {"value left out", "12;Bread;3;x;2;4;", true, "12", "Bread", "3.00", "2.00", "4"},
        {"a code with more than digits", "A1-2;Bread;3;;2;4;", false},
        {"a code with a blank inside", "1 2;Bread;3;;2;4;", false},
        {"blanks around a code", " 12 ;Bread;3;;2;4;", true, "12", "Bread", "3.00", "2.00", "4"},
        {"a quoted code", "\"0012\";Bread;3;;2;4;", true, "0012", "Bread", "3.00", "2.00", "4"},
        {"a text cell's code as it is", "=\"AB-12\";Bread;3;;2;4;", true, "AB-12", "Bread", "3.00",
         "2.00", "4"},
        {"blanks around a count", "1;B;3; ;2; 4 ;", true, "1", "B", "3.00", "2.00", "4"},
        {"a quoted separator stays in the name", "1;\"a;b\"\"c\";3;;2;4;", true, "1", "a;b\"c",
         "3.00", "2.00", "4"},
        {"empty price and quantity", "1;B;;;;0;", true, "1", "B", "0.00", "0.00", "0"},
        {"too few fields", "1;B;3;;2;", false},
        {"an extra field shifts nothing", "1;B;x;3;;2;4;9;", false},
        {"negative packages", "1;B;3;;2;-4;", false},
        {"fractional packages", "1;B;3;;2;4.5;", false},
        {"empty packages", "1;B;3;;2;;", false},
        {"blank line", "   ", false},
        {"empty line", "", false},
    };
    for (const TCase& c : cases) {
        TCsvGoods g;
        // ASSERT rather than EXPECT, so a wrong accept or refuse stops the test before the fields
        // of a goods record the parser may not have filled are compared.
        ASSERT_EQ(ParseCsvLine(c.Line, Semicolon, g), c.Ok) << c.Name;
        if (!c.Ok)
            continue;
        EXPECT_EQ(g.Code, c.Code) << c.Name;
        EXPECT_EQ(g.Name, c.NameText) << c.Name;
        EXPECT_EQ(g.Price, c.Price) << c.Name;
        EXPECT_EQ(g.Quantity, c.Quantity) << c.Name;
        EXPECT_EQ(g.Packages, c.Packages) << c.Name;
    }
}

// CsvToMoney with ',' as the decimal mark turns it into a point and pads to at least two decimals
// ("12,5" gives "12.50", "1," gives "1.00"). It keeps a longer fraction ("12.345") and gives
// "0.00" for empty text.
TEST(CsvImportLines, MoneyTexts)
{
    const std::pair<std::string, std::string> cases[] = {
        {"12", "12.00"}, {"12,5", "12.50"}, {"12.345", "12.345"}, {"", "0.00"}, {"  7 ", "7.00"},
        {"1,", "1.00"},
    };
    for (const auto& [text, money] : cases)
        EXPECT_EQ(CsvToMoney(text, ','), money) << text;
}

// A price or quantity field as spreadsheets write it, read in a line under
// the separators: the money it gives, or "refused" by the money check. A
// comma in a quoted field of a comma line is a decimal comma; digits go in
// groups of three after a blank, a no-break space, a narrow no-break space
// or an apostrophe, and after commas before a decimal point.
TEST(CsvImportLines, GroupedAndDecimalCommaAmounts)
{
    const std::string nbsp = "\u00A0", narrow = "\u202F";
    struct TCase {
        std::string Field;
        TCsvSeparators Separators;
        const char* Money;
    };
    const TCase cases[] = {
        // A comma file of a Russian or Ukrainian spreadsheet.
        {"\"345,50\"", Comma, "345.50"},
        {"\"1,5\"", Comma, "1.50"},
        {"\"12,\"", Comma, "12.00"},
        {"\"1" + nbsp + "234,56\"", Comma, "1'234.56"},
        {"\"1" + narrow + "234" + narrow + "567,5\"", Comma, "1'234'567.50"},
        {"\"1 234,56\"", Comma, "1'234.56"},
        {"\"1'234,56\"", Comma, "1'234.56"},
        // An English spreadsheet's comma file, as it was read and grouped.
        {"12.50", Comma, "12.50"},
        {"\"12.50\"", Comma, "12.50"},
        {"\"1,234.50\"", Comma, "1'234.50"},
        {"\"1,234,567.00\"", Comma, "1'234'567.00"},
        {"1" + nbsp + "234.56", Comma, "1'234.56"},
        // Groups or a third decimal: asked about.
        {"\"1,234\"", Comma, "refused"},
        {"\"1,234,567\"", Comma, "refused"},
        {"\"12,34,56\"", Comma, "refused"},
        {"\"1,234,50\"", Comma, "refused"},
        // A semicolon file.
        {"1" + nbsp + "234,56", Semicolon, "1'234.56"},
        {"1" + narrow + "234,56", Semicolon, "1'234.56"},
        {"12 345 678,90", Semicolon, "12'345'678.90"},
        {"1'234,56", Semicolon, "1'234.56"},
        {"1 234", Semicolon, "1'234.00"},
        {" 1 234,5 ", Semicolon, "1'234.50"},
        {"\"1" + nbsp + "234,56\"", Semicolon, "1'234.56"},
        {"1,234.50", Semicolon, "1'234.50"},
        {"12,5", Semicolon, "12.50"},
        {"12.5", Semicolon, "12.50"},
        // Groups that are none.
        {"12 34,56", Semicolon, "refused"},
        {"1 2345,00", Semicolon, "refused"},
        {"1234 567,00", Semicolon, "refused"},
        {"1 234" + nbsp + "567", Semicolon, "refused"},
        {"1 234,5 6", Semicolon, "refused"},
        {" 234,00", Semicolon, "234.00"},
        {"1 ,00", Semicolon, "refused"},
        {"1.234,56", Semicolon, "refused"},
        {"1,234,56", Semicolon, "refused"},
        {"-1 234,00", Semicolon, "refused"},
        {"42 949 672,00", Semicolon, "refused"},
    };
    // Round-trips the parsed text through TMoneyField, so the expected values are in its output
    // form with apostrophe groups ("1'234.56"), and any Exception from the check becomes
    // "refused".
    const auto money = [](const std::string& text) -> std::string {
        try {
            return TMoneyField::MoneyToText(TMoneyField::TextToMoney(text));
        } catch (const Exception&) {
            return "refused";
        }
    };
    for (const TCase& c : cases) {
        const char s = c.Separators.List;
        // The same field goes in both the price and quantity positions. Under Semicolon, field
        // "12,5" gives "1;B;12,5;;12,5;1;", so both amounts must read alike.
        const std::string line = std::string("1") + s + "B" + s + c.Field + s + s + c.Field + s + "1" + s;
        TCsvGoods g;
        // Every case must parse as a goods line; a refusal can come only from the money check
        // below.
        ASSERT_TRUE(ParseCsvLine(line, c.Separators, g)) << line;
        EXPECT_EQ(money(g.Price), c.Money) << line;
        EXPECT_EQ(money(g.Quantity), c.Money) << line;
    }
}

// Packages are whole: grouped like amounts, but never with a comma, which
// may be a decimal one.
TEST(CsvImportLines, GroupedPackages)
{
    const struct {
        std::string Line;
        TCsvSeparators Separators;
        // Whether parsing should succeed is derived from this pointer, so one table covers both
        // accepted and refused lines.
        const char* Packages;  // nullptr: no goods line
    } cases[] = {
        {"1;B;1;;1;1 234;", Semicolon, "1234"},
        {"1;B;1;;1;1\u00A0234\u00A0567;", Semicolon, "1234567"},
        {"1;B;1;;1;\"1\u202F234\";", Semicolon, "1234"},
        {"1;B;1;;1;1'234;", Semicolon, "1234"},
        {"1,B,1,,1,\"1 234\",", Comma, "1234"},
        {"1,B,1,,1,\"1,234\",", Comma, nullptr},
        {"1;B;1;;1;1,234;", Semicolon, nullptr},
        {"1;B;1;;1;12 34;", Semicolon, nullptr},
        {"1;B;1;;1;1 234,0;", Semicolon, nullptr},
    };
    for (const auto& c : cases) {
        TCsvGoods g;
        ASSERT_EQ(ParseCsvLine(c.Line, c.Separators, g), c.Packages != nullptr) << c.Line;
        if (c.Packages) {
            EXPECT_EQ(g.Packages, c.Packages) << c.Line;
        }
    }
}

// Seven captions must match in order, case ignored, quoted or not, with at most one trailing
// separator. Two trailing separators, a separator inside a quoted caption, a missing caption or a
// tab under a ';' locale all refuse the line.
TEST(CsvImportLines, HeaderLinesInAnyLanguageAndCase)
{
    struct TCase {
        std::string Text;
        char LocaleSeparator;
        bool Header;
    };
    const TCase cases[] = {
        {"Code;Name;Price;Date;Qnt;Pks;Cost;", ';', true},
        {"code,name,price,date,qnt,pks,cost", ';', true},
        {"КОД;НАИМЕНОВАНИЕ;ЦЕНА;ДАТА;К-ВО;УПК;СТОИМОСТЬ;", ',', true},
        {"код;найменування;ціна;дата;к-ть;упк;вартість", ';', true},
        {"Code|Name|Price|Date|Qnt|Pks|Cost|", '|', true},
        // As spreadsheets save it: every caption quoted, no final separator.
        {"\"Code\",\"Name\",\"Price\",\"Date\",\"Qnt\",\"Pks\",\"Cost\"", ';', true},
        {"\"Код\";\"Наименование\";\"Цена\";\"Дата\";\"К-во\";\"Упк\";\"Стоимость\"", ';', true},
        {"\"Code\";Name;\"Price\";Date;Qnt;Pks;\"Cost\";", ',', true},
        {"\"Code;Name\";Price;Date;Qnt;Pks;Cost", ';', false},
        {"Code;Name;Price;Date;Qnt;Pks;Cost;;", ';', false},
        {"Code\tName\tPrice\tDate\tQnt\tPks\tCost\t", ';', false},
        {"Code;Name;Price;Date;Qnt;Pks", ';', false},
        {"", ';', false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsAnyCsvHeader(c.Text, c.LocaleSeparator), c.Header) << c.Text;
}

// The line parser and the header test as plain loops over the texts,
// beside which the fast ones are checked.
namespace model {

// The digits of a whole part in groups of three with one mark between them
// (with comma, commas as well); the text itself otherwise.
std::string Ungrouped(const std::string& whole, bool comma)
{
    // A one-to-three-digit head, then groups of exactly three digits. The back-reference \1 makes
    // every group use the same mark (blank, apostrophe, or UTF-8 no-break or narrow no-break
    // space). So "1 234 567" matches, while "12 34" and "1 234" followed by a no-break space and
    // "567" do not.
    static const std::regex grouped("[0-9]{1,3}( |'|\xC2\xA0|\xE2\x80\xAF)[0-9]{3}(\\1[0-9]{3})*");
    // Comma groups, as in "1,234,567", count only when the caller allows them.
    static const std::regex commas("[0-9]{1,3}(,[0-9]{3})+");
    // A match keeps only the digits; any other text comes back unchanged for the money check to
    // judge.
    return std::regex_match(whole, grouped) || (comma && std::regex_match(whole, commas)) ? DigitsOnly(whole) : whole;
}

// Builds the amount text that the fast parser is expected to produce, before any money check.
std::string Money(const std::string& text, char decimal, bool decimalComma)
{
    std::string s = TrimBlanksAndControls(text);
    if (s.empty())
        return "0.00";
    // The candidate decimal marks: the point, the separators' decimal character, and the comma
    // when a quoted comma-line field may hold a decimal comma.
    const std::string marks = std::string(".") + decimal + (decimalComma ? "," : "");
    // The last mark splits the whole part from the fraction. With no mark, find_last_of gives npos
    // and substr keeps the whole text as the whole part.
    const size_t last = s.find_last_of(marks);
    const std::string whole = s.substr(0, last);
    // Comma groups are undone only when the last mark is a point. "1,234.50" gives whole part
    // "1,234", which becomes "1234", and the result is "1234.50". In "12,5" with a decimal comma,
    // the whole part "12" is left as it is.
    s = Ungrouped(whole, last != std::string::npos && s[last] == '.') + s.substr(whole.size());
    // Every decimal mark, not just the last, becomes a point, so a text with several marks keeps
    // several points for the money check to see.
    for (char& c : s)
        if (c == decimal || (decimalComma && c == ','))
            c = '.';
    // Pads to two decimals: "7" becomes "7." and then "7.00". "12.345" is left with three.
    if (s.find('.') == std::string::npos)
        s += '.';
    while (s.size() - s.find('.') - 1 < 2)
        s += '0';
    return s;
}

bool Line(const std::string& line, TCsvSeparators sep, TCsvGoods& goods)
{
    std::vector<std::string> fields;
    // Stops once eight fields are read, so a long line is refused by the count below without being
    // split to its end.
    for (size_t pos = 0; pos < line.size() && fields.size() <= 7;)
        fields.push_back(NextCsvField(line, pos, sep.List));
    if (fields.size() != 6 && fields.size() != 7)
        return false;
    const std::string code = CsvUnquote(fields[0]);
    // A text cell such as ="AB-12" is recognised when ExcelTextValue changes the unquoted text.
    // Its value is kept as it is, without the digits-only rule.
    const bool cell = ExcelTextValue(code) != code;
    goods.Code = cell ? ExcelTextValue(code) : TrimBlanksAndControls(code);
    // A plain code must be digits only after trimming, so "A1-2" and "1 2" are refused while " 12
    // " gives "12".
    if (!cell && DigitsOnly(goods.Code) != goods.Code)
        return false;
    goods.Name = ExcelTextValue(CsvUnquote(fields[1]));
    // A quoted amount of a comma line may hold a decimal comma.
    const auto decimalComma = [&](const std::string& field) { return sep.List == ',' && CsvUnquote(field) != field; };
    goods.Price = Money(CsvUnquote(fields[2]), sep.Decimal, decimalComma(fields[2]));
    goods.Quantity = Money(CsvUnquote(fields[4]), sep.Decimal, decimalComma(fields[4]));
    // Packages are ungrouped without commas, so "1,234" stays and then fails the digits test
    // below.
    goods.Packages = Ungrouped(TrimBlanksAndControls(CsvUnquote(fields[5])), false);
    // An empty, negative or fractional count ("", "-4", "4.5") is refused.
    return !goods.Packages.empty() && DigitsOnly(goods.Packages) == goods.Packages;
}

// Reads one field per caption of the language in order. Each unquoted field must have the
// caption's size and match it ignoring case. The header fails if the text ends before every
// caption is read, or if anything is left after the last one.
bool Header(const std::string& text, int language, char separator)
{
    size_t pos = 0;
    for (const std::string& caption : ColumnCaptions(language)) {
        if (pos >= text.size())
            return false;
        const std::string field = CsvUnquote(NextCsvField(text, pos, separator));
        if (field.size() != caption.size() || !AnsiSameText(field, caption))
            return false;
    }
    return pos == text.size();
}

bool AnyHeaderLine(const std::string& line, char localeSeparator)
{
    const std::string text = TrimBlanksAndControls(line);
    // Longer texts are never taken as headers.
    if (text.size() > 256)
        return false;
    // Tries every language's captions under the locale separator (own = -1) and under each
    // language's own separator; any match makes a header.
    for (int language = 0; language < LanguageCount; ++language)
        for (int own = -1; own < LanguageCount; ++own)
            if (Header(text, language, own < 0 ? localeSeparator : LanguageSeparators(own).List))
                return true;
    return false;
}

} // namespace model

TEST(CsvImportLines, ParsedLinesAreThoseOfAPlainParse)
{
    // Separator and quote pieces appear more than once, so random lines often reach six or seven
    // fields and test quoting rather than being refused early.
    const std::vector<std::string> pieces = {";", ";", ";", ",", ".", "\"", "\"\"", "=\"", "=", "1", "2",
                                             "0", " ", "\t", "\u00A0", "Ж", "a", "-", "'", "\u202F", "345"};
    std::vector<std::string> lines = RandomTexts(pieces, 20000, 24);
    lines.insert(lines.end(), {"1;B;3;;2;4", "=\"A\";\"=\"\"N\"\"\";1,5;;\"2\";\" 7\t\";", " 12 ;\u00A0N ;;;;0",
                               "\"12\";\"a;b\";\"1,5\";x;\"\";\"3\"", "=\"1;2\";N;1;;1;1;1;"});
    for (const std::string& line : lines)
        for (const TCsvSeparators& sep : {Semicolon, Comma}) {
            TCsvGoods fast, plain;
            // The model sets the expected result first; the fast parser must then match it in
            // outcome and fields.
            const bool ok = model::Line(line, sep, plain);
            ASSERT_EQ(ParseCsvLine(line, sep, fast), ok) << line;
            // Code is compared even on refusal, because the model has already set it when a later
            // check refuses the line.
            EXPECT_EQ(fast.Code, plain.Code) << line;
            if (!ok)
                continue;
            EXPECT_EQ(fast.Name, plain.Name) << line;
            EXPECT_EQ(fast.Price, plain.Price) << line;
            EXPECT_EQ(fast.Quantity, plain.Quantity) << line;
            EXPECT_EQ(fast.Packages, plain.Packages) << line;
        }
}

// A header line of each language under each separator is one exactly when
// the separator is the locale's or a language's own; changed lines are
// headers as the plain test says.
TEST(CsvImportLines, HeaderLinesOfEachLanguageAndSeparator)
{
    for (int language = 0; language < LanguageCount; ++language)
        for (const char separator : {';', ',', '|', '\t'})
            for (const char locale : {';', ',', '|'}) {
                // ';' and ',' are taken as accepted under every locale; any other separator counts
                // only when it is the locale's own.
                const bool own = separator == ';' || separator == ',' || separator == locale;
                const std::string header = CsvHeaderLine(language, separator);
                std::string quoted, upper = AnsiUpperCase(header);
                for (const std::string& c : ColumnCaptions(language))
                    quoted += "\"" + c + "\"" + separator;
                // Drops the final separator, so the quoted line ends as spreadsheets save it.
                quoted.pop_back();
                const std::vector<std::pair<std::string, bool>> lines = {
                    {header, own},
                    {quoted, own},
                    {upper, own},
                    {" \t" + header + "\r ", own},
                    {"\u00A0" + header, false},
                    // A tab at the end is trimmed off as a blank.
                    {header + separator, separator == '\t' && own},
                    {header.substr(1), false},
                    {"\"" + header, false},
                    {header.substr(0, header.size() - 2), false},
                    {"1" + header, false},
                };
                for (const auto& [line, expected] : lines) {
                    // Shows the line escaped, with the locale, for each failing expectation.
                    SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(line) << " locale " << locale);
                    EXPECT_EQ(IsCsvHeaderLine(line, locale), expected);
                    // The model must agree with the same expectations, so the table checks both at
                    // once.
                    EXPECT_EQ(model::AnyHeaderLine(line, locale), expected);
                }
            }
    // Random mixes of caption fragments, separators, quotes and blanks give near-headers on which
    // the fast and plain tests must agree under each locale.
    const std::vector<std::string> pieces = {"Код", "КОД", "Code", "code", "Name", "Наименование", ";", ",",
                                             "\"", "Цена", "Price", " ", "1"};
    for (const std::string& line : RandomTexts(pieces, 5000, 10))
        for (const char locale : {';', ',', '|'})
            ASSERT_EQ(IsCsvHeaderLine(line, locale), model::AnyHeaderLine(line, locale)) << line;
}

} // namespace
