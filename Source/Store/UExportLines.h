#pragma once
// The lines of the CSV and TXT exports of the goods, apart from any file:
// CSV quoting, text cells and money under the separators, and the
// fixed-width text row. Texts are UTF-8; widths count characters; a
// language is a language number as LanguageOf reads it.

#include "UEximTextConst.h"

#include <string>
#include <string_view>

namespace tv {

// One goods record as the exports see it: the field texts of the goods
// table; of the date the exports use the first 10 characters, the date
// without its time.
struct TGoodsRow {
    std::string Code, Name, Price, Date, Quantity, Packages, Value;
};

// The same seven texts held elsewhere (a record's converted fields).
struct TGoodsRowView {
    std::string_view Code, Name, Price, Date, Quantity, Packages, Value;
    TGoodsRowView() = default;
    TGoodsRowView(const TGoodsRow& r)
        : Code(r.Code), Name(r.Name), Price(r.Price), Date(r.Date), Quantity(r.Quantity),
          Packages(r.Packages), Value(r.Value)
    {
    }
};

// The seven captions, each followed by the separator.
std::string CsvHeaderLine(int language, char separator);
// The first 10 characters, filled with blanks to 10.
std::string FitTo10(std::string_view text);
// One CSV line with its CR LF, returned or appended to out. The code is
// written as a text cell, and so is a name a spreadsheet would read as a
// formula; either is quoted for what it holds.
std::string CsvRow(const TGoodsRow& row, TCsvSeparators separators);
void AppendCsvRow(std::string& out, const TGoodsRowView& row, TCsvSeparators separators);

// One fixed-width text line with its CR LF, 110 characters before it: code
// 8, a blank and name 40 left-aligned, price 13, four blanks and the date's
// first 10 characters, quantity 13, packages 8 and value 13 right-aligned.
// Longer texts are cut to the width, except the packages, which are never
// cut. A number that fills its column (money of ten million and more,
// packages of eight digits and more) right after a column whose text reaches
// its end is moved right by a blank.
std::string TxtRow(const TGoodsRow& row);
void AppendTxtRow(std::string& out, const TGoodsRowView& row);
std::string TxtHeaderLine(int language);

} // namespace tv
