#pragma once
// The texts of the export, import and printed-list items in the three
// languages: their captions, hints, dialog titles, filters and messages, the
// column captions of the files and the list, and each language's own CSV
// separators.

#include "USetupNames.h"

#include <array>
#include <string>
#include <vector>

namespace tv {

enum TCsvExportText {
    ceCaption, ceHint, ceError,
    ceCode, ceName, cePrice, ceDate, ceQnt, cePks, ceCost,
    ceFilter, ceTitle, ceErrorHint, ceListSeparator, ceDecimalSeparator,
    ceCount
};
// The column captions' texts, in column order.
inline constexpr TCsvExportText ColumnCaptionSlots[] = {ceCode, ceName, cePrice, ceDate, ceQnt, cePks, ceCost};

enum TTxtExportText { teCaption, teHint, teFilter, teCount };
enum TCsvImportText {
    ciCaption, ciHint, ciError, ciFilter, ciTitle, ciNotePrefix, ciReceived, ciSkipped,
    ciOkHint, ciBadLine, ciContinue, ciContinueHint, ciStop, ciStopHint, ciAborted,
    ciNotRun,    // the safety copy could not be made
    ciTooLarge,  // the file is over the size the import reads
    ciCount
};
enum TListReportText { lrCaption, lrHint, lrTitle, lrNamesTotal, lrCount };

// Indexed by language number; filters are "description|pattern".
extern const std::array<std::array<const char*, ceCount>, LanguageCount> CsvExportTexts;
extern const std::array<std::array<const char*, teCount>, LanguageCount> TxtExportTexts;
extern const std::array<std::array<const char*, ciCount>, LanguageCount> CsvImportTexts;
extern const std::array<std::array<const char*, lrCount>, LanguageCount> ListReportTexts;

// The list separator and the decimal separator of CSV files.
struct TCsvSeparators {
    char List = ';';
    char Decimal = ',';
};

// Below, a language is a language number as LanguageOf reads it.

// A language's own separators: ";" and "," in Russian and Ukrainian, "," and
// "." in English.
TCsvSeparators LanguageSeparators(int language);

// The seven column captions of the language, in column order.
std::vector<std::string> ColumnCaptions(int language);

} // namespace tv
