#pragma once
// How far a text's letters draw left of where the text starts.

#include <QFont>
#include <QString>

namespace tv {

// How far the ink of the text's letters reaches left of where each starts,
// in whole pixels, as "j" does, with the pixel its antialiased edge may
// touch; any of them may begin a line.
int LeftOverhang(const QFont& font, const QString& text);

} // namespace tv
