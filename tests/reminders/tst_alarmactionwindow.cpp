/*
 * Checks a window that counts down ten ticks to a system action such as shutting down, and offers
 * the queued ones one after another. No test waits for real time: the fixture calls the window's
 * tick methods by hand, and the fake actions record what would have been carried out. Codes go in
 * through append(), and the outcome is read from the window's texts, from the recorded calls and
 * from whether the window has deleted itself.
 */
#include "../support/fakesystemactions.h"
#include "../support/messagerecorder.h"
#include "reminders/ui/alarmactionwindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace {

// As a base class the recorder is built before the window and outlives it, so a message sent at
// any point of the window's life is caught.
struct Fixture : MessageRecorder
{
    FakeSystemActions actions;
    // Declared after `actions`, which the constructor needs. The pointer turns null once the
    // window deletes itself, which leaves the destructor nothing to delete twice.
    QPointer<AlarmActionWindow> window = new AlarmActionWindow(actions);

    ~Fixture() { delete window.data(); }

    void tick(int times)
    {
        for (int i = 0; i < times && window; ++i)
            window->countdownTick();
    }
    // Waits for the deletion a close asks for.
    bool gone()
    {
        // Deferred deletions are otherwise handled by an event loop, and none runs here. Sending
        // just this event type frees the window without letting timers fire.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }
};

} // namespace

class TestAlarmActionWindow : public QObject
{
    Q_OBJECT

private slots:
    void countdownCarriesOutOnTheTenthTick();
    void cancelOffersTheNextAfterTheWait_data();
    void cancelOffersTheNextAfterTheWait();
    void okDropsWhatIsQueued();
    void handOverWhileCountingWaitsWhileWaitingShows();
    void otherCodesShowNothing();
    void aFailedActionIsReported();
};

void TestAlarmActionWindow::countdownCarriesOutOnTheTenthTick()
{
    Fixture f;
    f.window->append({2});
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->size(), QSize(314, 124));
    QVERIFY(f.window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Alarm Actions"));
    QCOMPARE(f.window->titleText(), QStringLiteral("System shut down"));
    QCOMPARE(f.window->explanationText(),
             QStringLiteral("The system will now shut down. Press the \"Cancel\" button to abort."));
    QCOMPARE(f.window->countdownText(), QStringLiteral("Time remaining:  10"));
    QVERIFY(f.window->isCountingDown());
    // Nine ticks take 10 down to 1 with nothing carried out; the tenth calls powerOff.
    f.tick(9);
    QCOMPARE(f.window->countdownText(), QStringLiteral("Time remaining:  1"));
    QVERIFY(f.actions.calls.isEmpty());
    f.tick(1);
    QCOMPARE(f.actions.calls, QStringList{QStringLiteral("powerOff")});
    QVERIFY(f.gone());
    QVERIFY(f.messages.isEmpty());
}

void TestAlarmActionWindow::cancelOffersTheNextAfterTheWait_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestAlarmActionWindow::cancelOffersTheNextAfterTheWait()
{
    QFETCH(QString, how);
    Fixture f;
    f.window->append({2, 3});
    // Four ticks leave 6 on the count, so the 10 checked further down proves that the next action
    // starts afresh.
    f.tick(4);
    if (how == QLatin1String("cancel"))
        f.window->cancel();
    else if (how == QLatin1String("esc"))
        QTest::keyClick(f.window, Qt::Key_Escape);
    else
        f.window->close();
    QVERIFY(!f.window->isVisible());
    QVERIFY(!f.window->isCountingDown());
    // With code 3 still queued the window only hides and waits; reshowTick() stands in for the end
    // of that wait.
    QVERIFY(f.window->isReshowArmed());
    QVERIFY(f.actions.calls.isEmpty());

    f.window->reshowTick();
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->titleText(), QStringLiteral("System restart"));
    QCOMPARE(f.window->countdownText(), QStringLiteral("Time remaining:  10"));

    // Cancelling the last one closes the window for good.
    f.window->cancel();
    QVERIFY(f.gone());
    QVERIFY(f.actions.calls.isEmpty());
}

void TestAlarmActionWindow::okDropsWhatIsQueued()
{
    Fixture f;
    // The first code, 3, is on show, so OK reboots; 2 and 4 are dropped with the window.
    f.window->append({3, 2, 4});
    QTest::keyClick(f.window, Qt::Key_Return); // OK is the default button
    QCOMPARE(f.actions.calls, QStringList{QStringLiteral("reboot")});
    QVERIFY(f.gone());
}

void TestAlarmActionWindow::handOverWhileCountingWaitsWhileWaitingShows()
{
    Fixture f;
    f.window->append({2});
    f.tick(3);
    f.window->append({4});
    QCOMPARE(f.window->titleText(), QStringLiteral("System shut down"));
    QCOMPARE(f.window->countdownText(), QStringLiteral("Time remaining:  7"));

    f.window->cancel();
    QVERIFY(f.window->isReshowArmed());
    f.window->append({3}); // during the wait: shown at once
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.window->isReshowArmed());
    // Code 4 was queued before 3 and is offered first, although appending 3 is what ended the
    // wait.
    QCOMPARE(f.window->titleText(), QStringLiteral("User log off"));
    QCOMPARE(f.window->explanationText(),
             QStringLiteral("Current User will now be logged off. Press the \"Cancel\" button to abort."));
    f.window->reshowTick(); // finds it visible: nothing changes
    QCOMPARE(f.window->titleText(), QStringLiteral("User log off"));

    f.window->cancel();
    f.window->reshowTick();
    QCOMPARE(f.window->titleText(), QStringLiteral("System restart"));
    f.window->confirm();
    QCOMPARE(f.actions.calls, QStringList{QStringLiteral("reboot")});
}

void TestAlarmActionWindow::otherCodesShowNothing()
{
    Fixture f;
    f.window->append({0, 1, 5, 7});
    QVERIFY(!f.window->isVisible());
    // The codes are dropped on arrival, not held for later.
    QCOMPARE(f.window->queue().queued(), 0);
}

void TestAlarmActionWindow::aFailedActionIsReported()
{
    Fixture f;
    f.actions.error = QStringLiteral("Interactive authentication required.");
    f.window->append({4});
    f.window->confirm();
    QCOMPARE(f.actions.calls, QStringList{QStringLiteral("logOff")});
    // The window closes even when the action fails, so the error goes to a message instead.
    QVERIFY(f.gone());
    QCOMPARE(f.texts(), QStringList{QStringLiteral("The system action could not be carried out.\n\n"
                                                   "Interactive authentication required.")});
    QCOMPARE(f.messages.first().kind, MessageKind::Error);
}

QTEST_MAIN(TestAlarmActionWindow)
#include "tst_alarmactionwindow.moc"
