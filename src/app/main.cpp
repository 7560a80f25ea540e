#include "platform/apppaths.h"
#include "platform/memorytrim.h"
#include "platform/shell.h"
#include "shell/helpservice.h"
#include "shell/options.h"
#include "shell/settingsstore.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/shellwindows.h"

#include <QApplication>
#include <QMainWindow>
#include <QSystemTrayIcon>

#include <memory>

namespace {

// The main window of the run. Everything it needs is created before it.
std::unique_ptr<QMainWindow> createMainWindow(Options &options, const StartupValues &startup)
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Ambrell"));
    window->resize(653, 447);
    return window;
}

void showAndRestore(QWidget *window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Halvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Ambrell"));

    // A second start only wakes the running instance, before it creates anything.
    SingleInstance instance;
    if (instance.start() == SingleInstance::Role::AlreadyRunning)
        return 0;

    // Closing the main window hides it; the program lives on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const AppPaths paths = AppPaths::standard();
    IniSettingsBackend settingsFile;
    SettingsStore settings(settingsFile);
    DesktopShell shell;
    HelpService help(paths.resource(QStringLiteral("help")), shell);
    ShellWindows hooks(settings, shell, help);

    const StartupPlan plan = planStartup(arguments, settings);
    if (plan.showSplash)
        hooks.showSplash();

    // In this order: settings, session state, main window.
    Options options;
    const StartupValues startup =
        settings.startUp(options, arguments, QCoreApplication::applicationFilePath(), paths.resourceDir());
    // The session state (record clipboard, search and dial histories) belongs here, before the
    // main window that reads it.
    const std::unique_ptr<QMainWindow> mainWindow = createMainWindow(options, startup);

    hooks.setMainWindow(mainWindow.get());
    hooks.closeSplash();
    if (!startup.settingsWritten)
        showMessage(nullptr, MessageKind::Error, settings.errorText());

    QObject::connect(&instance, &SingleInstance::wakeRequested, mainWindow.get(),
                     [window = mainWindow.get()] { showAndRestore(window); });

    if (shouldShowMainWindow(startup.firstRun, options.general.openAtStart, QSystemTrayIcon::isSystemTrayAvailable()))
        mainWindow->show();
    if (options.general.openToday)
        hooks.openToday();
    if (plan.showTips)
        hooks.showTipOfTheDay();

    trimWorkingSet();
    return app.exec();
}
