#pragma once

class QKeyEvent;
class QWidget;

// Enter on a focused button presses that button, as Space does, in every window of the program:
// what Enter means for the window (a dialog's default button, an editor's OK, the main window's
// Edit) holds only while the focus is not on a button.
namespace ButtonKeys {

// Whether `focus` is a button of any kind (painted, picture, push or tool button). Check boxes
// and radio buttons are not: Space toggles them and Enter stays the window's.
bool takesEnter(const QWidget *focus);

// Presses `focus` for an Enter it left to its window (Qt's tool buttons answer Space only, its
// push buttons Enter only inside a dialog); true when the key was the button's. A repeated Enter
// presses nothing but is the button's all the same.
bool pressForEnter(QWidget *focus, const QKeyEvent &key);

} // namespace ButtonKeys
