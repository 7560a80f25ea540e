/*
 * Paints shapes as solid pixel runs through fillRect, so that no pen geometry or smoothing decides
 * which pixels are hit. Right and bottom edges come in exclusive while a QRect built from two
 * points includes both, hence the "- 1" terms. Rectangles without area draw nothing, and the
 * functions that change painter state wrap the change in save and restore. The glyph helper works
 * on images instead and knows nothing of painters.
 */
#include "controls/pixelpainting.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace pixel {

namespace {
// How far a row at distance d from the nearest horizontal edge is indented by the corner.
int cornerInset(int corner, int d)
{
    // Corner 5 gives a cut of 2, so rows at distance 0, 1 and 2 are indented by 2, 1 and 0 pixels;
    // corner 3 indents just the edge row, by 1.
    const int cut = corner / 2;
    return std::max(0, cut - d);
}
} // namespace

void roundRect(QPainter &p, int l, int t, int r, int b, int corner, QColor pen, QColor brush)
{
    if (r <= l || b <= t)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = t; y < b; ++y) {
        const int d = std::min(y - t, b - 1 - y);
        const int inset = cornerInset(corner, d);
        const int x0 = l + inset;
        const int x1 = r - 1 - inset;
        // In a narrow rectangle the two insets can cross; such a row has no pixels left to draw.
        if (x1 < x0)
            continue;
        if (brush.isValid())
            p.fillRect(QRect(QPoint(x0, y), QPoint(x1, y)), brush);
        if (y == t || y == b - 1) {
            p.fillRect(QRect(QPoint(x0, y), QPoint(x1, y)), pen);
        } else {
            // Along a corner the outline steps diagonally: join this row's end to the next
            // row toward the edge so that the staircase stays closed.
            const int toward = (y - t <= b - 1 - y) ? y - 1 : y + 1;
            const int dn = std::min(toward - t, b - 1 - toward);
            const int nextInset = cornerInset(corner, dn);
            // The inset changes by at most one between neighbouring rows, so span comes out 0 and
            // each side gets one pixel: insets 2 and 1 give 2 - 1 - 1 = 0.
            const int span = std::max(0, nextInset - inset - 1);
            p.fillRect(QRect(QPoint(x0, y), QPoint(x0 + span, y)), pen);
            p.fillRect(QRect(QPoint(x1 - span, y), QPoint(x1, y)), pen);
        }
    }
    p.restore();
}

void frameRect(QPainter &p, int l, int t, int r, int b, QColor pen)
{
    if (r <= l || b <= t)
        return;
    p.fillRect(QRect(QPoint(l, t), QPoint(r - 1, t)), pen);
    p.fillRect(QRect(QPoint(l, b - 1), QPoint(r - 1, b - 1)), pen);
    p.fillRect(QRect(QPoint(l, t), QPoint(l, b - 1)), pen);
    p.fillRect(QRect(QPoint(r - 1, t), QPoint(r - 1, b - 1)), pen);
}

void line(QPainter &p, int x1, int y1, int x2, int y2, QColor pen)
{
    const int dx = (x2 > x1) - (x2 < x1);
    const int dy = (y2 > y1) - (y2 < y1);
    if (dx == 0 && dy == 0)
        return;
    if (dx == 0 || dy == 0) {
        // Stepping back one pixel leaves the end point out in either direction: 0 to 10 covers 0
        // to 9, and 10 to 0 covers 10 to 1. The min and max below are needed because the backward
        // case would give QRect swapped corners.
        const int ex = x2 - dx;
        const int ey = y2 - dy;
        p.fillRect(QRect(QPoint(std::min(x1, ex), std::min(y1, ey)), QPoint(std::max(x1, ex), std::max(y1, ey))), pen);
        return;
    }
    // Diagonals are not used by the controls; a plain step walk is enough.
    const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    // n is at least 1, since equal points have returned above, so the division is sound; stopping
    // before n leaves out the end point.
    for (int i = 0; i < n; ++i)
        setPixel(p, x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n, pen);
}

void setPixel(QPainter &p, int x, int y, QColor c)
{
    p.fillRect(QRect(x, y, 1, 1), c);
}

void focusRect(QPainter &p, int l, int t, int r, int b)
{
    if (r <= l || b <= t)
        return;
    p.save();
    // XOR with white flips the colour bits beneath, so the dots show on light and dark faces
    // without a colour of their own.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    // The count runs on around the corners, which keeps the dots alternating there. The loop
    // bounds visit a corner once when the rectangle is at least two pixels each way; a second
    // visit could flip a dot back.
    int k = 0;
    auto dot = [&](int x, int y) {
        if ((k++ & 1) == 0)
            p.fillRect(QRect(x, y, 1, 1), white);
    };
    for (int x = l; x < r; ++x)
        dot(x, t);
    for (int y = t + 1; y < b; ++y)
        dot(r - 1, y);
    for (int x = r - 2; x >= l; --x)
        dot(x, b - 1);
    for (int y = b - 2; y > t; --y)
        dot(l, y);
    p.restore();
}

QImage transparentGlyph(const QImage &glyph)
{
    if (glyph.isNull())
        return glyph;
    // The loop below reads rows as QRgb values, which needs this 32-bit format.
    QImage img = glyph.convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, because the loop clears this very pixel. The match includes alpha and
    // is exact: a colour one step away stays opaque.
    const QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (row[x] == key)
                row[x] = 0;
    }
    return img;
}

} // namespace pixel
