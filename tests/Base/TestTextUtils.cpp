/*
 * Tests the trim functions, the ASCII case-insensitive comparison and line splitting. Each case
 * lists the expected result of both trim sets, so a byte that only one set removes shows up as a
 * difference.
 */
#include "UTextUtils.h"

#include <gtest/gtest.h>

namespace {

// Each trim takes off its own set at both ends and nothing inside.
TEST(TextUtils, TrimsDropTheirSetAtBothEnds)
{
    const struct {
        std::string Text, BlanksAndControls, BlanksAndTabs;
    } cases[] = {
        {"  a b \t", "a b", "a b"},
        {"\r\n\x01 12.10.2025\x1F", "12.10.2025", "\r\n\x01 12.10.2025\x1F"},
        {"\t\r Key \r", "Key", "\r Key \r"},
        {"   ", "", ""},
        {"", "", ""},
        {"\xD0\x9A\xD0\xBE\xD0\xB4 ", "\xD0\x9A\xD0\xBE\xD0\xB4", "\xD0\x9A\xD0\xBE\xD0\xB4"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tv::TrimBlanksAndControls(c.Text), c.BlanksAndControls) << c.Text;
        // The view variant must agree with the copying trim.
        EXPECT_EQ(tv::TrimBlanksAndControlsView(c.Text), c.BlanksAndControls) << c.Text;
        // Only spaces and tabs go here, so CR, LF and other control bytes stay.
        EXPECT_EQ(tv::TrimBlanksAndTabs(c.Text), c.BlanksAndTabs) << c.Text;
    }
}

TEST(TextUtils, AsciiSameTextFoldsOnlyLatinLetters)
{
    EXPECT_TRUE(tv::AsciiSameText("Software\\Tarnovell", "SOFTWARE\\tarnovell"));
    EXPECT_TRUE(tv::AsciiSameText("", ""));
    EXPECT_FALSE(tv::AsciiSameText("Key", "Keys"));
    // '[' and '{' differ by the same 0x20 bit as upper and lower case letters.
    EXPECT_FALSE(tv::AsciiSameText("[", "{")) << "bytes next to the letters stay apart";
    EXPECT_FALSE(tv::AsciiSameText("Ключ", "КЛЮЧ")) << "Cyrillic is compared byte for byte";
}

TEST(TextUtils, SplitLinesTakesLfOrCrLf)
{
    using Lines = std::vector<std::string>;
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\n\r\nb\n", {"a", "", "", "b"}},
        {"a\r\r\nb\rc", {"a\r", "b\rc"}},
        {"\n", {""}},
    };
    // A trailing line end adds no empty line, a lone CR stays inside a line, and empty text gives
    // no lines.
    for (const auto& [text, lines] : cases) EXPECT_EQ(tv::SplitLines(text), lines) << text;
}

} // namespace
