#pragma once
// Small byte-wise text helpers shared by the configuration, registry and
// options units.

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// text without the blanks and control characters (bytes up to ' ') at both
// ends.
std::string TrimBlanksAndControls(std::string_view text);
// The same part of text, in text's own memory.
std::string_view TrimBlanksAndControlsView(std::string_view text);
// text without the blanks and tabs at both ends; other bytes stay.
std::string TrimBlanksAndTabs(std::string_view text);

// a and b are equal when the ASCII letters A..Z are taken as a..z; every
// other byte must match exactly.
bool AsciiSameText(std::string_view a, std::string_view b);

// The lines of text, each without its LF and one CR before it; a text that
// ends with LF has no empty line after it.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace tv
