/*
 * Turns stored settings and start flags into yes/no decisions, without writing any setting.
 */
#include "shell/startup.h"

#include "shell/settingsstore.h"

StartupPlan planStartup(const QStringList &arguments, const SettingsStore &store)
{
    StartupPlan plan;
    // Without this key both fields keep their default, true.
    if (!store.keyExists(QStringLiteral("Main")))
        return plan;
    const QString splash = QStringLiteral("Main/Splash");
    if (!isInstallArgument(arguments) && store.contains(splash))
        plan.showSplash = store.readBool(splash, true);
    // A missing or unreadable value counts as true; a stored 0 gives false.
    plan.showTips = store.readBool(QStringLiteral("Main/ShowTips"), true);
    return plan;
}

bool shouldShowMainWindow(bool firstRun, bool openAtStart, bool trayAvailable)
{
    return firstRun || openAtStart || !trayAvailable;
}
