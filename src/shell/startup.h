#pragma once

#include <QStringList>

class SettingsStore;

// What the start-up decides before any window exists, from the command line and Main\Splash and
// Main\ShowTips (read here directly: the settings object does not exist yet).
struct StartupPlan
{
    bool showSplash = true;
    bool showTips = true;
};

// `arguments` exclude the program name. The splash shows unless Main\Splash is stored and false,
// and always with "/install" (exactly, as the first argument).
StartupPlan planStartup(const QStringList &arguments, const SettingsStore &store);

// The main window shows at a first run, when "Open Ambrell at run" is on, and whenever there is
// no tray to start in (the program would otherwise be unreachable).
bool shouldShowMainWindow(bool firstRun, bool openAtStart, bool trayAvailable);

// The windows that start-up opens besides the main window. Each does nothing until the window
// that fills it in exists.
class StartupHooks
{
public:
    virtual ~StartupHooks() = default;
    // Shows the splash window at once, before the other windows are created.
    virtual void showSplash() {}
    // Closes the splash window; runs before any start-up message or window shows.
    virtual void closeSplash() {}
    // The main window's Today command ("Open "Today" window at startup").
    virtual void openToday() {}
    // The main window's tip-of-the-day command.
    virtual void showTipOfTheDay() {}
};
