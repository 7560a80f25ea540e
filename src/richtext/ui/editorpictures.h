#pragma once

#include <QIcon>
#include <QPixmap>

// The rich-text editor's pictures, drawn in code: the 49 toolbar pictures (every button's normal
// and held picture, and the pressed picture of the latching buttons) and the 27 pictures of the
// editing menu. Indexes are stable: hosts and the formatting code name pictures by them.
namespace ToolbarPictures {
inline constexpr int Count = 49;
// Normal picture index of each button; held = normal + 1, pressed = normal + 2 (latching only).
enum Normal : int {
    Font = 0, AlignLeft = 2, Center = 5, AlignRight = 8, Justify = 11, Bullets = 14, Numbering = 17,
    InsertHyperlink = 20, InsertPicture = 22, InsertTable = 24, Cut = 26, Copy = 28, Paste = 30,
    Bold = 32, Italic = 35, Underline = 38, FontColor = 41, Highlight = 44, Find = 47,
};
bool latches(int normal);
// 20 x 20 with a transparent background; an unknown index gives an empty picture.
QPixmap picture(int index);
} // namespace ToolbarPictures

namespace EditorMenuPictures {
inline constexpr int Count = 27;
enum Index : int {
    Undo = 0, Cut, Copy, Paste, Font, Picture, Hyperlink, InsertTable, InsertRow, InsertColumn,
    DeleteRows, DeleteColumns, MergeCells, SplitVertically, SplitHorizontally, CellTop, CellMiddle,
    CellBottom, TableProperties, HorizontalLine, CellColor, DateAndTime, Date, Time, SpellCheck,
    Thesaurus, Tick,
};
QIcon picture(int index);
// The same picture drawn `size` pixels square (the dialogs' pictures).
QPixmap largePicture(int index, int size);
} // namespace EditorMenuPictures
