#pragma once

#include "shell/options.h"

#include <QList>
#include <QRect>

class SettingsStore;

// Pages of the main window as stored in Main\Page (`MainWindowPage`).
enum class MainPage { None = 0, Appointments = 1, AddressBook = 2, Passwords = 3, Notes = 4 };

// The page to open at start: the start page chosen in the options ("Open at run:", 0 the last
// used) when not 0, else the stored Main\Page (1 when missing).
MainPage startPage(const SettingsStore &settings, int openAtRun);

// Where the main window opens, given the stored bounds and the available areas of the present
// screens (the first is the primary). Stored bounds are fitted to the screens (fitToScreens: inside
// the screen they overlap most, no larger than it; centred on the primary when on no screen);
// without stored bounds the window is 653 x 447, centred on the primary.
struct MainWindowPlacement
{
    QRect geometry;
    bool maximized = false;
};
MainWindowPlacement placeMainWindow(const MainWindowBounds &bounds, const QList<QRect> &screens);

inline constexpr int DefaultMainWindowWidth = 653;
inline constexpr int DefaultMainWindowHeight = 447;
