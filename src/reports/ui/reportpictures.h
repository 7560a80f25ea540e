#pragma once

#include <QIcon>
#include <QPixmap>

// The report window's own pictures, drawn in code: the file commands and the edit-mode button.
// The editing pictures are the rich-text editor's.
namespace ReportPictures {

enum Picture : int { Save, Print, PrintPreview, PageSetup, Close, EditMode };
enum class Look { Normal, Held, On };

// 20 x 20, transparent: the toolbar's picture; only EditMode has an "on" look.
QPixmap toolbar(Picture picture, Look look = Look::Normal);
// The menu's picture of a file command.
QIcon menu(Picture picture);

} // namespace ReportPictures
