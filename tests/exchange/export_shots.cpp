// Not a test: draws the export window's pages for screenshots (xvfb-run export_shots <folder>).
#include "../support/fakeclock.h"
#include "../support/testcontext.h"
#include "exportdb.h"

#include "exchange/ui/exportwindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The argument is decoded with the system's 8-bit encoding, so a folder name outside ASCII
    // still works; without one the pictures land in the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    FakeClock clock;
    TestContext services(clock);
    ExportDb db;
    if (!db.open())
        return 1;
    services.context.setDatabase(&db.db);
    services.context.setLocaleValues(LocaleValues::fromLocale(QLocale()));
    const std::pair<MainPage, const char *> pages[] = {{MainPage::Appointments, "appointments"},
                                                      {MainPage::AddressBook, "address"},
                                                      {MainPage::Passwords, "passwords"},
                                                      {MainPage::Notes, "notes"}};
    for (const auto &[page, name] : pages) {
        // A window is built for each page and destroyed at the end of the pass; the windows share
        // one context and one database.
        ExportWindow window(services.context, page);
        if (page == MainPage::Appointments)
            window.setAllRecords(false);
        window.show();
        // Until this timer fires, exec() delivers the show, layout and paint events that grab()
        // depends on. Without it exec() would wait for someone to close the window.
        QTimer::singleShot(300, &app, &QApplication::quit);
        app.exec();
        window.grab().save(QDir(out).filePath(QStringLiteral("export-%1.png").arg(QLatin1String(name))));
    }
    return 0;
}
