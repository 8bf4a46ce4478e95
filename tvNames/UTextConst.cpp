/*
 * Holds the texts of the one loaded language. Load clears every slot, then copies a language
 * table's slot rows, date settings, month names, mode names and site bytes into TextTable. The
 * Load functions only choose which table to copy. Readers index slots through operator[] and build
 * dates with FormatDateTimeText, which reads the format settings Load set, so both give empty text
 * or default formats until a load has run.
 */
#include "UTextConst.h"

#include "ULangTexts.h"
#include "UException.h"
#include "USetupNames.h"

namespace tv {

TTextTable TextTable;

bool TLangFormatSettings::operator==(const TLangFormatSettings& other) const {
    return DateSeparator == other.DateSeparator && TimeSeparator == other.TimeSeparator &&
           ShortDateFormat == other.ShortDateFormat && LongTimeFormat == other.LongTimeFormat &&
           LongMonthNames == other.LongMonthNames;
}

const std::string& TTextTable::operator[](TTextSlot slot) const {
    if (slot < 0 || slot >= TextSlotCount) throw ERangeError();
    return FSlots[static_cast<std::size_t>(slot)];
}

void TTextTable::Load(const TLangTexts& texts) {
    // Slots are cleared first so that a slot the new language leaves out reads as empty instead of
    // keeping the previous language's text.
    for (auto& slot : FSlots) slot.clear();
    for (const TSlotText& row : texts.Slots) {
        TV_ASSERT(row.Slot >= 0 && row.Slot < TextSlotCount, "Text slot out of range");
        FSlots[static_cast<std::size_t>(row.Slot)] = row.Text;
    }
    // Reset to defaults so that fields the language does not set, such as LongTimeFormat, carry
    // nothing over from the language loaded before.
    LangFormatSettings = TLangFormatSettings{};
    LangFormatSettings.DateSeparator = texts.DateSeparator;
    LangFormatSettings.TimeSeparator = texts.TimeSeparator;
    LangFormatSettings.ShortDateFormat = texts.ShortDateFormat;
    for (std::size_t i = 0; i < texts.MonthNames.size(); ++i)
        LangFormatSettings.LongMonthNames[i] = texts.MonthNames[i];
    for (std::size_t i = 0; i < texts.ModeNames.size(); ++i) ModeNames[i] = texts.ModeNames[i];
    SiteAddressBytes.assign(texts.SiteAddressBytes.begin(), texts.SiteAddressBytes.end());
}

void LoadRussianTexts() { TextTable.Load(RusTexts); }
void LoadUkrainianTexts() { TextTable.Load(UkrTexts); }
void LoadEnglishTexts() { TextTable.Load(EngTexts); }

void LoadLanguageTexts(int language)
{
    const TLanguage lang = LanguageOf(language);
    // Any language that LanguageOf maps to neither Russian nor Ukrainian loads the English table.
    TextTable.Load(lang == langRussian ? RusTexts : lang == langUkrainian ? UkrTexts : EngTexts);
}

std::string FormatDateTimeText(TDateTime value) {
    const TLangFormatSettings& fs = TextTable.LangFormatSettings;
    int year, month, day;
    if (!TryDecodeDate(value, year, month, day)) return FormatDateTime("", value, fs);
    // The month name comes from the table rather than from the format string. For December, month
    // is 12, so it reads LongMonthNames[11] and stands between the " dd " and " yyyy, hh:nn:ss "
    // parts.
    return FormatDateTime(" dd ", value, fs) + fs.LongMonthNames[static_cast<std::size_t>(month - 1)] +
           FormatDateTime(" yyyy, hh:nn:ss ", value, fs);
}

} // namespace tv
