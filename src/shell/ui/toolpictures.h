#pragma once

#include <QPixmap>

// The main window's toolbar image list: 20 x 20 pictures drawn in code from the menu pictures,
// at the indexes the toolbar buttons name. A pressed picture is its command's picture sunk into
// a lit square; a disabled one is the picture in faint grey. Any other index gives an empty
// picture.
namespace ToolPicture {
enum Index : int {
    New = 0, NewPressed = 1,
    Edit = 2, EditPressed = 3,
    Delete = 4, DeletePressed = 5,
    Print = 6, PrintPressed = 7,
    Find = 19, FindPressed = 20,
    Completed = 32, CompletedPressed = 33, CompletedDisabled = 34,
    Sticker = 35, StickerPressed = 36, StickerDisabled = 37,
    // The dialer's pair runs the other way.
    DialerPressed = 49, Dialer = 50,
    TimeGrid = 51, TimeGridPressed = 52,
};

QPixmap picture(int index);

enum class Look { Normal, Pressed, Disabled };
// A menu picture in one of the three looks (for toolbar buttons outside the image list).
QPixmap fromMenuPicture(int menuPicture, Look look);
} // namespace ToolPicture
