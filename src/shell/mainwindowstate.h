#pragma once

#include "data/recordkind.h"
#include "shell/options.h"

#include <QList>
#include <QRect>

#include <optional>

class SettingsStore;

// Pages of the main window as stored in Main\Page (`MainWindowPage`).
enum class MainPage { None = 0, Appointments = 1, AddressBook = 2, Passwords = 3, Notes = 4 };

// The kind of record a page lists; none for None.
inline std::optional<RecordKind> recordKindOfPage(MainPage page)
{
    switch (page) {
    case MainPage::Appointments: return RecordKind::Appointment;
    case MainPage::AddressBook: return RecordKind::Address;
    case MainPage::Passwords: return RecordKind::Password;
    case MainPage::Notes: return RecordKind::Note;
    case MainPage::None: break;
    }
    return std::nullopt;
}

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
