#pragma once

class QWidget;

// When a window of the program closes while it has the keyboard, the keyboard goes to the window
// it was opened from, or else to the main window, and stays in the program. Left to the window
// manager, it would go to whichever window had it before, which after a switch to another program
// and back is that other program: the next keys would be typed there.
namespace KeyboardReturn {

// The window to activate when `closing` goes while it has the keyboard: its `opener` (the window
// that had the keyboard when it was shown, or its parent) while that is shown and not minimised,
// else `mainWindow` likewise, else none (the window manager's choice then stands).
QWidget *successor(const QWidget *closing, QWidget *opener, QWidget *mainWindow);

// From now on, every window of the program that closes with the keyboard hands it on as
// successor() says. Once per process; a later call replaces the main window.
void watch(QWidget *mainWindow);
void stopWatching();

} // namespace KeyboardReturn
