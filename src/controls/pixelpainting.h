#pragma once

#include <QColor>
#include <QImage>

class QPainter;

// Pixel-exact drawing primitives of the painted controls. Rectangles are given by their edges
// with right and bottom exclusive; a line covers its first point and stops one pixel short of
// its second. Small rounded corners are drawn as pixel staircases so that every control looks
// the same on every platform and scale.
namespace pixel {

// A rounded rectangle whose corners are quarters of a corner x corner ellipse: outlined with
// pen; filled with brush first unless brush is invalid.
void roundRect(QPainter &p, int l, int t, int r, int b, int corner, QColor pen, QColor brush = QColor());
// A one-pixel outline of the rectangle.
void frameRect(QPainter &p, int l, int t, int r, int b, QColor pen);
void line(QPainter &p, int x1, int y1, int x2, int y2, QColor pen);
void setPixel(QPainter &p, int x, int y, QColor c);
// The dotted focus rectangle, drawn by inverting every other pixel of the outline.
void focusRect(QPainter &p, int l, int t, int r, int b);

// A glyph whose transparent colour (that of its bottom-left pixel) is made fully transparent.
QImage transparentGlyph(const QImage &glyph);

} // namespace pixel
