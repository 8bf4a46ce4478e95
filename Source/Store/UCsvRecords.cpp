#include "UCsvRecords.h"

#include "UCodePage.h"

#include <algorithm>

namespace tv {

std::string DecodeCsvText(std::string bytes)
{
    const bool marked = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string_view text = std::string_view(bytes).substr(marked ? 3 : 0);
    if (!IsValidUtf8(text))
        return Cp1251ToUtf8(text);
    if (marked)
        bytes.erase(0, 3);
    return bytes;
}

namespace {

// NextCsvRecord; open marks the quotes after which the field they open stays
// open to the end of the text under the separator, as the scans before
// found. A record that opens a field at a marked quote ends at its first
// break at once, and one that finds its field open to the end marks the
// quotes it opened the field at after its first break: a later record that
// is inside the same field got there through one of them. So every place of
// the text is scanned a few times at most.
std::string_view ScanCsvRecord(std::string_view text, size_t& pos, char separator, std::vector<bool>& open)
{
    const size_t start = pos;
    // A field is quoted when it begins with a quote; inside it every quote
    // flips the inside state, as the field reader takes it.
    bool fieldStart = true, quoted = false, inside = false, broken = false;
    std::vector<size_t> opened;
    size_t end = start;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (fieldStart) {
            fieldStart = false;
            quoted = c == '"';
        } else if (static_cast<unsigned char>(c) > '"' && c != separator) {
            // Past the quote and the breaks: no state changes at such a byte.
            continue;
        }
        if (quoted && c == '"') {
            inside = !inside;
            if (inside && !open.empty() && open[end])
                break;
            if (inside && broken)
                opened.push_back(end);
        } else if (inside) {
            broken = broken || c == '\r' || c == '\n';
        } else if (c == separator) {
            fieldStart = true;
        } else if (c == '\r' || c == '\n') {
            break;
        }
    }
    // A quote left open to the end of the text opens no field across lines.
    if (inside) {
        if (!opened.empty() && open.empty())
            open.resize(text.size());
        for (size_t quote : opened)
            open[quote] = true;
        end = std::min(text.find_first_of("\r\n", start), text.size());
    }
    pos = end;
    if (pos < text.size())
        pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    return text.substr(start, end - start);
}

} // namespace

std::string_view NextCsvRecord(std::string_view text, size_t& pos, char separator)
{
    std::vector<bool> open;
    return ScanCsvRecord(text, pos, separator, open);
}

std::vector<bool>& TCsvRecords::OpenQuotes(char separator)
{
    for (auto& [sep, open] : FOpenQuotes)
        if (sep == separator)
            return open;
    return FOpenQuotes.emplace_back(separator, std::vector<bool>()).second;
}

const std::string& TCsvRecords::Peek(char separator)
{
    for (const TPeeked& p : FPeeked)
        if (p.Separator == separator)
            return p.Record;
    size_t pos = FPos;
    const std::string_view record = ScanCsvRecord(FText, pos, separator, OpenQuotes(separator));
    return FPeeked.emplace_back(TPeeked{separator, OneLine(record), pos}).Record;
}

void TCsvRecords::Next(char separator)
{
    // A scan again from the same place under the same separator ends where
    // the peek's did and marks no other quotes.
    for (const TPeeked& p : FPeeked)
        if (p.Separator == separator) {
            FPos = p.Next;
            FPeeked.clear();
            return;
        }
    FPeeked.clear();
    ScanCsvRecord(FText, FPos, separator, OpenQuotes(separator));
}

} // namespace tv
