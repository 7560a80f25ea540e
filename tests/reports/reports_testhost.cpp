// Shows a filled report window and saves pictures of it: reports_testhost <folder> [edit]
// writes <folder>/report.png and <folder>/filemenu.png.
#include "reportsample.h"

#include "../support/fakeclock.h"
#include "reports/ui/reportwindow.h"
#include "shell/ui/menustyle.h"
#include "../support/testcontext.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installMenuStyle();
    const QStringList args = app.arguments();
    const QDir out(args.value(1, QDir::currentPath()));
    FakeClock clock;
    TestContext run(clock);
    ReportWindow *window = ReportWindow::create(&run.context, nullptr);
    QTextCursor cursor = window->beginReport();
    buildSampleReport(cursor, 40);
    window->finishReport();
    if (args.contains(QStringLiteral("edit")))
        window->setViewMode(false);
    QTimer::singleShot(500, &app, [&] {
        window->grab().save(out.filePath(QStringLiteral("report.png")));
        QMenu *file = window->menu(ReportWindow::Menu::File);
        file->popup(window->mapToGlobal(QPoint(0, window->menuBar()->height())));
        QTimer::singleShot(300, &app, [&, file] {
            file->grab().save(out.filePath(QStringLiteral("filemenu.png")));
            QMenu *edit = window->menu(ReportWindow::Menu::Edit);
            file->hide();
            edit->popup(window->mapToGlobal(QPoint(40, window->menuBar()->height())));
            QTimer::singleShot(300, &app, [&, edit] {
                edit->grab().save(out.filePath(QStringLiteral("editmenu.png")));
                app.quit();
            });
        });
    });
    return app.exec();
}
