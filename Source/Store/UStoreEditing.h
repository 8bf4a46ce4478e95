#pragma once
// Helpers of the stock book's changes: values typed as text, read as the
// fields read them, and a table a failed step left editing.

#include <cstdint>
#include <string>

namespace tv {

class TTable;

// A money text as the money field's set-text operation reads it.
uint32_t MoneyFieldValue(const std::string& text);
// A decimal int32 with an optional sign; anything else raises.
int32_t StrToInt(const std::string& text);
// Leaves a table that a failed step left editing in browse state.
void CancelEditing(TTable& table);

} // namespace tv
