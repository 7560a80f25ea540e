#include "app/application.h"
#include "app/startprobe.h"
#include "platform/apppaths.h"
#include "platform/memorytrim.h"
#include "platform/quitsignals.h"
#include "shell/singleinstance.h"
#include "shell/ui/menustyle.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

namespace {

// "--version": the version and the resource folder this copy reads, without starting.
int printVersion(int argc, char *argv[])
{
    QCoreApplication core(argc, argv);
    const QStringList searched = AppPaths::resourceCandidates(QCoreApplication::applicationDirPath());
    const QString found = AppPaths::findResourceDir(searched);
    QTextStream out(stdout);
    out << "Ambrell " AMBRELL_VERSION "\n";
    if (found.isEmpty())
        out << "Resources: not found (searched " << searched.join(QStringLiteral(", ")) << ")\n";
    else
        out << "Resources: " << found << "\n";
    return 0;
}

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--version") == 0)
        return printVersion(argc, argv);

    QApplication app(argc, argv);
    installStartProbe(app);
    installMenuStyle();
    QCoreApplication::setOrganizationName(QStringLiteral("Halvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Ambrell"));
    // Ties the windows to the menu entry (Wayland's app id, start-up notification).
    QGuiApplication::setDesktopFileName(QStringLiteral(AMBRELL_APP_ID));
    QApplication::setWindowIcon(programIcon());

    // A second start only wakes the running instance, before it creates anything.
    // Wakes are accepted from the moment the lock is held; those arriving while start-up runs
    // (a message box has its own event loop) are kept until the main window is ready.
    SingleInstance instance;
    instance.holdWakes();
    if (instance.start() == SingleInstance::Role::AlreadyRunning)
        return 0;

    // Closing the main window hides it; the program lives on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    Platform platform = Platform::desktop(QCoreApplication::arguments().mid(1));
    platform.instance = &instance;
    Application application(std::move(platform));
    if (!application.start())
        return 1;

    // A session that ends (shut down, log off) quits in order, so open reminders are snoozed.
    QuitSignals quitSignals;
    // A bare signal asks nothing: unsaved editor changes are kept for the next start.
    quitSignals.setBeforeQuit([&application] { application.keepUnsavedEdits(); });
    trimWorkingSet();
    return app.exec();
}
