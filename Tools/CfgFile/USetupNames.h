#pragma once
// Language codes as both programs store them in [Language] ProgLang.

#include <array>
#include <string_view>

namespace tv {

// The languages by their stored numbers; LangCodes is indexed by them.
enum TLanguage : int { langRussian = 0, langUkrainian = 1, langEnglish = 2 };

inline constexpr std::array<std::string_view, 3> LangCodes{"RUS", "UKR", "ENG"};
// The languages' numbers are 0 .. LanguageCount - 1.
inline constexpr int LanguageCount = int(LangCodes.size());

// The language of a number: 0 Russian, 1 Ukrainian, any other English.
constexpr TLanguage LanguageOf(int number)
{
    return number == langRussian || number == langUkrainian ? TLanguage(number) : langEnglish;
}

} // namespace tv
