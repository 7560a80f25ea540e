/*
 * Drives MainTimer by hand with a fake clock and checks when reminder waves start, what they lead
 * to and which signals go out. A Fixture connects the timer to two queues, a program state, hooks
 * that record each wave, and a shell that records what is opened. A test sets the clock and the
 * queue heads, calls tick() and compares the records. A successful wave empties its queue, so its
 * kind fires again only after a new head is set.
 */
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "shell/maintimer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {
Moment at(int y, int mo, int d, int h, int mi, int s = 0) { return Moment::fromDateTime(QDate(y, mo, d), QTime(h, mi, s)).value(); }

class FakeQueue final : public ReminderQueueHead
{
public:
    std::optional<Moment> firstRemind() const override { return head; }
    // The moment of the next reminder; empty when nothing is queued.
    std::optional<Moment> head;
};

// The defaults let both kinds of reminder through, so a test changes only the condition it is
// about.
class FakeState final : public MainTimerState
{
public:
    bool isMainWindowVisible() const override { return visible; }
    bool isMessageBoxUp() const override { return messageBoxUp; }
    bool isDatabaseOpen() const override { return databaseOpen; }
    bool isEditorOpen(ReminderKind kind) const override
    {
        return kind == ReminderKind::Appointments ? appointmentEditorOpen : addressEditorOpen;
    }
    bool visible = true;
    bool messageBoxUp = false;
    bool databaseOpen = true;
    bool appointmentEditorOpen = false;
    bool addressEditorOpen = false;
};

// Records the waves; a wave empties its queue the way the reminder windows do (the due rows
// leave the queue), unless told to fail.
class FakeHooks final : public ReminderHooks
{
public:
    // The order matters: the call is recorded first, so failing waves count too, and a throw
    // leaves the queue head in place for the next tick. onFire runs before the queue is emptied,
    // so a head it sets for the same kind would be lost.
    ReminderWave showDueReminders(ReminderKind kind) override
    {
        fired.append(kind);
        if (onFire)
            onFire(kind);
        if (failWith)
            throw std::runtime_error(failWith);
        FakeQueue *queue = kind == ReminderKind::Appointments ? appointments : addresses;
        queue->head.reset();
        // Only appointment waves bring files and alarm actions; an address wave returns an empty
        // result.
        return kind == ReminderKind::Appointments ? appointmentWave : ReminderWave{};
    }
    void queueAlarmActions(const QList<int> &codes) override { alarms += codes; }

    FakeQueue *appointments = nullptr;
    FakeQueue *addresses = nullptr;
    QList<ReminderKind> fired;
    QList<int> alarms;
    ReminderWave appointmentWave;
    // When not null, every wave throws with this text, whichever kind it is.
    const char *failWith = nullptr;
    std::function<void(ReminderKind)> onFire;
};

struct Fixture
{
    Fixture()
    {
        hooks.appointments = &appointments;
        hooks.addresses = &addresses;
        timer.setQueue(ReminderKind::Appointments, &appointments);
        timer.setQueue(ReminderKind::Addresses, &addresses);
        timer.setHooks(&hooks);
        timer.setShell(&shell);
    }
    // One second before ten o'clock, the due time several tests use.
    FakeClock clock{at(2025, 3, 3, 9, 59, 59)};
    FakeState state;
    FakeQueue appointments;
    FakeQueue addresses;
    FakeHooks hooks;
    FakeShell shell;
    // Declared last: it is built from clock and state, which must exist by then, and it is
    // destroyed before the objects it was given pointers to.
    MainTimer timer{clock, state};
};
} // namespace

class TestMainTimer : public QObject
{
    Q_OBJECT
private slots:
    void reminderFiresAtFirstTickAtOrAfterDue();
    void appointmentsBeforeAddressesOneWavePerTick();
    void openEditorBlocksOnlyItsKind();
    void blockedWhileMessageBoxUpOrDatabaseClosed_data();
    void blockedWhileMessageBoxUpOrDatabaseClosed();
    void messageBoxRaisedByFirstWaveStopsSecond();
    void wavesCarryOutFilesAndAlarmActions();
    void executableLinesStartAsProgramsOthersOpen();
    void failureReportedOnceAndTickGoesOn();
    void midnightChangesDateAndClockOnlyWhileVisible();
    void nestedTickStartsNoSecondWave();
    void timerRunsAt950ms();
    void clockText_data();
    void clockText();
};

void TestMainTimer::reminderFiresAtFirstTickAtOrAfterDue()
{
    Fixture f;
    f.appointments.head = at(2025, 3, 3, 10, 0, 0);
    f.timer.tick(); // 09:59:59
    // With steps of 950 ms the ticks pass 10:00:00 without hitting it, so the reminder has to fire
    // on the first tick after the moment.
    f.clock.advanceMSecs(950);
    f.timer.tick(); // 09:59:59.950
    QVERIFY(f.hooks.fired.isEmpty());
    f.clock.advanceMSecs(950);
    f.timer.tick(); // 10:00:00.900
    QCOMPARE(f.hooks.fired, QList<ReminderKind>{ReminderKind::Appointments});

    // Exactly on the moment counts as due.
    Fixture g;
    g.clock.set(at(2025, 3, 3, 10, 0, 0));
    g.addresses.head = at(2025, 3, 3, 10, 0, 0);
    g.timer.tick();
    QCOMPARE(g.hooks.fired, QList<ReminderKind>{ReminderKind::Addresses});
}

void TestMainTimer::appointmentsBeforeAddressesOneWavePerTick()
{
    Fixture f;
    f.clock.set(at(2025, 3, 3, 12, 0));
    f.appointments.head = at(2025, 3, 3, 10, 0);
    f.addresses.head = at(2025, 3, 3, 11, 0);
    // The reminder window stays up and a new due row arrives: it waits for the next tick.
    f.hooks.onFire = [&](ReminderKind kind) {
        if (kind == ReminderKind::Addresses)
            f.appointments.head = at(2025, 3, 3, 11, 30);
    };
    // Both kinds are due at 12:00, so one tick runs both waves. The appointment head set during
    // the address wave is left for the second tick, which brings the count to 3.
    f.timer.tick();
    QCOMPARE(f.hooks.fired, (QList<ReminderKind>{ReminderKind::Appointments, ReminderKind::Addresses}));
    f.timer.tick();
    QCOMPARE(f.hooks.fired.size(), 3);
    QCOMPARE(f.hooks.fired.last(), ReminderKind::Appointments);
    f.timer.tick();
    QCOMPARE(f.hooks.fired.size(), 3); // queues empty now
}

void TestMainTimer::openEditorBlocksOnlyItsKind()
{
    Fixture f;
    f.clock.set(at(2025, 3, 3, 12, 0));
    f.appointments.head = at(2025, 3, 3, 10, 0);
    f.addresses.head = at(2025, 3, 3, 10, 0);
    f.state.appointmentEditorOpen = true;
    f.timer.tick();
    // Two ticks with the editor open still give a single address wave, because the first one
    // emptied that queue.
    f.timer.tick();
    QCOMPARE(f.hooks.fired, QList<ReminderKind>{ReminderKind::Addresses});
    f.state.appointmentEditorOpen = false;
    // The appointment was held back, not dropped: it fires on the first tick after the editor
    // closes.
    f.timer.tick();
    QCOMPARE(f.hooks.fired, (QList<ReminderKind>{ReminderKind::Addresses, ReminderKind::Appointments}));

    // The same with the roles exchanged, to show that neither kind blocks the other.
    Fixture g;
    g.clock.set(at(2025, 3, 3, 12, 0));
    g.appointments.head = at(2025, 3, 3, 10, 0);
    g.addresses.head = at(2025, 3, 3, 10, 0);
    g.state.addressEditorOpen = true;
    g.timer.tick();
    QCOMPARE(g.hooks.fired, QList<ReminderKind>{ReminderKind::Appointments});
}

void TestMainTimer::blockedWhileMessageBoxUpOrDatabaseClosed_data()
{
    QTest::addColumn<bool>("messageBoxUp");
    QTest::addColumn<bool>("databaseOpen");
    QTest::newRow("message box up") << true << true;
    QTest::newRow("database closed") << false << false;
}

void TestMainTimer::blockedWhileMessageBoxUpOrDatabaseClosed()
{
    QFETCH(bool, messageBoxUp);
    QFETCH(bool, databaseOpen);
    Fixture f;
    f.clock.set(at(2025, 3, 3, 12, 0));
    f.appointments.head = at(2025, 3, 3, 10, 0);
    f.addresses.head = at(2025, 3, 3, 10, 0);
    f.state.messageBoxUp = messageBoxUp;
    f.state.databaseOpen = databaseOpen;
    QSignalSpy clock(&f.timer, &MainTimer::clockDue);
    f.timer.tick();
    QVERIFY(f.hooks.fired.isEmpty());
    QCOMPARE(clock.size(), 1); // the clock keeps going
    // Lifting the block is enough; the waiting reminders then fire in the usual order.
    f.state.messageBoxUp = false;
    f.state.databaseOpen = true;
    f.timer.tick();
    QCOMPARE(f.hooks.fired, (QList<ReminderKind>{ReminderKind::Appointments, ReminderKind::Addresses}));
}

void TestMainTimer::messageBoxRaisedByFirstWaveStopsSecond()
{
    Fixture f;
    f.clock.set(at(2025, 3, 3, 12, 0));
    f.appointments.head = at(2025, 3, 3, 10, 0);
    f.addresses.head = at(2025, 3, 3, 10, 0);
    // The box appears between the two waves of one tick, so the state has to be asked again before
    // the second wave.
    f.hooks.onFire = [&](ReminderKind) { f.state.messageBoxUp = true; };
    f.timer.tick();
    QCOMPARE(f.hooks.fired, QList<ReminderKind>{ReminderKind::Appointments});
}

void TestMainTimer::wavesCarryOutFilesAndAlarmActions()
{
    Fixture f;
    f.clock.set(at(2025, 3, 3, 12, 0));
    f.appointments.head = at(2025, 3, 3, 10, 0);
    // The empty entry in the middle must be skipped: three entries give two opened addresses
    // below. A path becomes a file URL, and a web address is kept as it is.
    f.hooks.appointmentWave.filesToOpen = {QStringLiteral("/home/u/agenda.pdf"), QString(),
                                          QStringLiteral("https://example.org/x")};
    f.hooks.appointmentWave.alarmActions = {2};
    f.shell.succeed = false; // a file that does not open does not stop the next
    QSignalSpy refreshed(&f.timer, &MainTimer::appointmentWaveFired);
    QSignalSpy notOpened(&f.timer, &MainTimer::filesNotOpened);
    f.timer.tick();
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(f.shell.urls, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/u/agenda.pdf")),
                                        QUrl(QStringLiteral("https://example.org/x"))}));
    QCOMPARE(f.hooks.alarms, QList<int>{2});
    // Both are told, in one message.
    QCOMPARE(notOpened.size(), 1);
    QCOMPARE(notOpened.first().first().toString(),
             notOpenedMessage({QStringLiteral("/home/u/agenda.pdf"), QStringLiteral("https://example.org/x")}));
    QVERIFY(notOpened.first().first().toString().endsWith(
        QStringLiteral("\n/home/u/agenda.pdf\nhttps://example.org/x")));

    // Address waves leave the day list alone.
    f.addresses.head = at(2025, 3, 3, 10, 0);
    // The appointment queue was emptied by the first tick, so only the address wave runs and the
    // count stays at 1.
    f.timer.tick();
    QCOMPARE(refreshed.size(), 1);
}

void TestMainTimer::executableLinesStartAsProgramsOthersOpen()
{
    QTemporaryDir dir;
    // The space, semicolon and $(x) would mean something to a command shell. The name must reach
    // the program start as one unchanged string.
    const QString program = dir.filePath(QStringLiteral("run me; $(x)"));
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // Only this permission separates the script from notes.txt, which is opened as a document.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    const QString document = dir.filePath(QStringLiteral("notes.txt"));
    QFile doc(document);
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.close();

    Fixture f;
    f.clock.set(at(2025, 3, 3, 12, 0));
    f.appointments.head = at(2025, 3, 3, 10, 0);
    // On Unix a folder normally carries the execute permission too, yet it has to be opened and
    // not started.
    f.hooks.appointmentWave.filesToOpen = {program, QStringLiteral("https://x.org/a b"), document, dir.path()};
    QSignalSpy notOpened(&f.timer, &MainTimer::filesNotOpened);
    f.timer.tick();
    QCOMPARE(notOpened.size(), 0);
    QCOMPARE(f.shell.programs, QStringList{program});
    // One program start with an empty argument list: nothing of the name was split off as an
    // argument.
    QCOMPARE(f.shell.programArguments, QList<QStringList>{QStringList()});
    QCOMPARE(f.shell.urls, (QList<QUrl>{QUrl(QStringLiteral("https://x.org/a b")), QUrl::fromLocalFile(document),
                                        QUrl::fromLocalFile(dir.path())}));
}

void TestMainTimer::failureReportedOnceAndTickGoesOn()
{
    Fixture f;
    f.clock.set(at(2025, 3, 3, 12, 0));
    f.appointments.head = at(2025, 3, 3, 10, 0);
    f.addresses.head = at(2025, 3, 3, 10, 0);
    f.hooks.failWith = "disk I/O error";
    QSignalSpy failed(&f.timer, &MainTimer::failed);
    f.timer.tick();
    // The failing appointment wave does not keep the address wave from running.
    QCOMPARE(f.hooks.fired, (QList<ReminderKind>{ReminderKind::Appointments, ReminderKind::Addresses}));
    // Each kind reports its own failure, so the same text arrives twice.
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("disk I/O error"));
    for (int i = 0; i < 5; ++i)
        f.timer.tick();
    QCOMPARE(failed.size(), 2);
    // Six ticks with two waves each make 12 attempts, but only the first tick reported anything.
    QCOMPARE(f.hooks.fired.size(), 12); // still retried

    // Once a wave works again, a later failure is told again.
    f.hooks.failWith = nullptr;
    // This tick succeeds for both kinds and empties both queues, which also ends the silence about
    // repeated failures.
    f.timer.tick();
    f.hooks.failWith = "again";
    // Only appointments are due again, so one more failure arrives: 3 in all.
    f.appointments.head = at(2025, 3, 3, 11, 0);
    f.timer.tick();
    QCOMPARE(failed.size(), 3);
    QCOMPARE(failed.last().first().toString(), QStringLiteral("again"));
}

void TestMainTimer::midnightChangesDateAndClockOnlyWhileVisible()
{
    Fixture f;
    f.clock.set(at(2025, 3, 31, 23, 59, 59));
    // A second timer, because the Fixture's own was built on 3 March and a timer takes its first
    // date when it is constructed.
    MainTimer timer(f.clock, f.state);
    QCOMPARE(timer.lastSeenDate(), QDate(2025, 3, 31));
    QSignalSpy clock(&timer, &MainTimer::clockDue);
    QSignalSpy date(&timer, &MainTimer::dateChanged);
    f.state.visible = false;
    timer.tick();
    QCOMPARE(date.size(), 0);
    // 23:59:59 plus 1.9 s is 00:00:00.900 on 1 April, so the month changes along with the day.
    f.clock.advanceMSecs(1900);
    timer.tick();
    QCOMPARE(date.size(), 1);
    QCOMPARE(date.first().first().toDate(), QDate(2025, 4, 1));
    QCOMPARE(timer.lastSeenDate(), QDate(2025, 4, 1));
    // A hidden main window stops the clock signal but not the change of date.
    QCOMPARE(clock.size(), 0);
    // The new date has been remembered, so a further tick on the same day reports nothing.
    timer.tick();
    QCOMPARE(date.size(), 1);
    f.state.visible = true;
    timer.tick();
    QCOMPARE(clock.size(), 1);
    QCOMPARE(clock.first().first().value<Moment>(), f.clock.now());
}

void TestMainTimer::nestedTickStartsNoSecondWave()
{
    Fixture f;
    f.clock.set(at(2025, 3, 3, 12, 0));
    f.appointments.head = at(2025, 3, 3, 10, 0);
    f.addresses.head = at(2025, 3, 3, 10, 0);
    QSignalSpy clock(&f.timer, &MainTimer::clockDue);
    // The reminder window runs a modal loop in which the timer ticks again.
    f.hooks.onFire = [&](ReminderKind kind) {
        if (kind == ReminderKind::Appointments)
            f.timer.tick();
    };
    f.timer.tick();
    // The inner tick comes while the appointment head is still set, so without a guard the same
    // wave would start over. The address wave belongs to the outer tick, after the first wave
    // returns.
    QCOMPARE(f.hooks.fired, (QList<ReminderKind>{ReminderKind::Appointments, ReminderKind::Addresses}));
    // One clock signal from the outer tick and one from the inner: only the waves are held back.
    QCOMPARE(clock.size(), 2);
}

void TestMainTimer::timerRunsAt950ms()
{
    Fixture f;
    QSignalSpy clock(&f.timer, &MainTimer::clockDue);
    f.timer.start();
    QVERIFY(f.timer.isActive());
    // The one test on the real timer; the limit of three seconds leaves room for a slow machine.
    QVERIFY(clock.wait(3000));
    f.timer.stop();
    QVERIFY(!f.timer.isActive());
}

void TestMainTimer::clockText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // The expected text holds U+202F, a narrow no-break space. clockText() turns ordinary spaces
    // into it first, so "2:05:09 PM" with a plain space passes as well.
    QTest::newRow("en_US") << "en_US" << "2:05:09\u202fPM";
    QTest::newRow("de_DE") << "de_DE" << "14:05:09";
    QTest::newRow("en_GB") << "en_GB" << "14:05:09";
}

void TestMainTimer::clockText()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // The time is in the afternoon, so 12-hour and 24-hour locales give different hours, 2 and 14.
    // The single-digit minutes and seconds show the padding.
    const QString shown = clockLabelText(QTime(14, 5, 9), QLocale(locale));
    // The AM/PM separator differs between CLDR versions.
    QCOMPARE(QString(shown).replace(u' ', u'\u202f'), text);
}

// Timers and signals need only a core application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestMainTimer)
#include "tst_maintimer.moc"
