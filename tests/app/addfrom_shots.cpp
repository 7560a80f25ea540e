// Not a test: runs the composed program over a fresh user folder, adds a card and an event
// through File > Add from and draws both editors (xvfb-run addfrom_shots <folder>).
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/testpaths.h"

#include "addressbook/ui/addresseditor.h"
#include "app/application.h"
#include "appointments/ui/appointmenteditor.h"
#include "controls/tabbutton.h"
#include "richtext/ui/richtexteditor.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/ui/mainwindow.h"
#include "shell/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

namespace {

// Reports success without registering anything, so a run does not take a key combination from the
// desktop.
class NoHotKey final : public GlobalHotKey
{
public:
    bool registerKey(QKeyCombination) override { return true; }
    void unregisterKey() override {}
};

// Runs the event loop for the given milliseconds. A plain sleep would hold up the paints and
// timers that the pictures depend on.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Returns 1 if the program does not start and 2 if one of the editors did not open. After the last
// picture it ends with 0.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The folder must exist already, as saving a picture does not create it.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TestPaths paths;
    Platform p(paths.paths);
    p.programFile = paths.userDir.filePath(QStringLiteral("bin/ambrell"));
    p.settingsFile = std::make_unique<IniSettingsBackend>(paths.userDir.filePath(QStringLiteral("settings.ini")));
    p.shell = std::make_unique<FakeShell>();
    // A fixed time on the day of the event below, so that the pictures do not change with the date
    // of the run.
    p.clock = std::make_unique<FakeClock>(Moment::fromDateTime(QDate(2027, 3, 5), QTime(9, 0)).value());
    p.sound = std::make_unique<FakeSoundPlayer>();
    p.hotKey = std::make_unique<NoHotKey>();
    // Without a tray the main window is shown at the start, whatever the settings say.
    p.trayAvailable = [] { return false; };
    // Takes over the whole platform, so p must be filled completely before this and not used after
    // it.
    Application application(std::move(p));
    if (!application.start())
        return 1;
    MainWindow *window = application.mainWindow();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible())
            w->close(); // the tip of the day

    const QString card = paths.userDir.filePath(QStringLiteral("jdoe.vcf"));
    const QString event = paths.userDir.filePath(QStringLiteral("meeting.vcs"));
    QFile c(card);
    c.open(QIODevice::WriteOnly);
    // The note is quoted-printable in ISO-8859-1: =E9 is an accented e and =0D=0A a line break, so
    // the picture shows whether both the encoding and the character set were applied.
    c.write("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;John;Quincy;Dr.;Jr.\r\nORG:Acme;Sales\r\nTITLE:Manager\r\n"
            "TEL;WORK;VOICE:+1 555 0100\r\nTEL;HOME;FAX:+1 555 0199\r\n"
            "ADR;HOME:;;Main Street 1;Springfield;;12345;USA\r\nEMAIL;INTERNET:john.doe@example.com\r\n"
            "URL:http://example.com/?id=7\r\nBDAY:1970-03-15\r\n"
            "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Met at the caf=E9.=0D=0ALikes tea.\r\nEND:VCARD\r\n");
    // Closing writes out the buffer; the program opens the file by its path later.
    c.close();
    QFile e(event);
    e.open(QIODevice::WriteOnly);
    // One and a half hours, from 13:00 to 14:30. The Z marks UTC, so the local time depends on the
    // zone of the machine.
    e.write("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTSTART:20270305T130000Z\r\nDTEND:20270305T143000Z\r\n"
            "SUMMARY:Project review\r\nDESCRIPTION:Room 4;Bring the figures\r\nPRIORITY:1\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
    e.close();

    // The polling timer has to run before the action is triggered, because a modal file dialog
    // holds trigger() until it is closed. The timer looks every 200 ms for a visible file dialog,
    // fills it in and accepts it.
    const auto addFrom = [&](MainWindow::Action action, const QString &path) {
        auto *poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, window, [path, poll] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible()) {
                    // Deleted later and not at once, since this code runs inside the timer's own
                    // signal.
                    poll->deleteLater();
                    // Typed into the name box, as a user would.
                    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                        name->setText(path);
                    // QFileDialog's accept() is protected, but as a slot it can be called by name.
                    QMetaObject::invokeMethod(dialog, "accept");
                    return;
                }
            }
        });
        poll->start(200);
        window->action(action)->trigger();
        settle(500);
    };
    // Taken before anything is added, so it shows the main window over an empty database.
    window->grab().save(QDir(out).filePath(QStringLiteral("addfrom-main.png")));
    addFrom(MainWindow::Action::VCardFile, card);
    addFrom(MainWindow::Action::VCalendarFile, event);
    const WindowRegistry &windows = application.context().windows();
    if (windows.openAddressEditors().isEmpty() || windows.openAppointmentEditors().isEmpty())
        return 2;
    auto *address = dynamic_cast<AddressEditor *>(windows.openAddressEditors().first());
    auto *appointment = dynamic_cast<AppointmentEditor *>(windows.openAppointmentEditors().first());
    address->grab().save(QDir(out).filePath(QStringLiteral("addfrom-card.png")));
    // Emits the tab's signal directly, which switches to the notes without a mouse event.
    emit address->descriptionTab()->clicked();
    settle(200);
    address->grab().save(QDir(out).filePath(QStringLiteral("addfrom-card-notes.png")));
    appointment->grab().save(QDir(out).filePath(QStringLiteral("addfrom-event.png")));
    appointment->showPage(RichTextEditor::Page::Description);
    settle(200);
    appointment->grab().save(QDir(out).filePath(QStringLiteral("addfrom-event-description.png")));
    // Ends the process without running destructors, so no window is closed and no question waits
    // for an answer. The pictures are already on disk.
    std::_Exit(0); // the editors would ask to save
}
