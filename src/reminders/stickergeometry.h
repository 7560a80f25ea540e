#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

// The sticker window's geometry rules, apart from the window: the cursor zones of its frame, the
// side a press on the frame drags and what a drag does to the window's rectangle.
namespace StickerGeometry {

inline constexpr int MinimumWidth = 180;
inline constexpr int MinimumHeight = 100;
// The place and size of a sticker without stored bounds.
inline constexpr int DesignLeft = 209;
inline constexpr int DesignTop = 167;
inline constexpr int DesignWidth = 261;
inline constexpr int DesignHeight = 166;
inline QRect designBounds() { return {DesignLeft, DesignTop, DesignWidth, DesignHeight}; }
// The text pane's right edge lies this far inside the window's right edge.
inline constexpr int TextRightInset = 7;

enum class FrameCursor { Default, LeftRight, UpDown, DownLeft, DownRight };
// The cursor over the frame at a window point (later rules win): left-right within 4 pixels of
// the side edges, up-down within 4 of the top and bottom, the diagonals in the corners' 10-pixel
// squares (lower-left/upper-right: DownLeft; upper-left/lower-right: DownRight).
FrameCursor cursorAt(QSize size, QPoint pos);

enum class Side { None, Right, Left, Down, Up, RightDown, LeftDown, LeftUp, RightUp };
// The side a left press on the frame drags, chosen from the cursor shown there and the press
// position against the minimum size (the window's own rule, corners included).
Side sideAt(QSize size, QPoint pos);
// "R", "L", "D", "U", "RD", "LD", "LU", "RU"; empty for None.
QString sideName(Side side);

// The window's rectangle after the pointer moved to `pos` (relative to the window's current
// position) while dragging `side`: the dragged edges follow the pointer, the opposite edges stay,
// and a dragged left or top edge stops where the size reaches the minimum.
QRect dragged(const QRect &geometry, Side side, QPoint pos);

// The grey of column `column` of a rule `width` pixels wide: 240 at both ends, darker inwards.
int ruleGrey(int column, int width);

} // namespace StickerGeometry

// `text` as it fits `width` when measured by `measure`: whole when it fits, else its longest
// prefix followed by "..." that fits (only "..." when none does).
QString shortenText(const QString &text, int width, const std::function<int(const QString &)> &measure);
