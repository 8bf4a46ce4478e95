#include "UExportLines.h"

#include "UCodePage.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace tv {

namespace {

// Writes one line into out through a pointer after making room for the
// most it can take; at its end out is cut to what was written.
class TLineWriter {
public:
    TLineWriter(std::string& out, size_t room) : FOut(out)
    {
        const size_t start = out.size();
        out.resize(start + room);
        FP = FStart = out.data() + start;
    }
    ~TLineWriter() { FOut.resize(size_t(FP - FOut.data())); }
    TLineWriter(const TLineWriter&) = delete;
    TLineWriter& operator=(const TLineWriter&) = delete;

    void Put(char c) { *FP++ = c; }
    void Put(std::string_view text)
    {
        if (!text.empty())
            std::memcpy(FP, text.data(), text.size());
        FP += text.size();
    }
    void Repeat(char c, size_t n)
    {
        std::memset(FP, c, n);
        FP += n;
    }
    // True when the line is empty so far or ends in a blank.
    bool AfterBlank() const { return FP == FStart || FP[-1] == ' '; }

private:
    std::string& FOut;
    char* FStart;
    char* FP;
};

// The text padded with blanks to width characters, on the left when right
// is set; with cut, a longer text keeps its first width characters. Takes
// at most text.size() + width + 1 bytes.
void PutColumn(TLineWriter& w, std::string_view text, size_t width, bool right, bool cut = true)
{
    const size_t len = Utf8Length(text);
    // A column that would begin right after the text of the one before
    // starts with a blank instead.
    if ((len >= width || !right) && !text.empty() && text[0] != ' ' && !w.AfterBlank())
        w.Put(' ');
    if (len >= width) {
        w.Put(cut && len > width ? text.substr(0, Utf8Left(text, width).size()) : text);
        return;
    }
    if (!right)
        w.Put(text);
    w.Repeat(' ', width - len);
    if (right)
        w.Put(text);
}

// The columns of a text line, in field order.
struct TTxtColumn {
    size_t Gap;    // blanks before the column
    size_t Width;  // characters
    bool Right;    // aligned to the right
    bool Cut;      // a longer text keeps its first Width characters
};
constexpr TTxtColumn TxtColumns[] = {
    {0, 8, false, true},   // code
    {1, 40, false, true},  // name, a blank after any code
    {0, 13, true, true},   // price
    {4, 10, true, true},   // date
    {0, 13, true, true},   // quantity
    {0, 8, true, false},   // packages
    {0, 13, true, true},   // value
};
// The room a line takes besides its texts: the columns' widths and gaps, a
// blank before each column and CR LF.
constexpr size_t TxtLineRoom = 128;

constexpr size_t TxtLineFrame()
{
    size_t room = 2;
    for (const TTxtColumn& c : TxtColumns)
        room += c.Gap + c.Width + 1;
    return room;
}
static_assert(TxtLineFrame() <= TxtLineRoom);

void AppendTxtLine(std::string& out, const std::string_view* t)
{
    size_t room = TxtLineRoom;
    for (size_t i = 0; i < std::size(TxtColumns); ++i)
        room += t[i].size();
    TLineWriter w(out, room);
    for (size_t i = 0; i < std::size(TxtColumns); ++i) {
        const TTxtColumn& c = TxtColumns[i];
        w.Repeat(' ', c.Gap);
        PutColumn(w, t[i], c.Width, c.Right, c.Cut);
    }
    w.Put("\r\n");
}

// A spreadsheet takes a cell beginning with one of these as a formula.
bool LooksLikeFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string::npos;
}

// A field holding the separator or a line break goes in quotes, as does one
// holding a quote.
bool SplitsCsvField(char c, char separator)
{
    return c == separator || c == '\r' || c == '\n';
}

} // namespace

std::string CsvHeaderLine(int language, char separator)
{
    std::string line;
    for (const std::string& caption : ColumnCaptions(language))
        line += caption + separator;
    return line;
}

std::string FitTo10(std::string_view text)
{
    std::string out;
    TLineWriter w(out, text.size() + 10);
    PutColumn(w, text, 10, false);
    return out;
}

namespace {

// The text as a CSV field: as it is, or wrapped as a text cell, then in
// double quotes when the text holds what needs them. Takes at most
// 4 * text.size() + 8 bytes.
void PutCsvField(TLineWriter& w, std::string_view text, bool textCell, char separator)
{
    // One pass finds what needs quotes and whether quotes must be doubled.
    bool quoted = false, hasQuote = false;
    for (char c : text) {
        // The quote and the line breaks lie below '#'; letters and the bytes
        // of non-ASCII characters pass at once.
        if (static_cast<unsigned char>(c) > '"' && c != separator)
            continue;
        if (c == '"')
            hasQuote = true;
        else if (SplitsCsvField(c, separator))
            quoted = true;
    }
    quoted = quoted || hasQuote;
    const int quotes = (textCell ? 1 : 0) + (quoted ? 1 : 0);
    if (quoted)
        w.Put('"');
    if (textCell)
        w.Put(quoted ? "=\"\"" : "=\"");
    if (!hasQuote) {
        w.Put(text);
    } else {
        for (char c : text) {
            if (c == '"')
                w.Repeat('"', size_t(1) << quotes);
            else
                w.Put(c);
        }
    }
    if (textCell)
        w.Put(quoted ? "\"\"" : "\"");
    if (quoted)
        w.Put('"');
    w.Put(separator);
}

// A money text without its "'", the point made the decimal separator, bare
// unless the decimal separator is the list separator. Takes at most
// money.size() + 3 bytes.
void PutCsvMoney(TLineWriter& w, std::string_view money, TCsvSeparators sep)
{
    const bool quoted = SplitsCsvField(sep.Decimal, sep.List);
    if (quoted)
        w.Put('"');
    for (char c : money)
        if (c != '\'')
            w.Put(c == '.' ? sep.Decimal : c);
    if (quoted)
        w.Put('"');
    w.Put(sep.List);
}

} // namespace

void AppendCsvRow(std::string& out, const TGoodsRowView& row, TCsvSeparators sep)
{
    // The date text is ten characters as a rule.
    std::string fitted;
    const std::string_view date = Utf8Length(row.Date) == 10 ? row.Date : (fitted = FitTo10(row.Date));
    const size_t room = 4 * (row.Code.size() + row.Name.size() + row.Price.size() + date.size() +
                             row.Quantity.size() + row.Packages.size() + row.Value.size()) + 64;
    TLineWriter w(out, room);
    const char s = sep.List;
    PutCsvField(w, row.Code, true, s);
    PutCsvField(w, row.Name, LooksLikeFormula(row.Name), s);
    PutCsvMoney(w, row.Price, sep);
    PutCsvField(w, date, false, s);
    PutCsvMoney(w, row.Quantity, sep);
    PutCsvField(w, row.Packages, false, s);
    PutCsvMoney(w, row.Value, sep);
    w.Put("\r\n");
}

std::string CsvRow(const TGoodsRow& row, TCsvSeparators sep)
{
    std::string out;
    AppendCsvRow(out, row, sep);
    return out;
}

void AppendTxtRow(std::string& out, const TGoodsRowView& row)
{
    const std::string_view t[] = {row.Code, row.Name, row.Price, row.Date, row.Quantity, row.Packages, row.Value};
    AppendTxtLine(out, t);
}

std::string TxtRow(const TGoodsRow& row)
{
    std::string out;
    AppendTxtRow(out, row);
    return out;
}

std::string TxtHeaderLine(int language)
{
    const std::vector<std::string> captions = ColumnCaptions(language);
    const std::vector<std::string_view> t(captions.begin(), captions.end());
    std::string out;
    AppendTxtLine(out, t.data());
    return out;
}

} // namespace tv
