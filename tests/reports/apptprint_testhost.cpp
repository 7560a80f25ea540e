// Shows the appointments print dialog over a small database and the month report it builds:
// apptprint_testhost <folder> writes apptdialog.png and apptreport.png there.
#include "../appointments/tasksdb.h"
#include "../support/fakeclock.h"
#include "../support/testcontext.h"
#include "controls/datefield.h"
#include "reports/ui/appointmentsprintdialog.h"
#include "reports/ui/reportwindow.h"
#include "shell/ui/menustyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installMenuStyle();
    const QDir out(app.arguments().value(1, QDir::currentPath()));
    FakeClock clock;
    TestContext run(clock);
    TasksDb tasks;
    if (!tasks.open())
        return 1;
    run.context.setDatabase(&tasks.db);
    // The repeat values are set on the returned record before it is stored, as store() is what
    // puts it in the database.
    AppointmentRecord weekly = TasksDb::appointment("Team meeting", at(2023, 3, 2, 9), at(2023, 3, 2, 10));
    weekly.repeat = QStringLiteral("11");
    weekly.countVal = 7;
    tasks.store(weekly);
    AppointmentRecord done = TasksDb::appointment("Dentist", at(2023, 3, 10, 8), at(2023, 3, 10, 9));
    done.completion = 100;
    done.priority = QStringLiteral("0");
    tasks.store(done);
    // Shares 10 March with the dentist entry, 11 to 12 after 8 to 9, so the dialog's starting day
    // holds two appointments.
    tasks.store(TasksDb::appointment("Call the bank", at(2023, 3, 10, 11), at(2023, 3, 10, 12)));

    // The dialog may live on the stack because app.exec() returns before main leaves its scope, so
    // the callbacks can use it by reference.
    AppointmentsPrintDialog dialog(&run.context, QDate(2023, 3, 10), DayTable::ByBegin);
    // The path is joined by the compiler, so the macro has to expand to a plain string literal.
    dialog.setTemplateFolder(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/Templates.RPT"));
    dialog.show();
    QTimer::singleShot(400, &dialog, [&] {
        dialog.grab().save(out.filePath("apptdialog.png"));
        dialog.allChoice()->setChecked(true);
        // The range is widened from the starting day to 1 to 31 March, which takes in the entries
        // of both 2 and 10 March.
        dialog.fromField()->setMoment(Moment::fromDate(QDate(2023, 3, 1)).value());
        dialog.toField()->setMoment(Moment::fromDate(QDate(2023, 3, 31)).value());
        // Taken after the changes and before printing, so it shows the new choice and dates.
        dialog.grab().save(out.filePath("apptdialog2.png"));
        dialog.print();
        // Bound to the application and not to the report window, so quit() is reached even when no
        // window was made.
        QTimer::singleShot(400, &app, [&] {
            if (ReportWindow *window = ReportWindow::current()) {
                // A fixed size keeps the picture independent of the window's default size.
                window->resize(900, 700);
                window->grab().save(out.filePath("apptreport.png"));
            }
            app.quit();
        });
    });
    return app.exec();
}
