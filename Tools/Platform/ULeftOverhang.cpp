#include "ULeftOverhang.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tv {

int LeftOverhang(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    // Hinting and antialiasing at a fractional scale spread a letter's edge
    // into the pixel before the one its bearing gives.
    constexpr qreal Spread = 1;
    qreal most = 0;
    for (const QChar c : text) most = std::max(most, Spread - metrics.leftBearing(c));
    return static_cast<int>(std::ceil(most));
}

} // namespace tv
