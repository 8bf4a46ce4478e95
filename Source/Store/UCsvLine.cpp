#include "UCsvLine.h"

#include "UCodePage.h"
#include "UTextUtils.h"

#include <algorithm>

namespace tv {

namespace {

bool IsQuotedText(std::string_view text, size_t from)
{
    return text.size() >= from + 2 && text[from] == '"' && text.back() == '"';
}

// The quoted text starting at from: doubled quotes single, up to the
// closing quote.
std::string Unquote(std::string_view text, size_t from)
{
    std::string out;
    for (size_t i = from + 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            break;
        }
        out += text[i];
    }
    return out;
}

// CsvUnquote without a copy of a bare text: a quoted one is unquoted into
// buffer.
std::string_view UnquotedView(std::string_view text, std::string& buffer)
{
    if (!IsQuotedText(text, 0))
        return text;
    buffer = Unquote(text, 0);
    return buffer;
}

// ExcelTextValue's test: an equals sign and a quoted text.
bool IsTextCell(std::string_view text)
{
    return !text.empty() && text[0] == '=' && IsQuotedText(text, 1);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsDigit);
}

// The marks spreadsheets and the money text put between groups of digits:
// a blank, an apostrophe, a no-break space and a narrow no-break space.
constexpr std::string_view GroupMarks[] = {" ", "'", "\u00A0", "\u202F"};

// The group mark at pos; empty when none is there. With comma a comma is
// one too.
std::string_view GroupMarkAt(std::string_view text, size_t pos, bool comma)
{
    if (comma && text[pos] == ',')
        return text.substr(pos, 1);
    for (const std::string_view mark : GroupMarks)
        if (text.compare(pos, mark.size(), mark) == 0)
            return mark;
    return {};
}

// The digits of a whole number written in groups of three with one mark
// between them, "1 234 567"; false, out untouched, for any other text.
bool PutGroupedDigits(std::string& out, std::string_view whole, bool comma)
{
    size_t pos = 0;
    while (pos < whole.size() && IsDigit(whole[pos]))
        ++pos;
    if (pos == 0 || pos > 3 || pos == whole.size())
        return false;
    const std::string_view mark = GroupMarkAt(whole, pos, comma);
    if (mark.empty())
        return false;
    std::string digits(whole.substr(0, pos));
    while (pos < whole.size()) {
        if (whole.compare(pos, mark.size(), mark) != 0 || whole.size() - pos - mark.size() < 3)
            return false;
        pos += mark.size();
        for (const size_t end = pos + 3; pos < end; ++pos) {
            if (!IsDigit(whole[pos]))
                return false;
            digits += whole[pos];
        }
    }
    out += digits;
    return true;
}

// CsvToMoney into out; with decimalComma a comma is a decimal separator
// too. The whole part before the last decimal separator or point may be in
// groups; commas group only before a point.
void PutCsvMoneyText(std::string& out, std::string_view text, char decimal, bool decimalComma = false)
{
    const std::string_view t = TrimBlanksAndControlsView(text);
    if (t.empty()) {
        out = "0.00";
        return;
    }
    const auto isDecimal = [&](char c) { return c == '.' || c == decimal || (decimalComma && c == ','); };
    size_t wholeEnd = t.size();
    while (wholeEnd > 0 && !isDecimal(t[wholeEnd - 1]))
        --wholeEnd;
    wholeEnd = wholeEnd > 0 ? wholeEnd - 1 : t.size();
    out.clear();
    if (PutGroupedDigits(out, t.substr(0, wholeEnd), wholeEnd < t.size() && t[wholeEnd] == '.'))
        out += t.substr(wholeEnd);
    else
        out.assign(t);
    for (char& c : out)
        if (isDecimal(c))
            c = '.';
    size_t point = out.find('.');
    if (point == std::string::npos) {
        point = out.size();
        out += '.';
    }
    while (out.size() - point - 1 < 2)
        out += '0';
}

// A count of whole things: its digits, or its digits in groups.
void PutCsvCount(std::string& out, std::string_view text)
{
    const std::string_view t = TrimBlanksAndControlsView(text);
    out.clear();
    if (!PutGroupedDigits(out, t, false))
        out.assign(t);
}

// Where the field at pos ends: at the separator that ends it, or at the end
// of the line.
size_t CsvFieldEnd(std::string_view line, size_t pos, char separator)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::min(line.find(separator, pos), line.size());
    bool inside = false;
    for (; pos < line.size(); ++pos) {
        if (line[pos] == separator && !inside)
            break;
        if (line[pos] == '"')
            inside = !inside;
    }
    return pos;
}

// The first field of the text under the separator, unquoted, is the code
// caption of the language.
bool IsCodeCaption(std::string_view field, int language)
{
    const std::string_view caption = CsvExportTexts[LanguageOf(language)][ceCode];
    // Upper case keeps the length of every letter the captions hold.
    return field.size() == caption.size() && AnsiSameText(field, caption);
}

} // namespace

std::string NextCsvField(const std::string& line, size_t& pos, char separator)
{
    const size_t end = CsvFieldEnd(line, pos, separator);
    std::string field = line.substr(pos, end - pos);
    pos = end < line.size() ? end + 1 : end;
    return field;
}

std::string DigitsOnly(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

std::string CsvUnquote(const std::string& text)
{
    return IsQuotedText(text, 0) ? Unquote(text, 0) : text;
}

std::string ExcelTextValue(const std::string& text)
{
    return IsTextCell(text) ? Unquote(text, 1) : text;
}

std::string CsvToMoney(const std::string& text, char decimal)
{
    std::string s;
    PutCsvMoneyText(s, text, decimal);
    return s;
}

bool ParseCsvLine(const std::string& line, TCsvSeparators sep, TCsvGoods& goods)
{
    // The fields are found before any is copied: a long line of the wrong
    // shape costs one pass.
    std::string_view fields[8];
    size_t count = 0;
    for (size_t pos = 0; pos < line.size() && count <= 7; ++count) {
        const size_t end = CsvFieldEnd(line, pos, sep.List);
        fields[count] = std::string_view(line).substr(pos, end - pos);
        pos = end < line.size() ? end + 1 : end;
    }
    if (count != 6 && count != 7)
        return false;
    std::string buffer;
    // A text cell's code is taken as it is; any other code must be digits,
    // the import changes none.
    const std::string_view code = UnquotedView(fields[0], buffer);
    const bool cell = IsTextCell(code);
    if (cell)
        goods.Code = Unquote(code, 1);
    else
        goods.Code.assign(TrimBlanksAndControlsView(code));
    if (!cell && !AllDigits(goods.Code))
        return false;
    const std::string_view name = UnquotedView(fields[1], buffer);
    if (IsTextCell(name))
        goods.Name = Unquote(name, 1);
    else
        goods.Name.assign(name);
    // A comma inside the quotes of a comma line's amount cannot be the list
    // separator: it is the decimal one.
    const auto decimalComma = [&](std::string_view field) { return sep.List == ',' && IsQuotedText(field, 0); };
    PutCsvMoneyText(goods.Price, UnquotedView(fields[2], buffer), sep.Decimal, decimalComma(fields[2]));
    PutCsvMoneyText(goods.Quantity, UnquotedView(fields[4], buffer), sep.Decimal, decimalComma(fields[4]));
    PutCsvCount(goods.Packages, UnquotedView(fields[5], buffer));
    return !goods.Packages.empty() && AllDigits(goods.Packages);
}

bool IsCsvHeader(std::string_view text, int language, char separator)
{
    // Each caption as it is or quoted, as spreadsheets save them; the final
    // separator may stand or not.
    const auto& t = CsvExportTexts[LanguageOf(language)];
    std::string buffer;
    size_t pos = 0;
    for (const TCsvExportText slot : ColumnCaptionSlots) {
        const std::string_view caption = t[slot];
        if (pos >= text.size())
            return false;
        const size_t end = CsvFieldEnd(text, pos, separator);
        const std::string_view field = UnquotedView(text.substr(pos, end - pos), buffer);
        pos = end < text.size() ? end + 1 : end;
        if (field.size() != caption.size() || !AnsiSameText(field, caption))
            return false;
    }
    return pos == text.size();
}

bool IsCsvHeaderLine(std::string_view line, char localeSeparator)
{
    // Longer than any header once its blanks are off.
    constexpr size_t longest = 256;
    const std::string_view text = TrimBlanksAndControlsView(line);
    return text.size() <= longest && IsAnyCsvHeader(text, localeSeparator);
}

bool IsAnyCsvHeader(std::string_view text, char localeSeparator)
{
    if (text.empty())
        return false;
    char separators[1 + LanguageCount];
    size_t count = 0;
    for (int own = -1; own < LanguageCount; ++own) {
        const char s = own < 0 ? localeSeparator : LanguageSeparators(own).List;
        if (std::find(separators, separators + count, s) == separators + count)
            separators[count++] = s;
    }
    // A line is told from a header by its first field, once a separator.
    std::string buffer;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view first =
            UnquotedView(text.substr(0, CsvFieldEnd(text, 0, separators[i])), buffer);
        for (int language = 0; language < LanguageCount; ++language)
            if (IsCodeCaption(first, language) && IsCsvHeader(text, language, separators[i]))
                return true;
    }
    return false;
}

std::string ShownLine(std::string_view line, size_t limit)
{
    std::string head = Utf8Left(line, limit);
    if (head.size() == line.size() || limit == 0)
        return head;
    return Utf8Left(head, limit - 1) + "\u2026";
}

} // namespace tv
