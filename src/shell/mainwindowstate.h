#pragma once

#include <QList>
#include <QRect>

class QSettings;

// `MainWindowBounds`: the main window's last normal bounds and whether it was maximized.
struct MainWindowBounds
{
    int left = 0;
    int top = 0;
    int height = 0;
    int width = 0;
    bool maximized = false;

    // Height and width both non-zero let the window open at its stored bounds.
    bool hasStoredSize() const { return height != 0 && width != 0; }
    QRect rect() const { return QRect(left, top, width, height); }
    bool operator==(const MainWindowBounds &) const = default;
};

// Pages of the main window as stored in `Page`: `MainWindowPage`.
enum class MainPage { None = 0, Appointments = 1, AddressBook = 2, Passwords = 3, Notes = 4 };

// Reads `Left`, `Top`, `Height`, `Width`, `Maximized` under `Main`; all zero and false when any of
// the five is missing.
MainWindowBounds readMainWindowBounds(const QSettings &settings);
void writeMainWindowBounds(QSettings &settings, const MainWindowBounds &bounds);

// The page to open at start: the start page chosen in the options ("Open at run:", 0 the last
// used) when not 0, else the stored `Page` (1 when missing).
MainPage startPage(const QSettings &settings, int openAtRun);
void writeMainPage(QSettings &settings, MainPage page);

// Where the main window opens, given the stored bounds and the available areas of the present
// screens (the first is the primary). Stored bounds are used when their size is stored and the
// rectangle shows on some present screen; a rectangle on no present screen keeps its size but is
// centred on the primary screen; without stored bounds the window is 653 x 447, centred.
struct MainWindowPlacement
{
    QRect geometry;
    bool maximized = false;
};
MainWindowPlacement placeMainWindow(const MainWindowBounds &bounds, const QList<QRect> &screens);

inline constexpr int DefaultMainWindowWidth = 653;
inline constexpr int DefaultMainWindowHeight = 447;
