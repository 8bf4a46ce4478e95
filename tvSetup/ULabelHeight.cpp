#include "ULabelHeight.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// Where the glyphs of the text end below the top of the label: the lines
// as the label lays them out, the last of them down to where its glyphs
// reach below the baseline (no further than the family's descent, unless
// a glyph reaches further).
double InkBottom(const QLabel& label, const QString& text)
{
    const QFontMetricsF metrics(label.font());
    int flags = int(label.alignment());
    if (label.wordWrap())
        flags |= Qt::TextWordWrap;
    const QRectF lines = metrics.boundingRect(QRectF(0, 0, label.width(), 1e6), flags, text);
    const QString last = text.split('\n').back();
    return lines.height() - metrics.descent() + std::max(0.0, metrics.tightBoundingRect(last).bottom());
}

} // namespace

int LabelHeight(const QLabel& label, const QStringList& texts, int height)
{
    // A hinted line may start a pixel lower than its fraction says.
    for (const QString& text : texts)
        height = std::max(height, int(std::ceil(InkBottom(label, text))) + 1);
    return height;
}

} // namespace tv
