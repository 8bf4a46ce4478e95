/*
 * Fits fonts to boxes by lowering the font's pixel size one step at a time, from its own size down
 * to SmallestBoxPixels, until a test passes. The width test measures each text's advance. The box
 * test draws each text into an image that has a line's room around the box, then looks for ink
 * outside the box. LinePixels gives a line's height rounded up to whole pixels.
 */
#include "UBoxFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tv {

QFont LargestFittingFont(const QFont& font, const std::function<bool(const QFont&)>& fits)
{
    QFont f = font;
    // A font sized in points has no pixel size, so it is returned unchanged and never shrunk.
    if (f.pixelSize() <= 0) return f;
    while (f.pixelSize() > SmallestBoxPixels && !fits(f)) f.setPixelSize(f.pixelSize() - 1);
    return f;
}

QFont FitFontToWidth(const QFont& font, const QStringList& texts, int width)
{
    return LargestFittingFont(font, [&](const QFont& f) {
        const QFontMetricsF metrics(f);
        // The test passes only when every text fits, so an empty list fits at the font's own size.
        return std::all_of(texts.begin(), texts.end(),
                           [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; });
    });
}

bool TextsFitBox(const QFont& font, const QStringList& texts, const QSize& box, int flags, qreal ratio,
                 const QMargins& margins)
{
    // The box with a line's room around it, in device pixels.
    const int margin = QFontMetrics(font).height();
    // Growing the box by a line on each side gives overflowing ink room to land in the image,
    // where the scan can find it.
    const QRect area(-margin, -margin, box.width() + 2 * margin, box.height() + 2 * margin);
    // The image is in device pixels, with one more on each side to cover rounding.
    QImage image((area.size() * ratio).grownBy({1, 1, 1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The box in device pixels, offset by the margin. Example: ratio 1.5, margin 16 and box 146x13
    // give (24,24) to (242,43), since qRound(162 * 1.5) - 1 = 242 and qRound(29 * 1.5) - 1 = 43.
    const QRect inside(QPoint(qRound(margin * ratio), qRound(margin * ratio)),
                       QPoint(qRound((margin + box.width()) * ratio) - 1, qRound((margin + box.height()) * ratio) - 1));
    for (const QString& text : texts) {
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.translate(-area.topLeft());
            painter.setFont(font);
            painter.setPen(Qt::black);
            // With TextDontClip, ink past the rect is still drawn, and the painter's translation
            // puts the box's origin at the margin.
            painter.drawText(QRect(QPoint(0, 0), box).marginsRemoved(margins), flags | Qt::TextDontClip, text);
        }
        // Any pixel at least a quarter covered (alpha 64 or more) outside inside fails the test,
        // including pixels in the image's extra border.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) >= 64 && !inside.contains(x, y)) return false;
        }
    }
    return true;
}

QFont FitFontToBox(const QFont& font, const QStringList& texts, const QSize& box, int flags, qreal ratio,
                   const QMargins& margins)
{
    return LargestFittingFont(
        font, [&](const QFont& f) { return TextsFitBox(f, texts, box, flags, ratio, margins); });
}

int LinePixels(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The fractions are rounded up, so an ascent of 11.4 and a descent of 2.9 give 15, not 14.
    return static_cast<int>(std::ceil(metrics.ascent() + metrics.descent()));
}

} // namespace tv
