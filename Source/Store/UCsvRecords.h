#pragma once
// A CSV file's text and its records: the file's bytes decoded, and the text
// split into records, whose quoted fields may hold line breaks.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

// A file's bytes as UTF-8: valid UTF-8 with or without a byte-order mark,
// otherwise code page 1251 (after a mark, without it). UTF-8 bytes are
// returned in their own memory.
std::string DecodeCsvText(std::string bytes);

// The record of a CSV text at pos, without the line break (CR LF, LF or CR)
// that ends it; pos moves past the break. A break inside a quoted field
// belongs to the record; a quote left open to the end of the text ends the
// record at its first break.
std::string_view NextCsvRecord(std::string_view text, size_t& pos, char separator);

// The records of a CSV text one after another, each as one line: the
// breaks inside its quoted fields become blanks like every control
// character (OneLine). Where a record ends depends on the list separator.
// Reading every record costs time in proportion to the text, also where
// quotes are left open.
class TCsvRecords {
public:
    explicit TCsvRecords(std::string text) : FText(std::move(text)) {}
    bool AtEnd() const { return FPos >= FText.size(); }
    // The record at the current place under the separator; valid until the
    // next call.
    const std::string& Peek(char separator);
    // Moves past the record under the separator.
    void Next(char separator);

private:
    std::string FText;
    size_t FPos = 0;
    // The records peeked at the current place, by separator, with the place
    // after each.
    struct TPeeked {
        char Separator;
        std::string Record;
        size_t Next;
    };
    std::vector<TPeeked> FPeeked;
    // By separator, the quotes after which a field stays open to the end of
    // the text; empty until a record finds one.
    std::vector<std::pair<char, std::vector<bool>>> FOpenQuotes;
    std::vector<bool>& OpenQuotes(char separator);
};

} // namespace tv
