/*
 * Runs the appointment reminder window against a real database, with clock, shell, sound and
 * system actions replaced by fakes. Each test that shows reminders stores appointments, lets
 * ReminderServices look for due ones, and drives the window it opens. The results are read back
 * mostly from the Tasks rows, where Remind_Check is L while a reminder is listed, Y when it is
 * armed again and G once dismissed. The window also follows record events, which the tests emit
 * themselves after changing a row directly.
 */
#include "reminderrows.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/fakesystemactions.h"
#include "../support/messagerecorder.h"
#include "../support/tabwalk.h"
#include "../support/testpaths.h"
#include "reminders/ui/appointmentreminderwindow.h"
#include "reminders/ui/reminderservices.h"
#include "controls/numericedit.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/helpservice.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/latewindows.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>

namespace {

// The order of the members matters: the settings store is built on the backend, the context on
// paths, clock, shell and settings, and the services on the context and the sound player.
// Destruction runs the other way, so the services go before what they were built on.
struct Fixture
{
    TasksDb m;
    TestPaths paths;
    // The times expected below count from 14:03 on this day. An appointment at 14:00 with a lead
    // of 10 minutes fell due at 13:50.
    FakeClock clock{at(2025, 3, 3, 14, 3)};
    FakeShell shell;
    FakeSoundPlayer sound;
    IniSettingsBackend backend{paths.userDir.filePath(QStringLiteral("s.ini"))};
    SettingsStore settings{backend};
    Options options;
    AppContext context{paths.paths, clock, shell, settings};
    ReminderServices services{context, sound};

    Fixture()
    {
        // A QVERIFY would by default only leave the constructor, and the test would go on without
        // a database; qFatal ends the run.
        if (!m.open())
            qFatal("no database");
        context.setDatabase(&m.db);
        context.setOptions(&options);
    }
};

} // namespace

class TestAppointmentReminderWindow : public QObject
{
    Q_OBJECT

private slots:
    void nothingDueShowsNoWindow();
    void dueRemindersAreListedAndAppended();
    void snoozingTheOnlyRowClosesTheWindow();
    void closeSnoozesAllDismissNone_data();
    void closeSnoozesAllDismissNone();
    void markCompletedRemovesRowAndTellsEditor();
    void deletedAndRearmedRowsLeaveTheList();
    void quitSnoozesWhatIsListed();
    void aReminderComingWhileTheUserTypesLeavesTheKeysInTheEditor();
    void closeLeavesRemindersChangedMeanwhile_data();
    void closeLeavesRemindersChangedMeanwhile();
    void refusedWritesKeepTheReminderListed_data();
    void refusedWritesKeepTheReminderListed();
    void aDueShutDownIsCountedDownAndCarriedOut();
    void amountFieldChecksItsText_data();
    void amountFieldChecksItsText();
    void f1OpensTheReminderHelp();
    void descriptionCopyOffersRtf();
};

void TestAppointmentReminderWindow::nothingDueShowsNoWindow()
{
    Fixture f;
    // Due at 15:50, ten minutes before 16:00, and so still ahead of the clock.
    f.m.store(reminded(QStringLiteral("Later"), at(2025, 3, 3, 16), 10));
    const ReminderWave wave = f.services.showDueReminders(ReminderKind::Appointments);
    QVERIFY(wave.filesToOpen.isEmpty());
    QVERIFY(!f.services.appointmentWindow());
}

void TestAppointmentReminderWindow::dueRemindersAreListedAndAppended()
{
    Fixture f;
    f.options.reminders.appointmentSnoozeValue = 10;
    AppointmentRecord a = reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 30);
    a.alarmAction = QStringLiteral("1");
    // The line break at the end must not yield an empty second entry: the wave below holds exactly
    // one file.
    a.alarmTasks = QStringLiteral("/tmp/agenda.pdf\r\n");
    f.m.store(a);
    f.m.store(reminded(QStringLiteral("B"), at(2025, 3, 3, 14), 10));
    f.m.store(reminded(QStringLiteral("C"), at(2025, 3, 3, 14), 5));
    const ReminderWave wave = f.services.showDueReminders(ReminderKind::Appointments);
    QCOMPARE(wave.filesToOpen, QStringList{QStringLiteral("/tmp/agenda.pdf")});
    AppointmentReminderWindow *w = f.services.appointmentWindow();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Appointments - Reminder"));
    QCOMPARE(w->reminderCount(), 3);
    QCOMPARE(w->positionText(), QStringLiteral("1 of 3"));
    QVERIFY(!w->beginText().isEmpty());
    QVERIFY(w->minimumWidth() == 407 && w->minimumHeight() == 325);

    // Moves off the first row, so that the check after the append can tell a kept selection from
    // one reset to the top.
    w->selectRow(1);
    // Due at 14:00, after the three already listed. The second call has to add it to the window
    // that is open, which is why `w` is not fetched again.
    f.m.store(reminded(QStringLiteral("D"), at(2025, 3, 3, 14, 5), 5));
    f.services.showDueReminders(ReminderKind::Appointments);
    QCOMPARE(w->reminderCount(), 4);
    QCOMPARE(w->selectedRow(), 1);
    QCOMPARE(w->positionText(), QStringLiteral("2 of 4"));
    delete w;
}

void TestAppointmentReminderWindow::snoozingTheOnlyRowClosesTheWindow()
{
    Fixture f;
    const qint64 a = f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 10));
    const qint64 later = f.m.store(reminded(QStringLiteral("Later"), at(2025, 3, 3, 18), 10));
    f.services.showDueReminders(ReminderKind::Appointments);
    QPointer<AppointmentReminderWindow> w = f.services.appointmentWindow();
    // The odd 47 seconds show the rounding: ten minutes from 14:03:47 are expected as 14:13.
    f.clock.set(*Moment::fromDateTime(QDate(2025, 3, 3), QTime(14, 3, 47)));
    // The second argument picks the unit: 0 stands for minutes here, and 1 for hours in the close
    // test below.
    w->setSnooze(10, 0);
    // Connected only now, so the signals it counts come from the snooze and not from filling the
    // list.
    QSignalSpy reminders(&f.context.events(), &DataEvents::remindersChanged);
    w->snoozeSelected();
    // The window is deleted from the event loop after its last row has gone; the macro keeps the
    // loop running until the pointer turns null.
    QTRY_VERIFY(!w);
    QCOMPARE(f.m.read(a)->remind, std::optional(at(2025, 3, 3, 14, 13)));
    QCOMPARE(f.m.read(a)->remindCheck, std::optional<QString>("Y"));
    QCOMPARE(f.m.read(later)->modified, std::optional(at(2025, 3, 3, 18))); // untouched
    QVERIFY(!reminders.isEmpty());
    QCOMPARE(f.sound.stops, 1);
}

void TestAppointmentReminderWindow::closeSnoozesAllDismissNone_data()
{
    QTest::addColumn<bool>("dismiss");
    QTest::newRow("close box") << false;
    QTest::newRow("Dismiss") << true;
}

// Closing counts as snoozing whatever is listed, while Dismiss ends the reminders. With 2 hours
// set at 14:03, the close must move both rows to 16:03 and arm them with Y; Dismiss must empty
// Remind and write G.
void TestAppointmentReminderWindow::closeSnoozesAllDismissNone()
{
    QFETCH(bool, dismiss);
    Fixture f;
    const qint64 a = f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 10));
    const qint64 b = f.m.store(reminded(QStringLiteral("B"), at(2025, 3, 3, 14), 5));
    f.services.showDueReminders(ReminderKind::Appointments);
    QPointer<AppointmentReminderWindow> w = f.services.appointmentWindow();
    w->setSnooze(2, 1);
    if (dismiss)
        w->dismiss();
    else
        w->close();
    QTRY_VERIFY(!w);
    const std::optional<Moment> expected = dismiss ? std::nullopt : std::optional(at(2025, 3, 3, 16, 3));
    QCOMPARE(f.m.read(a)->remind, expected);
    QCOMPARE(f.m.read(b)->remind, expected);
    QCOMPARE(f.m.read(b)->remindCheck, std::optional<QString>(dismiss ? "G" : "Y"));
}

void TestAppointmentReminderWindow::markCompletedRemovesRowAndTellsEditor()
{
    Fixture f;
    const qint64 a = f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 20));
    f.m.store(reminded(QStringLiteral("B"), at(2025, 3, 3, 14), 10));
    const qint64 c = f.m.store(reminded(QStringLiteral("C"), at(2025, 3, 3, 14), 5));
    QList<qint64> told;
    ReminderWindowCommands commands;
    // Captures `told` by reference, so the list has to be declared in the test itself and stay
    // alive while the window can still call back.
    commands.markedCompleted = [&](qint64 id) { told.append(id); };
    f.services.setCommands(commands);
    f.services.showDueReminders(ReminderKind::Appointments);
    AppointmentReminderWindow *w = f.services.appointmentWindow();
    w->selectRow(2);
    w->markSelectedCompleted();
    QCOMPARE(told, QList<qint64>{c});
    QCOMPARE(f.m.read(c)->completion, std::optional<qint64>(100));
    QCOMPARE(w->reminderCount(), 2);
    // The completed row was the last one, so the selection falls back to the new last row, index
    // 1, instead of pointing past the end.
    QCOMPARE(w->selectedRow(), 1);
    QCOMPARE(w->positionText(), QStringLiteral("2 of 2"));
    // Only the selected appointment is completed; its neighbours keep their 0.
    QCOMPARE(f.m.read(a)->completion, std::optional<qint64>(0));
    delete w;
}

void TestAppointmentReminderWindow::deletedAndRearmedRowsLeaveTheList()
{
    Fixture f;
    const qint64 a = f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 20));
    const qint64 b = f.m.store(reminded(QStringLiteral("B"), at(2025, 3, 3, 14), 10));
    const qint64 c = f.m.store(reminded(QStringLiteral("C"), at(2025, 3, 3, 14), 5));
    f.services.showDueReminders(ReminderKind::Appointments);
    QPointer<AppointmentReminderWindow> w = f.services.appointmentWindow();
    // C is selected because both other rows will leave from above it: its index shrinks while the
    // selection must stay on the same reminder.
    w->selectRow(2);

    QVERIFY(f.m.db.deleteById(QStringLiteral("Tasks"), a) == WriteResult::Ok);
    // The window learns of the deletion from this event, so it follows the write: by then a fresh
    // look at the row finds it missing.
    emit f.context.events().recordDeleted(RecordKind::Appointment, a);
    QCOMPARE(w->reminderCount(), 2);
    QCOMPARE(w->positionText(), QStringLiteral("2 of 2")); // still on C

    // Changes the title alone. Remind_Check stays L, so the row still belongs in the list, and the
    // count of 2 shows that a change by itself does not remove it.
    RowValues title;
    title.setText(QStringLiteral("Task"), QStringLiteral("B renamed"));
    QVERIFY(f.m.db.updateById(QStringLiteral("Tasks"), b, title) == WriteResult::Ok);
    emit f.context.events().recordChanged(RecordKind::Appointment, b);
    QCOMPARE(w->reminderCount(), 2);

    // Arms B for the next morning, as an editor's save might. A row whose Remind_Check is Y is
    // waiting for its time again and no longer belongs in the list, which leaves C alone.
    RowValues rearmed;
    rearmed.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y")).setMoment(QStringLiteral("Remind"), at(2025, 3, 4, 9));
    QVERIFY(f.m.db.updateById(QStringLiteral("Tasks"), b, rearmed) == WriteResult::Ok);
    emit f.context.events().recordChanged(RecordKind::Appointment, b);
    QCOMPARE(w->reminderCount(), 1);

    // The deleted row is never written back when the window closes.
    w->close();
    QTRY_VERIFY(!w);
    QVERIFY(!f.m.read(a));
    // B keeps its new time of 9:00 on the next day: the close snoozes what is still listed, and
    // that is only C.
    QCOMPARE(f.m.read(b)->remind, std::optional(at(2025, 3, 4, 9)));
    QCOMPARE(f.m.read(c)->remindCheck, std::optional<QString>("Y"));
}

namespace {

// Runs `job` once, queued, after `window`'s first activation has been handled.
class AfterActivation : public QObject
{
public:
    // Qt drops an event filter when the filter object is destroyed, so this object has to live
    // until the activation has come.
    AfterActivation(QWidget *window, std::function<void()> job) : m_job(std::move(job)) { window->installEventFilter(this); }
    // Turns true when the job is queued, one step before it runs. Waiting for it tells that the
    // window was activated, not that the keys have been typed.
    bool done = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is tested first, so other events leave `done` alone; exchange() then lets only
        // the first activation through. The queued call runs after the window has finished with
        // this event, and Qt discards it if this object is destroyed before that.
        if (event->type() == QEvent::WindowActivate && !std::exchange(done, true))
            QMetaObject::invokeMethod(this, m_job, Qt::QueuedConnection);
        // Not swallowed: the window has to see its activation as it would without the filter.
        return false;
    }

private:
    std::function<void()> m_job;
};

} // namespace

// A reminder due while the user types in an editor shows on top; the keys typed as it comes
// (delivered to it by a window system that activated it all the same) reach the editor, and the
// keyboard stays there.
void TestAppointmentReminderWindow::aReminderComingWhileTheUserTypesLeavesTheKeysInTheEditor()
{
    Fixture f;
    QWidget mainWindow;
    mainWindow.resize(600, 400);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    // Starts the watch that stopWatching() ends on the last lines of the test, before the main
    // window goes out of scope.
    LateWindows::watchFromNow(&mainWindow);
    QLineEdit editor;
    editor.resize(300, 100);
    editor.show();
    editor.activateWindow();
    // The typing below goes to whichever widget has the focus, so the editor must really be active
    // before the first key.
    QTRY_COMPARE(QApplication::activeWindow(), &editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Agenda"));

    f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 10));
    f.services.showDueReminders(ReminderKind::Appointments);
    QPointer<AppointmentReminderWindow> w = f.services.appointmentWindow();
    QVERIFY(w && w->isVisible());
    // The keys are aimed at the focus widget of that moment, not at the editor, as a real
    // keyboard's would be. Had the reminder kept the focus, the text would be missing from the
    // editor and Escape would have gone to the reminder window.
    AfterActivation typist(w, [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" items"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTRY_VERIFY(typist.done);
    QTRY_COMPARE(QApplication::activeWindow(), &editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" more"));
    // The three parts in order: typed before the reminder, while it came up, and after the editor
    // was active again.
    QCOMPARE(editor.text(), QStringLiteral("Agenda items more"));
    // The reminder must still be there with its one row, untouched by the Escape typed meanwhile.
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->reminderCount(), 1);
    LateWindows::stopWatching();
    delete w;
}

// Nothing spins the event loop between the call and the read, so the snooze has to be written
// before closeWindows() returns; at quit there may be no later chance.
void TestAppointmentReminderWindow::quitSnoozesWhatIsListed()
{
    Fixture f;
    const qint64 a = f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 10));
    f.services.showDueReminders(ReminderKind::Appointments);
    QVERIFY(f.services.appointmentWindow());
    f.services.closeWindows(); // what the application's aboutToQuit runs
    QCOMPARE(f.m.read(a)->remindCheck, std::optional<QString>("Y"));
}

void TestAppointmentReminderWindow::closeLeavesRemindersChangedMeanwhile_data()
{
    QTest::addColumn<QString>("column");
    // A QVariant, because one row writes text and the other a number.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("turned off in the editor") << QStringLiteral("Remind_Check") << QVariant(QStringLiteral("N"));
    QTest::newRow("completed in the day list") << QStringLiteral("Completion") << QVariant(100);
}

void TestAppointmentReminderWindow::closeLeavesRemindersChangedMeanwhile()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    Fixture f;
    const qint64 a = f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 10));
    const qint64 b = f.m.store(reminded(QStringLiteral("B"), at(2025, 3, 3, 14), 5));
    QList<qint64> snoozed;
    ReminderWindowCommands commands;
    commands.reminderSnoozed = [&](qint64 id) { snoozed.append(id); };
    f.services.setCommands(commands);
    f.services.showDueReminders(ReminderKind::Appointments);
    QPointer<AppointmentReminderWindow> w = f.services.appointmentWindow();
    // SQL cannot bind a column name, so that part goes into the statement as text, while the value
    // and the ID are bound.
    QVERIFY(f.m.db.exec(QStringLiteral("UPDATE Tasks SET \"%1\" = ? WHERE ID = ?").arg(column), {value, a}));
    emit f.context.events().recordChanged(RecordKind::Appointment, a);
    w->close();
    QTRY_VERIFY(!w);
    // Only Y is ruled out, because the two cases end differently: one wrote N, the other changed
    // Completion and left Remind_Check alone.
    QVERIFY(f.m.read(a)->remindCheck != QStringLiteral("Y"));
    QCOMPARE(f.m.read(b)->remindCheck, std::optional<QString>("Y"));
    // The callback comes for B alone, so an editor open on A would not be told of a snooze that
    // never took place.
    QCOMPARE(snoozed, QList<qint64>{b});
}

void TestAppointmentReminderWindow::refusedWritesKeepTheReminderListed_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Snooze") << QStringLiteral("snooze");
    QTest::newRow("Mark as completed") << QStringLiteral("complete");
    QTest::newRow("close") << QStringLiteral("close");
}

// A write the database refuses must change nothing the user sees: the window stays, both rows stay
// listed, no callback is made, and one message carries the database's own error text. The close is
// the hardest case, as it writes several rows at once.
void TestAppointmentReminderWindow::refusedWritesKeepTheReminderListed()
{
    QFETCH(QString, action);
    Fixture f;
    const qint64 a = f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 10));
    const qint64 b = f.m.store(reminded(QStringLiteral("B"), at(2025, 3, 3, 14), 5));
    QList<qint64> told;
    ReminderWindowCommands commands;
    commands.reminderSnoozed = [&](qint64 id) { told.append(id); };
    commands.markedCompleted = [&](qint64 id) { told.append(id); };
    f.services.setCommands(commands);
    f.services.showDueReminders(ReminderKind::Appointments);
    QPointer<AppointmentReminderWindow> w = f.services.appointmentWindow();
    // Only B's write is refused: the close-time snooze of both lands whole or not at all.
    QVERIFY(f.m.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tasks WHEN OLD.ID = %1 "
                                       "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END").arg(b)));
    // Row 1 is B, whose reminder at 13:55 comes after A's at 13:50, so Snooze and Mark as
    // completed meet the refused row.
    w->selectRow(1);
    MessageRecorder messages;
    if (action == QLatin1String("snooze"))
        w->snoozeSelected();
    else if (action == QLatin1String("complete"))
        w->markSelectedCompleted();
    else
        w->close();
    // A single message, even for the close that covers two reminders.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.contains(QStringLiteral("disk on fire")));
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->reminderCount(), 2);
    QVERIFY(told.isEmpty());
    // A is checked as well, though the trigger lets its write pass. ABORT by itself undoes just
    // the failing statement, so A still at L means that no write to it outlived B's refusal.
    for (const qint64 id : {a, b}) {
        QCOMPARE(f.m.read(id)->remindCheck, std::optional<QString>("L"));
        QCOMPARE(f.m.read(id)->completion, std::optional<qint64>(0));
    }
    // Once the database takes it again, the close snoozes both.
    QVERIFY(f.m.db.exec(QStringLiteral("DROP TRIGGER refuse")));
    w->close();
    QTRY_VERIFY(!w);
    QCOMPARE(f.m.read(a)->remindCheck, std::optional<QString>("Y"));
    QCOMPARE(f.m.read(b)->remindCheck, std::optional<QString>("Y"));
}

void TestAppointmentReminderWindow::aDueShutDownIsCountedDownAndCarriedOut()
{
    Fixture f;
    AppointmentRecord r = reminded(QStringLiteral("Leave"), at(2025, 3, 3, 14, 5), 5); // 3 minutes late
    r.alarmAction = QStringLiteral("2");
    f.m.store(r);
    const ReminderWave wave = f.services.showDueReminders(ReminderKind::Appointments);
    // Three minutes late is still in time for the action. The wave only reports the code; nothing
    // is counted down until it is handed to queueAlarmActions().
    QCOMPARE(wave.alarmActions, QList<int>{2});

    f.services.queueAlarmActions(wave.alarmActions); // without system actions: dropped
    QVERIFY(!f.services.alarmWindow());

    FakeSystemActions actions;
    // From here on the services have something to carry actions out with, and the same list that
    // was dropped above opens the countdown window.
    f.services.setSystemActions(&actions);
    f.services.queueAlarmActions(wave.alarmActions);
    QPointer<AlarmActionWindow> alarms = f.services.alarmWindow();
    QVERIFY(alarms && alarms->isVisible());
    QCOMPARE(alarms->titleText(), QStringLiteral("System shut down"));
    QCOMPARE(alarms->countdownText(), QStringLiteral("Time remaining:  10"));
    // The count starts at 10, so nine ticks leave 1 and the tenth carries the action out.
    for (int i = 0; i < 9; ++i)
        alarms->countdownTick();
    QVERIFY(actions.calls.isEmpty());
    alarms->countdownTick();
    QCOMPARE(actions.calls, QStringList{QStringLiteral("powerOff")});
    QTRY_VERIFY(!alarms);
    delete f.services.appointmentWindow();
}

// Each row follows one entry through two moments, while typing and after leaving the field. Both
// box counts are running totals: "letters" keeps its single message, while the emptied field gets
// its first one on leaving.
void TestAppointmentReminderWindow::amountFieldChecksItsText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("afterLeaving");
    QTest::addColumn<int>("boxesAfterLeaving");
    QTest::addColumn<Moment>("snoozedTo");
    QTest::newRow("number") << "7" << "7" << 0 << "7" << 0 << at(2025, 3, 3, 14, 10);
    // Held at 100 without a message; 100 minutes after 14:03 is 15:43.
    QTest::newRow("beyond the bound") << "250" << "100" << 0 << "100" << 0 << at(2025, 3, 3, 15, 43);
    QTest::newRow("letters") << "x" << "5" << 1 << "5" << 1 << at(2025, 3, 3, 14, 8);
    // Empty is accepted while typing, as a number may follow. Leaving the field restores 5, so the
    // snooze ends at 14:08.
    QTest::newRow("emptied while typing") << "" << "" << 0 << "5" << 1 << at(2025, 3, 3, 14, 8);
}

void TestAppointmentReminderWindow::amountFieldChecksItsText()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, boxes);
    QFETCH(QString, afterLeaving);
    QFETCH(int, boxesAfterLeaving);
    QFETCH(Moment, snoozedTo);
    Fixture f;
    MessageRecorder recorder;
    const qint64 a = f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 10));
    f.services.showDueReminders(ReminderKind::Appointments);
    QPointer<AppointmentReminderWindow> w = f.services.appointmentWindow();
    // Focus changes only count in an active window, and leaving the field is half of what is
    // tested.
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *amount = w->findChild<NumericEdit *>();
    QCOMPARE(amount->edit()->text(), QStringLiteral("5"));
    amount->edit()->setFocus();
    amount->edit()->selectAll();
    // Typing an empty string sends no key at all, so the selected 5 is removed with Backspace
    // instead.
    if (typed.isEmpty())
        QTest::keyClick(amount->edit(), Qt::Key_Backspace);
    else
        QTest::keyClicks(amount->edit(), typed);
    QCOMPARE(amount->edit()->text(), shown);
    QCOMPARE(recorder.messages.size(), boxes);
    // Guards first(), which must not be called on an empty list.
    if (boxes) {
        QCOMPARE(recorder.messages.first().text,
                 QStringLiteral("Invalid input value. Please enter a value between 1 and 100."));
        QVERIFY(recorder.messages.first().messageBoxUp);
    }
    // Any other field would do: taking the focus away is what triggers the check on leaving.
    w->findChild<QComboBox *>()->setFocus(Qt::TabFocusReason);
    QCOMPARE(amount->edit()->text(), afterLeaving);
    QCOMPARE(recorder.messages.size(), boxesAfterLeaving);
    // Snoozes with the corrected amount, so the stored time shows that the field's text and the
    // value behind it agree.
    w->snoozeSelected();
    QCOMPARE(f.m.read(a)->remind, std::optional(snoozedTo));
}

void TestAppointmentReminderWindow::f1OpensTheReminderHelp()
{
    Fixture f;
    MessageRecorder recorder;
    // The macro is a string literal that the compiler joins with "/help". The page address goes to
    // the fake shell, so no browser opens.
    HelpService help(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"), f.shell);
    f.services.setHelp(&help);
    f.m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 10));
    f.services.showDueReminders(ReminderKind::Appointments);
    AppointmentReminderWindow *w = f.services.appointmentWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(itemViewsHoldingTab(w), QStringList());
    QTest::keyClick(w, Qt::Key_F1);
    QCOMPARE(f.shell.urls.size(), 1);
    QVERIFY(f.shell.urls.first().toLocalFile().endsWith(QStringLiteral("help/appointment-reminder.html")));
    QVERIFY(recorder.messages.isEmpty());
    w->dismiss();
}

void TestAppointmentReminderWindow::descriptionCopyOffersRtf()
{
    Fixture f;
    QTextDocument description;
    RichText::prepareDocument(&description);
    QTextCursor c(&description);
    c.insertText(QStringLiteral("Meet "), RichText::standardTextStyle(RichText::NormalText));
    // Gives "Ann" a tag that belongs to the program's own links. It travels with the stored
    // description but must not reach other programs through the clipboard.
    RichText::insertTaggedText(c, QStringLiteral("Ann"), QStringLiteral("AmbrDB-2-5"),
                               RichText::linkVariant(RichText::standardTextStyle(RichText::NormalText)));
    c.insertText(QStringLiteral(" at noon"), RichText::standardTextStyle(RichText::NormalText));
    AppointmentRecord a = reminded(QStringLiteral("A"), at(2025, 3, 3, 14), 30);
    a.description = RichText::saveDocument(&description);
    f.m.store(a);
    f.services.showDueReminders(ReminderKind::Appointments);
    AppointmentReminderWindow *w = f.services.appointmentWindow();
    QVERIFY(w);
    auto *viewer = w->findChild<RecordTextViewer *>();
    QVERIFY(viewer);
    // Also needed for the comparison below: the selection stays in the viewer's cursor, from which
    // the expected RTF is made.
    viewer->selectAll();
    viewer->copy();
    // The clipboard owns this object, so it is only read here and not deleted.
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied && copied->hasFormat(QStringLiteral("text/rtf")));
    const QByteArray rtf = copied->data(QStringLiteral("text/rtf"));
    QCOMPARE(rtf, RichText::RtfWriter::toRtf(viewer->textCursor()));
    QVERIFY(rtf.contains("Meet ") && rtf.contains("Ann") && rtf.contains(" at noon"));
    // The visible words arrive while the tag does not; the HTML offered beside the RTF is held to
    // the same rule.
    QVERIFY(!rtf.contains("AmbrDB-"));
    QVERIFY(!copied->html().contains(QStringLiteral("AmbrDB-")));
    delete w;
}

QTEST_MAIN(TestAppointmentReminderWindow)
#include "tst_appointmentreminderwindow.moc"
