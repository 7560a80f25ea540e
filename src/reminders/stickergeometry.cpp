/*
 * Maps a point on a sticker's frame to a cursor, the cursor to the side being dragged, and a drag
 * to a new rectangle. sideAt builds on cursorAt, so the side depends on the cursor zones, and its
 * result is what dragged takes. Two drawing helpers stand apart from that path: a grey shade for a
 * rule and the shortening of text to a width. Nothing here keeps state.
 */
#include "reminders/stickergeometry.h"

#include <algorithm>

namespace StickerGeometry {

FrameCursor cursorAt(QSize size, QPoint pos)
{
    const int w = size.width();
    const int h = size.height();
    const int x = pos.x();
    const int y = pos.y();
    // The tests run from weakest to strongest, each overwriting the one before, so a corner must
    // come last to win over the two edges that meet there.
    FrameCursor cursor = FrameCursor::Default;
    if ((x >= w - 4 && x <= w) || (x >= 0 && x <= 4))
        cursor = FrameCursor::LeftRight;
    if ((y >= h - 4 && y <= h) || y < 4)
        cursor = FrameCursor::UpDown;
    if ((y > h - 10 && x < 10) || (y < 10 && x > w - 10))
        cursor = FrameCursor::DownLeft;
    if ((x > w - 10 && y > h - 10) || (y < 10 && x < 10))
        cursor = FrameCursor::DownRight;
    return cursor;
}

Side sideAt(QSize size, QPoint pos)
{
    const int x = pos.x();
    const int y = pos.y();
    const int textRight = size.width() - TextRightInset;
    // Tells opposite edges apart without the real size: in a window at least 100 high the bottom
    // strip starts at 96 or lower down, while the top strip ends before 4. In a 261 by 166 window,
    // (255, 160) is low and right, so RightDown.
    const bool low = y >= MinimumHeight - 4;
    const bool right = x >= MinimumWidth - 4;
    switch (cursorAt(size, pos)) {
    case FrameCursor::LeftRight:
        if (x >= textRight)
            return Side::Right;
        if (x < 4)
            return Side::Left;
        return Side::None;
    case FrameCursor::UpDown: return low ? Side::Down : Side::Up;
    case FrameCursor::DownRight:
        if (low && right)
            return Side::RightDown;
        if (!low && !right)
            return Side::LeftUp;
        return Side::None;
    case FrameCursor::DownLeft:
        if (low && !right)
            return Side::LeftDown;
        if (!low && right)
            return Side::RightUp;
        return Side::None;
    case FrameCursor::Default: break;
    }
    return Side::None;
}

QString sideName(Side side)
{
    switch (side) {
    case Side::Right: return QStringLiteral("R");
    case Side::Left: return QStringLiteral("L");
    case Side::Down: return QStringLiteral("D");
    case Side::Up: return QStringLiteral("U");
    case Side::RightDown: return QStringLiteral("RD");
    case Side::LeftDown: return QStringLiteral("LD");
    case Side::LeftUp: return QStringLiteral("LU");
    case Side::RightUp: return QStringLiteral("RU");
    case Side::None: break;
    }
    return {};
}

QRect dragged(const QRect &geometry, Side side, QPoint pos)
{
    QRect g = geometry;
    const int x = pos.x();
    const int y = pos.y();
    const auto dragRight = [&] { g.setWidth(std::max(x, MinimumWidth)); };
    const auto dragDown = [&] { g.setHeight(std::max(y, MinimumHeight)); };
    // A left or top edge moves by the pointer, but never past where the size is the minimum.
    const auto dragLeft = [&] {
        // Only shrinking is limited. At width 200, x = 50 moves the edge by 20 and leaves 180,
        // while x = -30 widens to 230. A window already below the minimum can still grow, since
        // the limit is then 0.
        const int by = std::min(x, std::max(0, g.width() - MinimumWidth));
        // setLeft keeps the right edge where it is and changes the width, unlike moveLeft.
        g.setLeft(g.left() + by);
    };
    const auto dragUp = [&] {
        const int by = std::min(y, std::max(0, g.height() - MinimumHeight));
        g.setTop(g.top() + by);
    };
    switch (side) {
    case Side::Right: dragRight(); break;
    case Side::Left: dragLeft(); break;
    case Side::Down: dragDown(); break;
    case Side::Up: dragUp(); break;
    case Side::RightDown: dragRight(); dragDown(); break;
    case Side::LeftDown: dragDown(); dragLeft(); break;
    case Side::LeftUp: dragLeft(); dragUp(); break;
    case Side::RightUp: dragRight(); dragUp(); break;
    case Side::None: break;
    }
    return g;
}

int ruleGrey(int column, int width)
{
    if (width <= 0)
        return 240;
    // Multiplies before dividing, or the integer quotient would be 0 in each column inside the
    // rule. At width 10, column 5 gives 210 and column 6 gives 216.
    const int step = 60 * column / width;
    return column <= width / 2 ? 240 - step : 180 + step;
}

} // namespace StickerGeometry

QString shortenText(const QString &text, int width, const std::function<int(const QString &)> &measure)
{
    if (measure(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    // The longest prefix that fits with the dots: the widths grow with the prefix, so halve.
    qsizetype low = 0;
    // The whole text is known not to fit, so the search starts one character shorter.
    qsizetype high = text.size() - 1;
    while (low < high) {
        // Rounds up, so that low = mid always advances; rounding down would loop forever once high
        // is low + 1. At 10 per character and width 60, eight letters try 4, 2 and 3 and keep 3.
        const qsizetype mid = (low + high + 1) / 2;
        if (measure(text.left(mid) + dots) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    QString prefix = text.left(low);
    // A cut must not split a surrogate pair.
    if (!prefix.isEmpty() && prefix.back().isHighSurrogate())
        prefix.chop(1);
    return prefix + dots;
}
