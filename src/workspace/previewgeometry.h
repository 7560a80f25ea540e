#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The preview pop-up's geometry rules, apart from the window.
namespace PreviewGeometry {

inline constexpr int DesignWidth = 396;
inline constexpr int DesignHeight = 102;
inline constexpr int MinimumWidth = 200;
inline constexpr int MinimumHeight = 70;
inline constexpr int HeaderLine = 19;

enum class BorderCursor { Default, LeftRight, UpDown, DownLeft, DownRight };
// The cursor over the frame at a point of a window of that size (later rules win): left-right
// within 4 pixels of the side edges below the header line, up-down within 4 of the bottom, the
// diagonals in the bottom corners' 10-pixel squares.
BorderCursor cursorAt(QSize size, QPoint pos);

// The border a left press takes ("R", "L", "D", "RD", "LD"); empty when none. `textLeft` and
// `textRight` are the text area's edges.
QString resizeSideAt(QSize size, QPoint pos, int textLeft, int textRight);

// The geometry after the mouse moved to `pos` (window coordinates) while dragging a border;
// never below the minimum size, and the left edge stops where the width would fall below it.
QRect resized(const QRect &geometry, const QString &side, QPoint pos);

// The pop-up's place: a negative left becomes 1; past the bottom of the screen it moves up to
// one pixel above it.
QPoint placed(QPoint wanted, QSize size, const QRect &screen);

// The kind's height: the design height and 35 more for an address, 20 for a note.
int heightFor(int recordKind);

} // namespace PreviewGeometry
