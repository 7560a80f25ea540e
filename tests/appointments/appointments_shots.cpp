// Not a test: draws the appointment editor's two pages and the recurring-item question into PNG
// files in the folder given as the first argument, for looking at them.

#include "appointments/ui/appointmenteditor.h"
#include "appointments/ui/recurringitemdialog.h"
#include "controls/tabbutton.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "richtext/ui/richtextview.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Builds the application objects by hand instead of through a test fixture; the delays below are
// plain waits, so nothing here checks a result.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Holds the settings file and serves as the second application path. The folder is deleted
    // with this object, so a run leaves only the pictures behind.
    QTemporaryDir dir;
    // A fixed clock at 9:00 on 3 March 2025 keeps the dates in the pictures the same from run to
    // run.
    FakeClock clock(*Moment::fromDateTime(QDate(2025, 3, 3), QTime(9, 0)));
    FakeShell shell;
    IniSettingsBackend backend(dir.filePath(QStringLiteral("settings.ini")));
    SettingsStore settings(backend);
    Options options;
    AppContext context(AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.path()), clock, shell, settings);
    context.setOptions(&options);

    NewAppointmentDefaults defaults;
    AppointmentEditorState seed = AppointmentEditorRules::newOnDay(QDate(2025, 3, 3), clock.now(), defaults);
    seed.title = QStringLiteral("Dentist");
    AppointmentEditor *editor = AppointmentEditor::createNew({&context, nullptr, nullptr, nullptr}, seed);
    // Runs the event loop so that the window can finish its layout before keys are typed into it
    // and it is grabbed.
    QTest::qWait(200);
    QTest::keyClicks(editor->richText()->view(RichTextEditor::Page::General), QStringLiteral("Bring the card."));
    QTest::qWait(100);
    editor->grab().save(out + QStringLiteral("/editor-general.png"));
    editor->descriptionTab()->performClick();
    QTest::qWait(200);
    editor->grab().save(out + QStringLiteral("/editor-description.png"));

    for (const auto mode : {RecurringItemDialog::Mode::Open, RecurringItemDialog::Mode::Delete}) {
        RecurringItemDialog dialog(mode, true, nullptr);
        dialog.show();
        QTest::qWait(150);
        dialog.grab().save(out + (mode == RecurringItemDialog::Mode::Open ? QStringLiteral("/question-open.png")
                                                                          : QStringLiteral("/question-delete.png")));
    }
    // The editor was given a pointer to the context, a local of this function, so it is deleted
    // before the locals are destroyed.
    delete editor;
    return 0;
}
