/*
 * Byte-wise helpers for trimming, ASCII case-insensitive comparison and line splitting. None of
 * them decode UTF-8, so bytes of 0x80 and above are kept and compared exactly.
 */
#include "UTextUtils.h"

#include <algorithm>

namespace tv {

namespace {

char LowerAscii(char c)
{
    // Only A..Z are folded; every other byte, UTF-8 bytes included, is returned as it was.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string TrimBlanksAndControls(std::string_view text)
{
    return std::string(TrimBlanksAndControlsView(text));
}

std::string_view TrimBlanksAndControlsView(std::string_view text)
{
    size_t b = 0, e = text.size();
    // The cast to unsigned char stops bytes of 0x80 and above from counting as controls, so only
    // bytes up to ' ' are trimmed.
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

std::string TrimBlanksAndTabs(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool AsciiSameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        // find gives npos on a last line that has no LF, and min turns that into the text's end; i
        // = j + 1 then ends the loop.
        const size_t j = std::min(text.find('\n', i), text.size());
        std::string_view line = text.substr(i, j - i);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        i = j + 1;
    }
    return lines;
}

} // namespace tv
