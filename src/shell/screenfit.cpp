/*
 * Fits a stored window rectangle into one screen area: it is widened by its frame, the area it
 * overlaps most is chosen, each axis is fitted separately, and the frame is taken off again.
 */
#include "shell/screenfit.h"

#include <algorithm>

namespace {
// One axis of a rectangle in 64 bits: stored values near the int limits cannot overflow.
struct Span
{
    qint64 start;
    qint64 length;
    qint64 end() const { return start + length; }
};

// Zero when the spans only touch or lie apart; 0 to 100 and 80 to 200 share 20.
qint64 overlap(Span a, Span b) { return std::max<qint64>(0, std::min(a.end(), b.end()) - std::max(a.start, b.start)); }

// The span shrunk to `area` where longer and moved inside it; `centred` ignores its start.
Span fitSpan(Span span, Span area, bool centred)
{
    const qint64 length = std::clamp<qint64>(span.length, 1, std::max<qint64>(area.length, 1));
    // In an area 0 to 1920, a span of length 300 starting at 1900 moves back to 1620.
    const qint64 start = centred ? area.start + (area.length - length) / 2
                                 : std::clamp(span.start, area.start, area.end() - length);
    return {start, length};
}
} // namespace

QRect fitToScreens(QPoint topLeft, QSize size, const QList<QRect> &areas, const QMargins &frame)
{
    if (areas.isEmpty())
        return QRect(topLeft, size);
    const Span x{qint64(topLeft.x()) - frame.left(), qint64(size.width()) + frame.left() + frame.right()};
    const Span y{qint64(topLeft.y()) - frame.top(), qint64(size.height()) + frame.top() + frame.bottom()};

    const QRect *best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect &area : areas) {
        const qint64 common = overlap(x, {area.x(), area.width()}) * overlap(y, {area.y(), area.height()});
        // Strictly greater, so the first of equal areas wins and a rectangle on no screen leaves
        // `best` null.
        if (common > bestOverlap) {
            bestOverlap = common;
            best = &area;
        }
    }
    const bool centred = !best;
    const QRect &area = best ? *best : areas.first();
    const Span fx = fitSpan(x, {area.x(), area.width()}, centred);
    const Span fy = fitSpan(y, {area.y(), area.height()}, centred);
    // A frame as large as the area would leave nothing, so one pixel remains.
    const qint64 width = std::max<qint64>(1, fx.length - frame.left() - frame.right());
    const qint64 height = std::max<qint64>(1, fy.length - frame.top() - frame.bottom());
    return QRect(int(fx.start + frame.left()), int(fy.start + frame.top()), int(width), int(height));
}
