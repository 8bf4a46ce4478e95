/*
 * Holds four parameters of the language file and writes each one only when the new value differs
 * from the one read. An unchanged value therefore never rewrites the file, while each changed
 * value rewrites it separately.
 */
#include "ULangOptions.h"

#include "UException.h"
#include "USetupNames.h"
#include "UTextUtils.h"

namespace tv {

TLangOptions::TLangOptions(const std::string& fileName)
    : TCfgOptions(fileName),
      FTestDate(std::make_unique<TStringParam>(this, "Updates", "TestDate")),
      FLastVersion(std::make_unique<TStringParam>(this, "Updates", "LastVersion")),
      FProgLang(std::make_unique<TStringParam>(this, "Language", "ProgLang")),
      FEnhanced(std::make_unique<TCardinalParam>(this, "Keyboard", "Enhanced"))
{
}

TLangOptions::~TLangOptions() = default;

void TLangOptions::SetTestDate(const std::string& text)
{
    const std::string value = TrimBlanksAndControls(text);
    if (FTestDate->GetValue() != value)
        FTestDate->SetValue(value);
}

void TLangOptions::SetLastVersion(const std::string& text)
{
    const std::string value = TrimBlanksAndControls(text);
    if (FLastVersion->GetValue() != value)
        FLastVersion->SetValue(value);
}

void TLangOptions::SetProgLang(unsigned code)
{
    if (code >= LangCodes.size())
        throw ERangeError();
    const std::string value(LangCodes[code]);
    if (FProgLang->GetValue() != value)
        FProgLang->SetValue(value);
}

void TLangOptions::SetEnhanced(unsigned mode)
{
    // Modes 1 and 3 both store 1, and a mode of 4 or more raises before anything is read.
    static constexpr uint32_t Numbers[] = {0, 1, 2, 1};
    if (mode >= std::size(Numbers))
        throw ERangeError();
    if (FEnhanced->GetValue() != Numbers[mode])
        FEnhanced->SetValue(Numbers[mode]);
}

void WriteLangCfg(const std::string& fileName, unsigned langCode, unsigned keyboardMode)
{
    // The two texts are emptied first, so an invalid language or keyboard number raises
    // ERangeError after they may already have been written.
    TLangOptions options(fileName);
    options.SetTestDate("");
    options.SetLastVersion("");
    options.SetProgLang(langCode);
    options.SetEnhanced(keyboardMode);
}

} // namespace tv
