/*
 * Factory routines for the two kinds kept in the double field, and for marking any value as held
 * by reference.
 */
#include "UVariant.h"

namespace tv {

TVariant TVariant::Double(double value)
{
    TVariant v;
    v.FVarType = varDouble;
    v.FDouble = value;
    return v;
}

TVariant TVariant::DateTime(double value)
{
    TVariant v;
    v.FVarType = varDate;
    v.FDouble = value;
    return v;
}

TVariant TVariant::ByRef(const TVariant& value)
{
    TVariant v = value;
    v.FVarType = static_cast<uint16_t>(value.FVarType | varByRef);
    return v;
}

} // namespace tv
