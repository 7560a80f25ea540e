#pragma once

#include <QPixmap>

// The pictures of the four workspace lists (ListPicture numbers), 16 x 16, drawn in code and
// kept once drawn; an unknown number gives a null pixmap.
namespace ListPictures {
inline constexpr int Size = 16;
QPixmap picture(int index);
// The sort glyphs put after a header text: down when ascending, up when descending.
QPixmap sortGlyph(bool ascending);
} // namespace ListPictures
