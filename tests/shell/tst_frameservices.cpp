/*
 * Runs FrameServices on a fake clock and a fake shell and checks what a timer tick does to the
 * tray day, the clock label and the reminders. Fixture builds the context and the callbacks that
 * FrameServices works through. Tests call tick() themselves where the moment matters;
 * clockShownWithWindow() alone waits for the real timer. The reminder tests install RecordingHooks
 * before the tick and then read which kinds were fired. A test that puts a database in the context
 * takes it out at its end, because the database is destroyed before the fixture.
 */
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/testpaths.h"
#include "data/database.h"
#include "data/rowappender.h"
#include "data/schema.h"
#include "platform/globalhotkey.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/frameservices.h"
#include "shell/ui/latewindows.h"
#include "shell/ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {
Moment at(int y, int mo, int d, int h, int mi, int s = 0) { return Moment::fromDateTime(QDate(y, mo, d), QTime(h, mi, s)).value(); }

// Stands in for the windows that show reminders. It notes the kinds in the order they are asked
// for and hands out the prepared wave for appointments; another kind gets an empty wave.
class RecordingHooks final : public ReminderHooks
{
public:
    ReminderWave showDueReminders(ReminderKind kind) override
    {
        fired.append(kind);
        return kind == ReminderKind::Appointments ? wave : ReminderWave{};
    }
    QList<ReminderKind> fired;
    ReminderWave wave;
};

// The members are initialised in the order they are declared, and that order matters: backend
// needs the folder from paths, settings needs backend, and context needs paths, clock, shell and
// settings. The callbacks capture this, so a Fixture must stay where it was built.
struct Fixture
{
    Fixture()
    {
        context.setOptions(&options);
        parts.mainWindow = &mainWindow;
        // Owned by mainWindow, which deletes it. As a child it counts as visible only while the
        // window is shown too.
        clockLabel = new QLabel(&mainWindow);
        parts.showClock = [this](const QString &text) {
            clockLabel->setText(text);
            clockLabel->show();
        };
        parts.hideClock = [this] { clockLabel->hide(); };
        parts.trayMenu = &menu;
        parts.refreshTodayLabel = [this] { ++todayRefreshes; };
    }
    // A new database of the given name, open in db and the context's.
    bool openDatabase(Database &db, const QString &name)
    {
        const QString path = paths.userDir.filePath(name);
        // If creating or opening fails, the context is left without this database and the caller's
        // QVERIFY ends the test.
        if (!createEmptyDatabase(path) || !db.open(path, false).ok())
            return false;
        context.setDatabase(&db);
        return true;
    }
    TestPaths paths;
    // One second before midnight at the end of a month, so a small step changes the hour, the day
    // and the month together.
    FakeClock clock{at(2025, 3, 31, 23, 59, 59)};
    FakeShell shell;
    IniSettingsBackend backend{paths.userDir.filePath(QStringLiteral("s.ini"))};
    SettingsStore settings{backend};
    AppContext context{paths.paths, clock, shell, settings};
    Options options;
    QWidget mainWindow;
    QMenu menu;
    QLabel *clockLabel = nullptr;
    FrameParts parts;
    int todayRefreshes = 0;
};
} // namespace

class TestFrameServices : public QObject
{
    Q_OBJECT
private slots:
    void midnightWhileHidden();
    void clockFollowsOption();
    void clockShownWithWindow();
    void noRemindersWithoutDatabase();
    void appointmentWaveRefreshesTheViews();
    void reminderPassWaitsWhileTheDatabaseIsBusy_data();
    void reminderPassWaitsWhileTheDatabaseIsBusy();
    void unreadableRemindFiresNoWave_data();
    void unreadableRemindFiresNoWave();
    void aFileThatDoesNotOpenIsToldWithoutTakingTheKeyboard();
};

void TestFrameServices::midnightWhileHidden()
{
    Fixture f;
    FrameServices services(f.context, f.parts);
    services.start();
    QCOMPARE(services.tray().day(), 31);
    // 23:59:59 plus 2000 ms is 00:00:01 on 1 April, so the next tick sees a new date.
    f.clock.advanceMSecs(2000);
    services.timer().tick();
    QCOMPARE(services.tray().day(), 1);
    // Counted from the construction of the fixture: start() and the tick together refresh the
    // label once, so start() itself must not do it.
    QCOMPARE(f.todayRefreshes, 1);
    QCOMPARE(services.timer().lastSeenDate(), QDate(2025, 4, 1));
    QVERIFY(f.clockLabel->text().isEmpty()); // hidden window: the clock stands
    services.stop();
}

void TestFrameServices::clockFollowsOption()
{
    Fixture f;
    FrameServices services(f.context, f.parts);
    // Without a visible window the label would stay empty, as midnightWhileHidden() shows, and
    // isVisible() below could not become true.
    f.mainWindow.show();
    services.timer().tick();
    QCOMPARE(f.clockLabel->text(), clockLabelText(QTime(23, 59, 59)));
    QVERIFY(f.clockLabel->isVisible());
    // The context was given a pointer to these options, so changing the field is enough; the next
    // tick picks it up.
    f.options.general.showClock = false;
    services.timer().tick();
    QVERIFY(!f.clockLabel->isVisible());
}

void TestFrameServices::clockShownWithWindow()
{
    // Running as the program does: the window shows after start(), no tick has run yet.
    Fixture f;
    FrameServices services(f.context, f.parts);
    services.start();
    f.mainWindow.show();
    QVERIFY(f.clockLabel->isVisible());
    QCOMPARE(f.clockLabel->text(), clockLabelText(QTime(23, 59, 59)));

    // Shown again from the tray: the current time at once, not the time it was hidden at.
    f.mainWindow.hide();
    // Three minutes from 23:59:59 lead to 00:02:59. No tick is run by hand, so the text has to
    // come from showing the window.
    f.clock.advanceMSecs(3 * 60 * 1000);
    f.mainWindow.show();
    QCOMPARE(f.clockLabel->text(), clockLabelText(QTime(0, 2, 59)));

    // And the real timer keeps it going.
    f.clock.advanceMSecs(1000);
    // The fake clock stands still at 00:03:00, so it does not matter which tick of the real timer
    // writes the text, as long as one comes within three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(f.clockLabel->text(), clockLabelText(QTime(0, 3, 0)), 3000);
    services.stop();
}

void TestFrameServices::noRemindersWithoutDatabase()
{
    Fixture f;
    RecordingHooks hooks;
    FrameServices services(f.context, f.parts);
    services.setReminderHooks(&hooks);
    services.applyHotKey(QStringLiteral("Ctrl+Alt+K")); // no X11 here: registers nothing, breaks nothing
    // The hooks are installed and the tick runs, but the context has no database, so no kind may
    // be asked for.
    services.timer().tick();
    QVERIFY(hooks.fired.isEmpty());
}

void TestFrameServices::appointmentWaveRefreshesTheViews()
{
    // The views follow the change hub: a fired appointment wave announces a change of
    // appointments (the day list refills), an address-book wave does not.
    Fixture f;
    Database db;
    QVERIFY(f.openDatabase(db, QStringLiteral("wave.abx")));
    // Due since 23:00 while the clock says 23:59:59, so the first tick finds it.
    QVERIFY(db.append("Tasks", RowValues().setText("Repeat", "0").setText("Remind_Check", "Y")
                                   .setMoment("Remind", at(2025, 3, 31, 23, 0))));
    RecordingHooks hooks;
    FrameServices services(f.context, f.parts);
    services.setReminderHooks(&hooks);
    // Created after the row was added, so that nothing but the tick can add to the count.
    QSignalSpy changed(&f.context.events(), &DataEvents::appointmentsChanged);
    services.timer().tick();
    // The address book has no entries here, so its kind must be missing from the list.
    QCOMPARE(hooks.fired, QList<ReminderKind>{ReminderKind::Appointments});
    QCOMPARE(changed.size(), 1);
    // db is declared after f and therefore destroyed first; without this the context would keep a
    // pointer to a dead object.
    f.context.setDatabase(nullptr);
}

void TestFrameServices::reminderPassWaitsWhileTheDatabaseIsBusy_data()
{
    QTest::addColumn<bool>("bulk");
    QTest::newRow("another writer's transaction, rolled back") << false;
    QTest::newRow("a bulk writer between its transactions") << true;
}

void TestFrameServices::reminderPassWaitsWhileTheDatabaseIsBusy()
{
    // A pass inside another writer's transaction would list, sound and open reminders whose
    // "given" marks that writer's rollback then takes back: they would fire twice.
    QFETCH(bool, bulk);
    Fixture f;
    Database db;
    QVERIFY(f.openDatabase(db, QStringLiteral("busy.abx")));
    QVERIFY(db.append("Tasks", RowValues().setText("Repeat", "0").setText("Remind_Check", "Y")
                                   .setText("Alarm_Action", "1").setMoment("Remind", at(2025, 3, 31, 23, 0))));
    RecordingHooks hooks;
    FrameServices services(f.context, f.parts);
    services.setReminderHooks(&hooks);
    {
        // Optionals let one block hold either kind of writer. The bulk work ends when the block
        // does, while the transaction is rolled back by hand before that.
        std::optional<BulkWork> work;
        std::optional<Transaction> transaction;
        if (bulk)
            work.emplace(db);
        else
            transaction.emplace(db);
        // Makes sure the case is set up: without it, an empty list after the tick could have some
        // other cause than the busy database.
        QVERIFY(db.isBusy());
        services.timer().tick();
        QVERIFY(hooks.fired.isEmpty());
        if (transaction)
            transaction->rollback();
    }
    QVERIFY(!db.isBusy());
    // After the commit or the rollback the next tick runs the pass.
    services.timer().tick();
    // The reminder put off during the busy time comes exactly once: it was neither lost nor fired
    // twice.
    QCOMPARE(hooks.fired, QList<ReminderKind>{ReminderKind::Appointments});
    f.context.setDatabase(nullptr);
}

void TestFrameServices::unreadableRemindFiresNoWave_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("value");
    // The values are written as SQL literals, quotes included, so that they reach the column as
    // text, a blob or a number.
    QTest::newRow("text") << QStringLiteral("Tasks") << QStringLiteral("'soon'");
    QTest::newRow("blob") << QStringLiteral("Tasks") << QStringLiteral("x'0102'");
    QTest::newRow("beyond 9999") << QStringLiteral("Tasks") << QStringLiteral("1e7");
    QTest::newRow("birthday, text") << QStringLiteral("AddressBook") << QStringLiteral("'soon'");
}

void TestFrameServices::unreadableRemindFiresNoWave()
{
    QFETCH(QString, table);
    QFETCH(QString, value);
    Fixture f;
    Database db;
    QVERIFY(f.openDatabase(db, QStringLiteral("damaged.abx")));
    // Added without a Remind value, which the UPDATE below then writes past the typed setters of
    // RowValues. The id is needed to find the row again.
    const std::optional<qint64> id = db.append(table, RowValues().setText("Remind_Check", "Y"));
    QVERIFY(id);
    // A table name cannot be a bound parameter, so table and literal are put into the statement
    // text; the id is bound.
    QVERIFY(db.exec(QStringLiteral("UPDATE %1 SET Remind = %2 WHERE ID = ?").arg(table, value), {*id}));
    RecordingHooks hooks;
    FrameServices services(f.context, f.parts);
    services.setReminderHooks(&hooks);
    QSignalSpy changed(&f.context.events(), &DataEvents::appointmentsChanged);
    // Several passes, since a row that cannot be read stays in the table and must not fire on a
    // later tick either.
    for (int i = 0; i < 3; ++i)
        services.timer().tick();
    QVERIFY(hooks.fired.isEmpty());
    QCOMPARE(changed.size(), 0);
    f.context.setDatabase(nullptr);
}

// "Run application or open file" whose file the desktop cannot open: the user is told, by a
// message that leaves the keyboard in the editor the user is typing in.
void TestFrameServices::aFileThatDoesNotOpenIsToldWithoutTakingTheKeyboard()
{
    Fixture f;
    Database db;
    QVERIFY(f.openDatabase(db, QStringLiteral("files.abx")));
    QVERIFY(db.append("Tasks", RowValues().setText("Repeat", "0").setText("Remind_Check", "Y")
                                   .setMoment("Remind", at(2025, 3, 31, 23, 0))));
    // The space and the non-ASCII letter check that the path survives both the way into the URL
    // and the way into the message.
    const QString agenda = QStringLiteral("/home/u/Musik/Agenda \u00f6.txt");
    RecordingHooks hooks;
    hooks.wave.filesToOpen = {agenda};
    // The fake shell still records the URL but reports that opening failed, which is what leads to
    // the message.
    f.shell.succeed = false;
    FrameServices services(f.context, f.parts);
    services.setReminderHooks(&hooks);

    f.mainWindow.resize(400, 300);
    f.mainWindow.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.mainWindow));
    LateWindows::watchFromNow(&f.mainWindow);
    QLineEdit editor;
    editor.resize(300, 100);
    editor.show();
    // The keys below go to the focus widget, so the editor must have become the active window
    // first.
    QTRY_COMPARE(QApplication::activeWindow(), &editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed"));

    services.timer().tick();
    QCOMPARE(f.shell.urls, QList<QUrl>{QUrl::fromLocalFile(agenda)});
    // Finds the first visible message box among the top-level windows, or null while there is
    // none, so that it can be polled. The cast on the last line gives both returns the same type.
    const auto shownBox = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                return box;
        return static_cast<QMessageBox *>(nullptr);
    };
    // The request to the shell was made within the tick, but the box may need the event loop
    // before it shows, so this waits.
    QTRY_VERIFY(shownBox());
    QMessageBox *box = shownBox();
    QVERIFY(box->text().contains(agenda));
    QCOMPARE(box->windowModality(), Qt::NonModal);
    // Though visible, the non-modal box must not count as a message box that is up.
    QVERIFY(!isMessageBoxUp());
    QTRY_COMPARE(QApplication::activeWindow(), &editor);
    // Typed while the box is showing. Had it taken the keyboard, the editor would still read
    // "Typed" and not "Typed on".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" on"));
    QCOMPARE(editor.text(), QStringLiteral("Typed on"));
    // Becomes null when the box is deleted, so the wait below proves that OK destroys the box and
    // does not just hide it. The plain pointer must not be used after the click.
    QPointer<QMessageBox> held(box);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(held.isNull());
    LateWindows::stopWatching();
    f.context.setDatabase(nullptr);
}

QTEST_MAIN(TestFrameServices)
#include "tst_frameservices.moc"

