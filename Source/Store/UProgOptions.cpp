/*
 * TProgOptions binds each stored setting to a parameter object, found by section and key, and its
 * getters and setters read and write through those objects. Setters go through SetNumber or
 * SetTrimmed, which write only when the value differs from the stored one. Several getters map
 * stored values to defaults: column widths under 11, unknown language codes and a zero autogen
 * count. ProgOptions and GlobalPass return function-local statics, and the pass is built on the
 * options, so the options always exist before the pass that points at them.
 */
#include "UProgOptions.h"

#include "UCardinalDate.h"
#include "UException.h"
#include "UProgFolder.h"
#include "USetupNames.h"
#include "UTextUtils.h"

namespace tv {

// TSecurityOptions is built first as the base, so each parameter made here can take this object;
// each field binds one setting by its section and key.
TProgOptions::TProgOptions(const std::string& fileName, const std::string& regKeyName)
    : TSecurityOptions(fileName, regKeyName),
      FTestDate(Number("Updates", "TestDate")),
      FLastVersion(Text("Updates", "LastVersion")),
      FLeft(Number("MainForm", "Left")),
      FTop(Number("MainForm", "Top")),
      FWidth(Number("MainForm", "Width")),
      FHeight(Number("MainForm", "Height")),
      FStoreCodeWidth(Number("GridStore", "CodeWidth")),
      FStoreNameWidth(Number("GridStore", "NameWidth")),
      FStoreDateWidth(Number("GridStore", "DateWidth")),
      FStoreCountPWidth(Number("GridStore", "CountPWidth")),
      FStoreWeightWidth(Number("GridStore", "WeightWidth")),
      FStoreCostWidth(Number("GridStore", "CostWidth")),
      FStoreSumWidth(Number("GridStore", "SumWidth")),
      FMovesDateWidth(Number("GridMoves", "DateWidth")),
      FMovesMoveWidth(Number("GridMoves", "MoveWidth")),
      FMovesWeightWidth(Number("GridMoves", "WeightWidth")),
      FMovesCountPWidth(Number("GridMoves", "CountPWidth")),
      FMovesSumWidth(Number("GridMoves", "SumWidth")),
      FLastCopy(Text("Paths", "LastCopy")),
      FProgLang(Text("Language", "ProgLang")),
      FEnhanced(Number("Keyboard", "Enhanced")),
      FAutogenEnabled(Number("Autogen", "Enabled")),
      FAutogenDelta(Number("Autogen", "Delta")),
      FAutogenNuls(Number("Autogen", "Nuls"))
{
}

TProgOptions::~TProgOptions() = default;

TProgOptions::PCardinal TProgOptions::Number(const char* section, const char* key)
{
    // The returned unique pointer owns the parameter, so it lives as long as the field holding it.
    return std::make_unique<TCardinalParam>(this, section, key);
}

TProgOptions::PString TProgOptions::Text(const char* section, const char* key)
{
    return std::make_unique<TStringParam>(this, section, key);
}

// Writing only on a change leaves the store untouched when a value is set to what it already
// holds.
void TProgOptions::SetNumber(TCardinalParam& param, uint32_t value)
{
    if (param.GetValue() != value)
        param.SetValue(value);
}

void TProgOptions::SetTrimmed(TStringParam& param, const std::string& value)
{
    // The value is trimmed before the compare, so " 1.2 " against a stored "1.2" writes nothing;
    // the getters trim again on read, so what they return never has leading or trailing blanks or
    // controls.
    const std::string trimmed = TrimBlanksAndControls(value);
    if (param.GetValue() != trimmed)
        param.SetValue(trimmed);
}

int TProgOptions::Width(TCardinalParam& param, int defaultWidth)
{
    // The stored number is read as signed: anything under 11 gives the default, including 0 and
    // values past the signed range, e.g. 4294967295 reads as -1.
    const auto value = static_cast<int32_t>(param.GetValue());
    return value >= 11 ? value : defaultWidth;
}

TDateTime TProgOptions::GetTestDate() { return CardinalToDate(FTestDate->GetValue()); }
void TProgOptions::SetTestDate(TDateTime value) { SetNumber(*FTestDate, DateToCardinal(value)); }
std::string TProgOptions::GetLastVersion() { return TrimBlanksAndControls(FLastVersion->GetValue()); }
void TProgOptions::SetLastVersion(const std::string& value) { SetTrimmed(*FLastVersion, value); }

// Position and size are stored unsigned; the casts carry negative values through and back, so -8
// is stored as 4294967288 and reads back as -8.
int TProgOptions::GetLeft() { return static_cast<int32_t>(FLeft->GetValue()); }
void TProgOptions::SetLeft(int value) { SetNumber(*FLeft, static_cast<uint32_t>(value)); }
int TProgOptions::GetTop() { return static_cast<int32_t>(FTop->GetValue()); }
void TProgOptions::SetTop(int value) { SetNumber(*FTop, static_cast<uint32_t>(value)); }
int TProgOptions::GetWidth() { return static_cast<int32_t>(FWidth->GetValue()); }
void TProgOptions::SetWidth(int value) { SetNumber(*FWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetHeight() { return static_cast<int32_t>(FHeight->GetValue()); }
void TProgOptions::SetHeight(int value) { SetNumber(*FHeight, static_cast<uint32_t>(value)); }

int TProgOptions::GetStoreCodeWidth() { return Width(*FStoreCodeWidth, 50); }
void TProgOptions::SetStoreCodeWidth(int value) { SetNumber(*FStoreCodeWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetStoreNameWidth() { return Width(*FStoreNameWidth, 150); }
void TProgOptions::SetStoreNameWidth(int value) { SetNumber(*FStoreNameWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetStoreDateWidth() { return Width(*FStoreDateWidth, 70); }
void TProgOptions::SetStoreDateWidth(int value) { SetNumber(*FStoreDateWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetStoreCountPWidth() { return Width(*FStoreCountPWidth, 45); }
void TProgOptions::SetStoreCountPWidth(int value) { SetNumber(*FStoreCountPWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetStoreWeightWidth() { return Width(*FStoreWeightWidth, 60); }
void TProgOptions::SetStoreWeightWidth(int value) { SetNumber(*FStoreWeightWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetStoreCostWidth() { return Width(*FStoreCostWidth, 60); }
void TProgOptions::SetStoreCostWidth(int value) { SetNumber(*FStoreCostWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetStoreSumWidth() { return Width(*FStoreSumWidth, 75); }
void TProgOptions::SetStoreSumWidth(int value) { SetNumber(*FStoreSumWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetMovesDateWidth() { return Width(*FMovesDateWidth, 65); }
void TProgOptions::SetMovesDateWidth(int value) { SetNumber(*FMovesDateWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetMovesMoveWidth() { return Width(*FMovesMoveWidth, 38); }
void TProgOptions::SetMovesMoveWidth(int value) { SetNumber(*FMovesMoveWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetMovesWeightWidth() { return Width(*FMovesWeightWidth, 42); }
void TProgOptions::SetMovesWeightWidth(int value) { SetNumber(*FMovesWeightWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetMovesCountPWidth() { return Width(*FMovesCountPWidth, 35); }
void TProgOptions::SetMovesCountPWidth(int value) { SetNumber(*FMovesCountPWidth, static_cast<uint32_t>(value)); }
int TProgOptions::GetMovesSumWidth() { return Width(*FMovesSumWidth, 65); }
void TProgOptions::SetMovesSumWidth(int value) { SetNumber(*FMovesSumWidth, static_cast<uint32_t>(value)); }

std::string TProgOptions::GetLastCopy() { return TrimBlanksAndControls(FLastCopy->GetValue()); }
void TProgOptions::SetLastCopy(const std::string& value) { SetTrimmed(*FLastCopy, value); }

TLanguage TProgOptions::GetLanguage()
{
    const std::string code = TrimBlanksAndControls(FProgLang->GetValue());
    // Only the Russian and Ukrainian codes are matched; any other stored text gives English.
    for (TLanguage language : {langRussian, langUkrainian})
        if (code == LangCodes[static_cast<size_t>(language)])
            return language;
    return langEnglish;
}

void TProgOptions::SetLanguage(TLanguage language)
{
    // The check keeps LangCodes from being indexed outside langRussian..langEnglish.
    if (language < langRussian || language > langEnglish)
        throw ERangeError();
    const std::string code(LangCodes[static_cast<size_t>(language)]);
    if (FProgLang->GetValue() != code)
        FProgLang->SetValue(code);
}

// Any nonzero stored number reads as true; the setters store only 1 or 0.
bool TProgOptions::GetEnhanced() { return FEnhanced->GetValue() != 0; }
void TProgOptions::SetEnhanced(bool value) { SetNumber(*FEnhanced, value ? 1 : 0); }
bool TProgOptions::GetAutogenEnabled() { return FAutogenEnabled->GetValue() != 0; }
void TProgOptions::SetAutogenEnabled(bool value) { SetNumber(*FAutogenEnabled, value ? 1 : 0); }
uint32_t TProgOptions::GetAutogenDelta() { return FAutogenDelta->GetValue(); }

uint32_t TProgOptions::GetAutogenNuls()
{
    const uint32_t nuls = FAutogenNuls->GetValue();
    // A stored 0 reads as 4.
    return nuls == 0 ? 4 : nuls;
}

TProgOptions& ProgOptions()
{
    // Built on the first call from the program folder, ProgCfgFileName and ProgRegKeyName; every
    // later call returns the same object.
    static TProgOptions options(ProgramFolder() + ProgCfgFileName, ProgRegKeyName);
    return options;
}

TPass& GlobalPass()
{
    // Calling ProgOptions here builds the options before the pass takes their address; the pass
    // completes its construction later, so it is destroyed first at exit.
    static TPass pass(&ProgOptions());
    return pass;
}

} // namespace tv
