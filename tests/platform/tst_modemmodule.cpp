/*
 * Checks that modem support comes from a module found at run time, so the serial port library is
 * mapped only once a modem line is created from it. Without the module, callers still get a usable
 * object that lists nothing and refuses to open or dial. The test functions share one process and
 * Qt Test runs them in the order declared, so the case without the module must stay first.
 */
#include "../support/fakemodem.h"
#include "../support/loadedlibraries.h"

#include "platform/telephonyline.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TelephonyLine::CallState)
Q_DECLARE_METATYPE(TelephonyLine::DisconnectReason)

namespace {

bool serialPortLoaded()
{
    return libraryMapped("libQt6SerialPort");
}

} // namespace

class TestModemModule : public QObject
{
    Q_OBJECT
private slots:
    void missingModuleGivesNoLine();
    void serialLibrariesLoadWithTheFirstLine();
};

void TestModemModule::missingModuleGivesNoLine()
{
    QTemporaryDir empty;
    // One folder is empty and the other does not exist; both must be passed over without an error.
    const std::unique_ptr<TelephonyLine> line = createModemLine({empty.path(), empty.path() + QStringLiteral("/none")});
    QVERIFY(line->devices().isEmpty());
    QVERIFY(line->listedDevices().isEmpty());
    QVERIFY(!line->open(QString()));
    QVERIFY(!line->isOpen());
    QVERIFY(!line->dial(QStringLiteral("123")));
    // With no call to end, drop() still counts as done.
    QVERIFY(line->drop());
    QVERIFY(!serialPortLoaded());
}

void TestModemModule::serialLibrariesLoadWithTheFirstLine()
{
    QVERIFY(!serialPortLoaded());
    QTemporaryDir empty;
    // The first folder without the module is passed over.
    const std::unique_ptr<TelephonyLine> line = createModemLine({empty.path(), QStringLiteral(AMBRELL_BIN_DIR)});
    QVERIFY(serialPortLoaded());
    // The module's line speaks the interface the dialer connects to.
    FakeModem modem;
    // A failed open() must leave the same object fit for the next one.
    QVERIFY(!line->open(empty.path() + QStringLiteral("/ttyNone")));
    QVERIFY(line->open(modem.slavePath()));
    QSignalSpy states(line.get(), &TelephonyLine::callState);
    QVERIFY(line->dial(QStringLiteral("T555")));
    QTRY_VERIFY(modem.received().endsWith("ATDT555\r"));
    modem.say("BUSY");
    // The spy was attached before dial(), so the three are Dialing, Disconnected and Idle, and the
    // busy result is at index 1.
    QTRY_COMPARE(states.size(), 3);
    QCOMPARE(states.at(1).at(0).value<TelephonyLine::CallState>(), TelephonyLine::CallState::Disconnected);
    QCOMPARE(states.at(1).at(1).value<TelephonyLine::DisconnectReason>(), TelephonyLine::DisconnectReason::Busy);
    line->close();
}

QTEST_GUILESS_MAIN(TestModemModule)
#include "tst_modemmodule.moc"
