/*
 * Splits a rectangle into solid strips that step from one colour to another, then paints them.
 * gradientBands() does the arithmetic without a painter, and gradientFill() only fills what it
 * returns. Colour steps are rounded by mulDivRounded().
 */
#include "controls/core/gradientfill.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

int mulDivRounded(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, since two large ints would overflow before the division.
    const qint64 num = qint64(a) * b;
    qint64 q = num / c;
    const qint64 r = num % c;
    // Division truncates towards zero, so a remainder of at least half the divisor moves the
    // result one further out: 5/2 gives 3 and -5/2 gives -3.
    if (2 * std::llabs(r) >= std::llabs(qint64(c)))
        q += ((num < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}

QList<GradientBand> gradientBands(QColor from, QColor to, int left, int top, int right, int bottom,
                                  int direction, int colorCount)
{
    QList<GradientBand> bands;
    if (right <= left || bottom <= top)
        return bands;
    // QRect's corner points are inclusive while the edges here are exclusive, hence the -1.
    const auto rectOf = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
    if (colorCount < 2) {
        bands.append({rectOf(left, top, right, bottom), from.toRgb()});
        return bands;
    }

    const bool reversed = direction == 1 || direction == 3;
    const bool vertical = direction == 0 || direction == 1;
    const QColor start = (reversed ? to : from).toRgb();
    const QColor end = (reversed ? from : to).toRgb();
    const int dr = end.red() - start.red();
    const int dg = end.green() - start.green();
    const int db = end.blue() - start.blue();

    const int extent = vertical ? bottom - top : right - left;
    // No more bands than pixels, but at least 2, because the colour step divides by n - 1. An
    // extent of 1 then gives a size of 0: the loop is skipped and the one pixel gets the end
    // colour.
    const int n = std::max(2, std::min(colorCount, extent));
    const int size = extent / n;
    const int startEdge = vertical ? top : left;

    if (size > 0) {
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 makes the first band exactly the start colour and the last exactly
            // the end colour: red 0 to 255 in 4 bands gives 0, 85, 170, 255.
            const QColor c(start.red() + mulDivRounded(i, dr, n - 1), start.green() + mulDivRounded(i, dg, n - 1),
                           start.blue() + mulDivRounded(i, db, n - 1));
            const int a = startEdge + i * size;
            const int b = a + size;
            bands.append({vertical ? rectOf(left, a, right, b) : rectOf(a, top, b, bottom), c});
        }
    }
    // Whole-pixel bands may fall short of the edge: 10 pixels in 4 bands are 2 each, leaving 2 for
    // this strip.
    const int rest = extent % n;
    if (rest > 0) {
        const int a = startEdge + extent - rest;
        const int b = startEdge + extent;
        bands.append({vertical ? rectOf(left, a, right, b) : rectOf(a, top, b, bottom), end});
    }
    return bands;
}

void gradientFill(QPainter &painter, QColor from, QColor to, int left, int top, int right, int bottom,
                  int direction, int colorCount)
{
    const auto bands = gradientBands(from, to, left, top, right, bottom, direction, colorCount);
    for (const GradientBand &band : bands)
        painter.fillRect(band.rect, band.color);
}
