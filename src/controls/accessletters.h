#pragma once

#include <QList>
#include <QStringList>

class QMenu;
class QWidget;

// Gives the captions of a window's controls access letters: each of `captioned`, in the order
// given (reading order), gets a letter or digit of its caption that no caption before it holds
// (a word's first where one is free), marked with "&" so that it is underlined and Alt with it
// reaches the control. Takes a label with a buddy, a check box or radio button, a group box (its
// first control) and a painted button. A caption that already marks a letter keeps it while that
// letter is free, so a translation's own choice stands and a second run changes nothing; a
// caption with no free letter gets none. Run again after the captions were set anew.
void assignAccessLetters(const QList<QWidget *> &captioned);

// The same for captions alone: each of `captions` with its access letter, in the order given.
QStringList withAccessLetters(const QStringList &captions);

// The same for the visible items of a menu, in their order (a submenu's item too, not its items).
void assignAccessLetters(QMenu *menu);

// Gives `menu`'s items their letters each time it shows: after what updated its items as it
// opened (an item shown, hidden or renamed), in whatever language is loaded.
void keepAccessLetters(QMenu *menu);
