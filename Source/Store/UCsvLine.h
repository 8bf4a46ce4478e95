#pragma once
// A CSV data line read as new goods, apart from any file: its fields, quotes
// and text cells, money and counts as spreadsheets write them, and the test
// of a header line. Texts are UTF-8; a language is a language number as
// LanguageOf reads it.

#include "UEximTextConst.h"

#include <string>
#include <string_view>

namespace tv {

// The field at pos; a field beginning with a quote keeps its quotes and
// separators inside them. pos moves past the separator that ended it.
std::string NextCsvField(const std::string& line, size_t& pos, char separator);
std::string DigitsOnly(const std::string& text);
// The text of a quoted field (outer quotes off, doubled quotes single, up to
// the closing quote); any other text unchanged.
std::string CsvUnquote(const std::string& text);
// The text of a text cell (an equals sign and a quoted text, as the export
// writes codes); any other text unchanged.
std::string ExcelTextValue(const std::string& text);
// A money text: blanks off, empty as "0.00", the whole part's digits out of
// their groups of three, the decimal separator made ".", at least two
// decimals. Groups are marked by a blank, a no-break space (U+00A0 or
// U+202F) or an apostrophe, and by commas before a point ("1,234.50"). The
// money check decides the rest.
std::string CsvToMoney(const std::string& text, char decimal);

struct TCsvGoods {
    std::string Code, Name, Price, Quantity, Packages;
};

// Splits a data line with the separators: code, name, price, date (not
// read), quantity, packages and an optional value. Price and quantity are
// read as CsvToMoney reads them; in a comma line, a quoted one may hold a
// decimal comma besides. Packages may be grouped like them, but never with
// a comma. False when the line has not six or seven fields, the packages
// are not a decimal number, or a code that is no text cell holds more than
// digits (blanks around it aside).
bool ParseCsvLine(const std::string& line, TCsvSeparators separators, TCsvGoods& goods);

// Whether the trimmed line is the header line of the language with the
// separator: its seven captions in any case, each bare or quoted, with or
// without the final separator.
bool IsCsvHeader(std::string_view text, int language, char separator);
// IsCsvHeader in any language with the given separator or a language's own.
bool IsAnyCsvHeader(std::string_view text, char localeSeparator);
// IsAnyCsvHeader of the line without its surrounding blanks and control
// characters.
bool IsCsvHeaderLine(std::string_view line, char localeSeparator);

// A line as a question may show it: at most limit characters, and when it
// is longer its first limit - 1 characters and "…".
std::string ShownLine(std::string_view line, size_t limit);

} // namespace tv
