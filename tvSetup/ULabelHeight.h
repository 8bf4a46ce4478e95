#pragma once
// The height of a fixed label: the box grows to hold its texts at the
// label's own size, the text never shrinks to fit the box.

#include <QLabel>
#include <QStringList>

namespace tv {

// The height, at least height, in which each of the texts, laid out at the
// label's width in its font, alignment and word wrap, keeps its glyphs.
int LabelHeight(const QLabel& label, const QStringList& texts, int height);

} // namespace tv
