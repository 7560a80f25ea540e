/*
 * Decides which border of the preview pop-up the mouse is on, how a drag changes its rectangle,
 * and where and how tall it opens. resizeSideAt() builds on cursorAt(), and the side text it
 * returns is what resized() expects. The functions hold no state, so the caller keeps the side
 * between press and move.
 */
#include "workspace/previewgeometry.h"

#include "data/recordkind.h"

namespace PreviewGeometry {

BorderCursor cursorAt(QSize size, QPoint pos)
{
    const int w = size.width();
    const int h = size.height();
    const int x = pos.x();
    const int y = pos.y();
    BorderCursor cursor = BorderCursor::Default;
    if (((x >= 0 && x <= 4) || (x >= w - 4 && x <= w)) && y > 20)
        cursor = BorderCursor::LeftRight;
    if (y >= h - 4 && y <= h)
        cursor = BorderCursor::UpDown;
    // Tested after the edges so that a corner wins: in a 396 by 102 window, the point (2, 100)
    // matches the left edge, then the bottom, and ends as DownLeft.
    if (y > h - 10 && x < 10)
        cursor = BorderCursor::DownLeft;
    if (x > w - 10 && y > h - 10)
        cursor = BorderCursor::DownRight;
    return cursor;
}

QString resizeSideAt(QSize size, QPoint pos, int textLeft, int textRight)
{
    const BorderCursor cursor = cursorAt(size, pos);
    const int x = pos.x();
    const int y = pos.y();
    QString side;
    if (x >= textRight && cursor == BorderCursor::LeftRight)
        side = QStringLiteral("R");
    if (x < textLeft && cursor == BorderCursor::LeftRight)
        side = QStringLiteral("L");
    if (y >= MinimumHeight && cursor == BorderCursor::UpDown)
        side = QStringLiteral("D");
    if (y >= MinimumHeight && x >= MinimumWidth && cursor == BorderCursor::DownRight)
        side = QStringLiteral("RD");
    if (y >= MinimumHeight && x < MinimumWidth && cursor == BorderCursor::DownLeft)
        side = QStringLiteral("LD");
    return side;
}

QRect resized(const QRect &geometry, const QString &side, QPoint pos)
{
    QRect g = geometry;
    const int x = pos.x();
    const int y = pos.y();
    const auto moveLeft = [&] {
        // setLeft() keeps the right edge in place, so a positive x narrows the window and a
        // negative one widens it. At width 396, x = 50 leaves 346, while x = 200 would leave 196
        // and is ignored.
        if (g.width() - x >= MinimumWidth) {
            g.setLeft(g.left() + x);
        }
    };
    if (side == QLatin1String("R")) {
        g.setWidth(std::max(x, MinimumWidth));
    } else if (side == QLatin1String("L")) {
        moveLeft();
    } else if (side == QLatin1String("D")) {
        g.setHeight(std::max(y, MinimumHeight));
    } else if (side == QLatin1String("RD")) {
        // Unlike the single sides, which clamp to the minimum, a corner drag below it leaves that
        // dimension as it was.
        if (x >= MinimumWidth)
            g.setWidth(x);
        if (y >= MinimumHeight)
            g.setHeight(y);
    } else if (side == QLatin1String("LD")) {
        if (y >= MinimumHeight)
            g.setHeight(y);
        moveLeft();
    }
    return g;
}

QPoint placed(QPoint wanted, QSize size, const QRect &screen)
{
    QPoint at = wanted;
    if (at.x() < 0)
        at.setX(1);
    // QRect::bottom() is the last row inside, hence the + 1. On a screen 1080 high, a window 102
    // high wanted at 1000 moves to 977.
    if (screen.isValid() && screen.bottom() + 1 < at.y() + size.height())
        at.setY(screen.bottom() + 1 - size.height() - 1);
    return at;
}

int heightFor(int recordKind)
{
    switch (RecordKind(recordKind)) {
    case RecordKind::Address: return DesignHeight + 35;
    case RecordKind::Note: return DesignHeight + 20;
    default: return DesignHeight;
    }
}

} // namespace PreviewGeometry
