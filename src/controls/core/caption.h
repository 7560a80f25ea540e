#pragma once

#include <QChar>
#include <QString>

// Captions of the painted buttons: an "&" marks the following character as the accelerator.
namespace caption {

// The caption as painted: its first "&" removed.
QString shownText(const QString &caption);

// Index, in the shown text, of the character to underline: the one that followed the first
// "&". -1 when the caption has no "&". May equal the shown text's length (a trailing "&").
int underlineIndex(const QString &caption);

// The accelerator: the character after the first "&" that is not doubled ("&&" is a literal
// ampersand). A null QChar when there is none.
QChar accelerator(const QString &caption);

// A menu item's or button's caption used as a window's title: without its access marks ("&&"
// stays a literal "&") and without a trailing "...".
QString windowTitle(const QString &caption);

// Whether a typed character triggers the caption's accelerator (case-insensitive).
bool matchesAccelerator(const QString &caption, const QString &typed);

} // namespace caption
