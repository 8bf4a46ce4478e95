/*
 * Converts typed text to field values and backs a table out of editing: money text is parsed by a
 * money field itself, integers by a strict decimal parser that raises EConvertError, and a table
 * in edit or insert state is cancelled.
 */
#include "UStoreEditing.h"

#include <limits>

#include "UException.h"
#include "UMoneyFld.h"
#include "UTable.h"

namespace tv {

uint32_t MoneyFieldValue(const std::string& text)
{
    TMoneyField f;
    f.AllowEdit();
    f.SetText(text);
    return f.GetValue();
}

int32_t StrToInt(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        throw EConvertError("'" + text + "' is not a valid integer value");
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            throw EConvertError("'" + text + "' is not a valid integer value");
        value = value * 10 + (text[i] - '0');
        // The bound is one above the int32 maximum so that "-2147483648" parses; that magnitude
        // without a minus sign is rejected once the sign is applied.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            throw EConvertError("'" + text + "' is not a valid integer value");
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int32_t>(value);
}

void CancelEditing(TTable& table)
{
    if (table.GetState() == tsEdit || table.GetState() == tsInsert)
        table.Cancel();
}

} // namespace tv
