#pragma once
// What the CSV tests share: the two pairs of separators files come with, and
// texts of random pieces.

#include "UEximTextConst.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tv {

inline const TCsvSeparators Semicolon{';', ','};
inline const TCsvSeparators Comma{',', '.'};

// Texts of random pieces (a fixed seed): quotes, separators, breaks, text
// cells, blanks, tabs and no-break spaces, digits, Latin and Cyrillic.
inline std::vector<std::string> RandomTexts(const std::vector<std::string>& pieces, int count, size_t most)
{
    uint32_t seed = 1251;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<std::string> texts;
    for (int n = 0; n < count; ++n) {
        std::string text;
        for (size_t k = next() % most; k > 0; --k)
            text += pieces[next() % pieces.size()];
        texts.push_back(text);
    }
    return texts;
}

} // namespace tv
