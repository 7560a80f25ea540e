#pragma once

class QWidget;

// Windows the program opens on its own once it runs (the tip of the day, the Today window and the
// reopened stickers after the first paint, the reminder windows at their time) may come while the
// user is already at work in another window of the program, on a loaded machine even right after
// the start. They must not take the keyboard from it: they show without activating and are
// raised only, as desktop notifications do.
namespace LateWindows {

// What a window shown here is: the tip of the day leaves the keyboard to a reminder that is up.
enum class Kind { Window, Reminder, Tip };

// Whether a window opened on its own may take the keyboard: only as long as the user has not
// turned to a window of the program since the start. Not even while none of its windows is
// active: between a window closing and the next one's activation none is.
bool mayActivate(bool userTurnedSinceStart);

// From now on, notes when the user turns to a window of the program: a key or mouse button
// pressed in any of them, or a window activated other than `startWindow` (the main window the
// start shows) and the windows shown here. Once per process; a later call starts over.
// A press in a window of the program counts as the turn as soon as it is processed, though a
// window shown here may have been given the keyboard in between (the press waited on a loaded
// machine): that window then gives the keyboard back to the window pressed in. So does a window
// the window system activates for a request made before the turn but granted after it, also
// after the keyboard went back once, until the user presses in that window.
void watchFromNow(QWidget *startWindow);
// Ends the watch: from then on, as before it, windows opened on their own always activate.
void stopWatching();
bool userTurnedSinceStart();
// The user asked for `window` (a menu command): it keeps the keyboard it is given from now on.
void userOpened(QWidget *window);

// Shows `window` as one opened on its own: painted once and raised, and activated (again at the
// next turn of the event loop, after a window manager has mapped it) only where mayActivate
// allows at that moment; else it keeps Qt::WA_ShowWithoutActivating until shown here again, and
// an activation the window system gives it anyway as it maps, with no key or button pressed since
// the show, goes back to the user's window, with the keys typed meanwhile (any later activation, a
// click, Alt+Tab or a taskbar, is the user's own turn to it and stays).
// The tip takes the keyboard only while no reminder shown here is up, and stays under it.
void show(QWidget *window, Kind kind = Kind::Window);

} // namespace LateWindows
