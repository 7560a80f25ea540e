#include "app/application.h"
#include "platform/memorytrim.h"
#include "shell/singleinstance.h"
#include "shell/ui/menustyle.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installMenuStyle();
    QCoreApplication::setOrganizationName(QStringLiteral("Halvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Ambrell"));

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

    trimWorkingSet();
    return app.exec();
}
