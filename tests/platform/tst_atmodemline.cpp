/*
 * Drives the AT-command telephone line against fake modems on pseudo-terminals and checks both
 * ends of the exchange. A test scripts replies with answer() or sends lines with say(), then
 * compares the bytes the modem received and the callState signals a QSignalSpy recorded. Reading
 * and writing go through the event loop, so those checks poll with QTRY macros, while plain
 * compares mark what must hold as soon as a call returns. Each call is expected to end in Idle,
 * which frees the line for the next dial.
 */
#include "../support/fakemodem.h"

#include "platform/modem/atmodemline.h"

#include <QSignalSpy>
#include <QTest>

// Lets states() take the enums back out of the QVariants in which QSignalSpy keeps signal
// arguments.
Q_DECLARE_METATYPE(TelephonyLine::CallState)
Q_DECLARE_METATYPE(TelephonyLine::DisconnectReason)

using State = TelephonyLine::CallState;
using Reason = TelephonyLine::DisconnectReason;

class TestAtModemLine : public QObject
{
    Q_OBJECT

private slots:
    void takeLinesSplitsAndCaps();
    void listsOnlyPortsAnsweringOk();
    void opensWithSetUpAndDials();
    void refusesOpenWithoutOk();
    void results_data();
    void results();
    void dropCancelsDialAndEscapesConnectedCall();
    void closeDropsCall();

private:
    // Pairs the two callState arguments of each recorded signal, in order of emission, so a whole
    // sequence can be compared at once.
    static QList<std::pair<State, Reason>> states(const QSignalSpy &spy)
    {
        QList<std::pair<State, Reason>> out;
        for (const QList<QVariant> &args : spy)
            out.append({args.at(0).value<State>(), args.at(1).value<Reason>()});
        return out;
    }
};

void TestAtModemLine::takeLinesSplitsAndCaps()
{
    // The empty line before OK is skipped and the unfinished BU stays in the buffer. The next
    // bytes make it BUSY, ended by a bare line feed.
    QByteArray buffer("\r\nOK\r\nBU");
    QCOMPARE(AtModemLine::takeLines(buffer), QList<QByteArray>{"OK"});
    QCOMPARE(buffer, QByteArray("BU"));
    buffer += "SY\n";
    QCOMPARE(AtModemLine::takeLines(buffer), QList<QByteArray>{"BUSY"});
    // Endless data without a line end is dropped rather than kept.
    buffer = QByteArray(AtModemLine::LineCap + 1, 'x');
    QVERIFY(AtModemLine::takeLines(buffer).isEmpty());
    QVERIFY(buffer.isEmpty());
}

void TestAtModemLine::listsOnlyPortsAnsweringOk()
{
    FakeModem modem;
    FakeModem silent;
    QVERIFY(modem.isValid() && silent.isValid());
    // With an empty reply this port exists but never says OK, which is what keeps it out of the
    // list.
    silent.answer("AT", "");
    AtModemLine line(false);
    line.addPort(silent.slavePath());
    line.addPort(modem.slavePath());
    line.addPort(QStringLiteral("/dev/no-such-port"));
    const QList<TelephonyLine::Device> devices = line.devices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().id, modem.slavePath());
    // mid(5) cuts the leading "/dev/": /dev/pts/3 is named "Modem (pts/3)".
    QCOMPARE(devices.first().name, QStringLiteral("Modem (") + modem.slavePath().mid(5) + QLatin1Char(')'));

    // Listing without asking writes to no device and names the lines the same way.
    FakeModem untouched;
    AtModemLine quiet(false);
    quiet.addPort(untouched.slavePath());
    quiet.addPort(QStringLiteral("/dev/no-such-port"));
    const QList<TelephonyLine::Device> listed = quiet.listedDevices();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().name, QStringLiteral("Modem (") + untouched.slavePath().mid(5) + QLatin1Char(')'));
    // Nothing signals that a write did not happen, so the test gives a stray one 50 ms to arrive
    // before it looks.
    QTest::qWait(50);
    QVERIFY(untouched.received().isEmpty());
}

void TestAtModemLine::opensWithSetUpAndDials()
{
    FakeModem modem;
    AtModemLine line(false);
    line.addPort(modem.slavePath());
    QVERIFY(line.open(QString())); // the default: the first listed
    QVERIFY(modem.received().contains("ATE0V1X4\r"));
    // The spy must be there before dial(), which emits Dialing before it returns: the compare
    // below does not wait.
    QSignalSpy spy(&line, &TelephonyLine::callState);
    QVERIFY(line.dial(QStringLiteral("T555 12 34")));
    QCOMPARE(states(spy), (QList<std::pair<State, Reason>>{{State::Dialing, Reason::Normal}}));
    // The caller's string follows ATD unchanged, so its leading T becomes part of the ATDT
    // command.
    QTRY_VERIFY(modem.received().endsWith("ATDT555 12 34\r"));
    QVERIFY(!line.dial(QStringLiteral("T1"))); // one call at a time
}

void TestAtModemLine::refusesOpenWithoutOk()
{
    FakeModem modem;
    // The set-up command starts with ATE0, so it gets ERROR and open() must fail, leaving the line
    // closed.
    modem.answer("ATE0", "\r\nERROR\r\n");
    AtModemLine line(false);
    QVERIFY(!line.open(modem.slavePath()));
    QVERIFY(!line.isOpen());
    QVERIFY(!line.dial(QStringLiteral("T1")));
}

void TestAtModemLine::results_data()
{
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("state"); // -1: a reply error
    QTest::addColumn<int>("reason");
    QTest::newRow("busy") << QByteArray("BUSY") << int(State::Disconnected) << int(Reason::Busy);
    QTest::newRow("no carrier") << QByteArray("NO CARRIER") << int(State::Disconnected) << int(Reason::Normal);
    QTest::newRow("no answer") << QByteArray("NO ANSWER") << int(State::Disconnected) << int(Reason::Normal);
    QTest::newRow("no dialtone") << QByteArray("NO DIALTONE") << int(State::Disconnected) << int(Reason::Other);
    QTest::newRow("no dial tone") << QByteArray("NO DIAL TONE") << int(State::Disconnected) << int(Reason::Other);
    QTest::newRow("connect") << QByteArray("CONNECT 9600") << int(State::Connected) << int(Reason::Normal);
    // The -1 selects the error branch of results(), where the reason column is not compared.
    QTest::newRow("error") << QByteArray("ERROR") << -1 << 0;
}

void TestAtModemLine::results()
{
    QFETCH(QByteArray, result);
    QFETCH(int, state);
    QFETCH(int, reason);
    FakeModem modem;
    AtModemLine line(false);
    QVERIFY(line.open(modem.slavePath()));
    QVERIFY(line.dial(QStringLiteral("T1")));
    // Attached after dial(), so Dialing is not counted. A refused call gives two signals,
    // Disconnected and Idle. An answered one gives Connected, and two more when the far end hangs
    // up. ERROR gives Idle alone and a replyError.
    QSignalSpy spy(&line, &TelephonyLine::callState);
    QSignalSpy errors(&line, &TelephonyLine::replyError);
    modem.say("RING-LIKE NOISE"); // unknown lines are skipped
    modem.say(result);
    if (state == int(State::Connected)) {
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(states(spy).first(), std::make_pair(State::Connected, Reason::Normal));
        modem.say("NO CARRIER"); // the far end hangs up
        QTRY_COMPARE(spy.size(), 3);
        QCOMPARE(states(spy).at(1), std::make_pair(State::Disconnected, Reason::Normal));
    }
    else if (state < 0) {
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(states(spy), (QList<std::pair<State, Reason>>{{State::Idle, Reason::Normal}}));
    }
    else {
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(states(spy).first(), std::make_pair(State(state), Reason(reason)));
    }
    QCOMPARE(states(spy).last().first, State::Idle);
    QVERIFY(line.dial(QStringLiteral("T2"))); // the line is free again
}

void TestAtModemLine::dropCancelsDialAndEscapesConnectedCall()
{
    FakeModem modem;
    AtModemLine line(false);
    // The escape +++ is told from data by silence around it; a short guard time keeps the test
    // quick.
    line.setGuardTime(50);
    QVERIFY(line.open(modem.slavePath()));
    QVERIFY(line.dial(QStringLiteral("T1")));
    // The dial command must be out before the record is cleared, or its bytes would mix with those
    // of drop().
    QTRY_VERIFY(modem.received().endsWith("ATDT1\r"));
    modem.clearReceived();
    QSignalSpy spy(&line, &TelephonyLine::callState);
    QVERIFY(line.drop());
    // While still dialing, the line is Idle before drop() returns, and a lone carriage return is
    // enough to cancel the dial.
    QCOMPARE(states(spy), (QList<std::pair<State, Reason>>{{State::Idle, Reason::Normal}}));
    QTRY_COMPARE(modem.received(), QByteArray("\r"));

    QVERIFY(line.dial(QStringLiteral("T1")));
    QTRY_VERIFY(modem.received().endsWith("ATDT1\r"));
    modem.say("CONNECT 9600");
    QTRY_VERIFY(!states(spy).isEmpty() && states(spy).last().first == State::Connected);
    modem.clearReceived();
    spy.clear();
    QVERIFY(line.drop()); // a pseudo-terminal has no DTR to drop
    // Hanging up a connected call takes time: drop() has returned, but dialing is refused until
    // the escape and ATH0 are out and Idle is signalled.
    QVERIFY(!line.dial(QStringLiteral("T1")));
    QTRY_COMPARE(modem.received(), QByteArray("+++ATH0\r"));
    QTRY_COMPARE(states(spy), (QList<std::pair<State, Reason>>{{State::Idle, Reason::Normal}}));
}

void TestAtModemLine::closeDropsCall()
{
    FakeModem modem;
    AtModemLine line(false);
    line.setGuardTime(50);
    QVERIFY(line.open(modem.slavePath()));
    QVERIFY(line.dial(QStringLiteral("T1")));
    modem.say("CONNECT");
    // Gives the line time to read CONNECT. If it were still dialing, close() would not have a
    // connected call to escape from.
    QTest::qWait(100);
    modem.clearReceived();
    line.close();
    QTRY_COMPARE(modem.received(), QByteArray("+++ATH0\r"));
    QVERIFY(!line.isOpen());
}

QTEST_GUILESS_MAIN(TestAtModemLine)
#include "tst_atmodemline.moc"
