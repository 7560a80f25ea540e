/*
 * Checks the phone dialler's rules without a modem. The first tests call plain functions that pick
 * numbers out of a contact's fields, judge a text and build the dial string, then store the
 * settings in an INI file and load them again. The later ones drive a DialerState over a fake
 * line: dial() and hangUp() play the user, report() plays the modem, and tick() is called by hand,
 * so no test waits for real seconds. Mode, status text and the strings that reached the line are
 * compared after each step.
 */
#include "../support/faketelephonyline.h"

#include "addressbook/dialerstate.h"
#include "addressbook/phonedialerrules.h"
#include "shell/recentlist.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Mode = DialerState::Mode;
using State = TelephonyLine::CallState;
using Reason = TelephonyLine::DisconnectReason;

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name. Every test builds its own objects, so their order carries no
// state.
class TestPhoneDialerRules : public QObject
{
    Q_OBJECT

private slots:
    void contactNumbersFollowTheRecord();
    void diallable_data();
    void diallable();
    void dialStringOfSettings();
    void settingsRoundTrip();
    void phoneFieldsByPosition();
    void busyEndingCountsDownAndRedials();
    void busyWithoutRedialStaysReady();
    void interruptionsEndTheCountdown();
    void dialChecksBeforeSending();
    void historyKeepsTenDistinct();
    void failedDropKeepsTheCall();
    void opensTheNamedLine();
};

void TestPhoneDialerRules::contactNumbersFollowTheRecord()
{
    using R = NumberRow;
    // Company and fax are not asked for and must vanish. Phone holds a blank line between its
    // numbers and a line break at the end, and the second Mobile is empty, so it must not even
    // leave a heading row.
    const QList<ContactField> fields = {{QStringLiteral("Company"), QStringLiteral("Acme")},
                                        {QStringLiteral("Phone"), QStringLiteral("111\r\n\r\n222\r\n")},
                                        {QStringLiteral("fax"), QStringLiteral("999")},
                                        {QStringLiteral("MOBILE"), QStringLiteral("333")},
                                        {QStringLiteral("Mobile"), QString()}};
    // The record's order, not the list's; names in any case; empty fields and blank lines skipped.
    QCOMPARE(contactNumbers(fields, {QStringLiteral("mobile"), QStringLiteral("Phone")}),
             (QList<R>{{R::FieldName, QStringLiteral("Phone")},
                       {R::Number, QStringLiteral("111")},
                       {R::Number, QStringLiteral("222")},
                       {R::FieldName, QStringLiteral("MOBILE")},
                       {R::Number, QStringLiteral("333")}}));
    // One number gives only two rows, so three default rows fill the list up to five. The case
    // above has five rows already and gets no filling.
    QCOMPARE(contactNumbers({{QStringLiteral("Phone"), QStringLiteral("555")}}, {QStringLiteral("Phone")}),
             (QList<R>{{R::FieldName, QStringLiteral("Phone")}, {R::Number, QStringLiteral("555")}, {}, {}, {}}));
    // With no field names chosen nothing matches, and the result is default rows alone,
    // MinNumberRows of them.
    QCOMPARE(contactNumbers(fields, {}), QList<R>(MinNumberRows));
}

void TestPhoneDialerRules::diallable_data()
{
    // Columns have to exist before the first row, and QFETCH finds them by these names.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("blanks") << QStringLiteral("555 12 34") << true;
    QTest::newRow("punctuation") << QStringLiteral("+1 (555) 123-45.67") << true;
    QTest::newRow("modifiers") << QStringLiteral("9W,P*70#T!@") << true;
    // An empty text passes here because it holds no bad character. That a number is missing is
    // told by dial(), which answers NoNumber.
    QTest::newRow("empty") << QString() << true;
    // A carriage return ends a modem command, so the text after it would be read as a command of
    // its own. The whole text is refused, not cut at that point.
    QTest::newRow("carriage return") << QStringLiteral("555\r+++ATH") << false;
    QTest::newRow("line feed") << QStringLiteral("555\n") << false;
    QTest::newRow("semicolon") << QStringLiteral("555;H") << false;
    // Modifier letters such as W, P and T pass, but a word is refused and not turned into keypad
    // digits.
    QTest::newRow("letters") << QStringLiteral("555-CALL") << false;
    QTest::newRow("lower-case modifiers") << QStringLiteral("9w555p12t") << true;
    // The slash is accepted although it is not dialled: dialString() takes it out.
    QTest::newRow("area code separator") << QStringLiteral("0172/1234567") << true;
}

void TestPhoneDialerRules::diallable()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(isDiallable(text), ok);
}

void TestPhoneDialerRules::dialStringOfSettings()
{
    // The string is built as P or T for pulse or tone, then the prefix if it is switched on, then
    // the number with its blanks kept: P + 9W + 555 12 34.
    DialerSettings s;
    s.pulse = true;
    s.dialPrefix = true;
    s.prefix = QStringLiteral("9W");
    QCOMPARE(dialString(QStringLiteral("555 12 34"), s), QStringLiteral("P9W555 12 34"));
    s.pulse = false;
    s.dialPrefix = false; // kept, not dialled
    QCOMPARE(dialString(QStringLiteral("555 12 34"), s), QStringLiteral("T555 12 34"));
    // The slash goes and the lower-case w becomes W, while the blank before it stays.
    QCOMPARE(dialString(QStringLiteral("0172/1234567 w12"), s), QStringLiteral("T01721234567 W12"));
}

void TestPhoneDialerRules::settingsRoundTrip()
{
    // Declared before the backend, so the folder is removed only after the backend that uses a
    // file in it is gone.
    QTemporaryDir dir;
    IniSettingsBackend backend(dir.filePath(QStringLiteral("s.ini")));
    SettingsStore store(backend);
    // An empty store must load as exactly the default settings.
    QCOMPARE(DialerSettings::load(store), DialerSettings{});
    DialerSettings s;
    s.activeDevName = QStringLiteral("Modem (ttyUSB0)");
    s.prefix = QStringLiteral("9,");
    s.dialPrefix = true;
    s.pulse = true;
    s.redial = false;
    s.redialInterval = 17;
    s.save(store);
    QVERIFY(store.commit());
    QCOMPARE(DialerSettings::load(store), s);
    // The switch is stored as the number 1. The fallback of -1 tells a missing key from a stored
    // 0.
    QCOMPARE(store.readInt(QStringLiteral("PhoneDialer/Pulse"), -1), 1);
    // Written straight to the store, past DialerSettings, so it is load() that has to bring 500
    // down to 100.
    store.writeInt(QStringLiteral("PhoneDialer/RedialInterval"), 500);
    QCOMPARE(DialerSettings::load(store).redialInterval, 100);
}

void TestPhoneDialerRules::phoneFieldsByPosition()
{
    QTemporaryDir dir;
    IniSettingsBackend backend(dir.filePath(QStringLiteral("s.ini")));
    SettingsStore store(backend);
    // With nothing stored the list is not empty but holds the one default name.
    QCOMPARE(PhoneFieldList::load(store), QStringList{QStringLiteral("Phone")});
    // Twelve names reach Field10 and Field11, which sort before Field2 as text. Only reading by
    // number gives the list back in order.
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("Name %1").arg(i);
    PhoneFieldList::save(store, twelve);
    QVERIFY(store.commit());
    // A second backend on the same file reads the list as a later run would.
    IniSettingsBackend reread(dir.filePath(QStringLiteral("s.ini")));
    QCOMPARE(PhoneFieldList::load(SettingsStore(reread)), twelve); // Field10 after Field9

    // The list shrinks from twelve to five to two with no commit between, so the last save has to
    // remove keys of the saved file and keys still pending.
    PhoneFieldList::save(store, twelve.mid(0, 5));
    PhoneFieldList::save(store, {QStringLiteral("a"), QStringLiteral("b")});
    QVERIFY(store.commit());
    // Plain QSettings looks at the keys themselves, where a leftover Field2 would show up.
    QSettings ini(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("PhoneDialer/PhoneFields"));
    QCOMPARE(ini.childKeys(), (QStringList{QStringLiteral("Field0"), QStringLiteral("Field1")}));
    // A list saved empty starts again with the default name.
    PhoneFieldList::save(store, {});
    QCOMPARE(PhoneFieldList::load(store), QStringList{QStringLiteral("Phone")});
}

namespace {

// A dialler with one device, already enumerated and opened. The connection made in the constructor
// keeps this object's address, so a Rig must not be copied or moved.
struct Rig
{
    FakeTelephonyLine line;
    RecentList history;
    // Takes the line and the history, so both have to be declared above it: members are
    // initialised in the order of declaration.
    DialerState state{line, history};
    QStringList statuses;

    Rig()
    {
        line.lines = {{QStringLiteral("Modem (ttyUSB0)"), QStringLiteral("/dev/ttyUSB0")}};
        // Connected before the line is opened, so that messages from the opening are collected
        // too.
        QObject::connect(&state, &DialerState::statusChanged, [this](const QString &t) { statuses << t; });
        // The devices are read before the opening, which looks up the chosen name among them.
        state.enumerateDevices();
        state.openLine();
    }
};

} // namespace

void TestPhoneDialerRules::busyEndingCountsDownAndRedials()
{
    Rig rig;
    // An interval of 2 takes three ticks: the first shows 2, the second 1, and the third dials.
    rig.state.settings().redialInterval = 2;
    QCOMPARE(rig.state.dial(QStringLiteral("555")), DialerState::DialOutcome::Dialling);
    QCOMPARE(rig.state.mode(), Mode::Calling);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Dialing 555"));
    rig.line.report(State::Disconnected, Reason::Busy);
    // The Idle that follows the busy report must neither replace the status text nor stop the
    // countdown.
    rig.line.report(State::Idle);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Disconnected, Busy"));
    QCOMPARE(rig.state.mode(), Mode::Countdown);
    QVERIFY(rig.state.countdownRunning());
    rig.state.tick();
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Pause: 2"));
    rig.state.tick();
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Pause: 1"));
    // Still one dialled string, so the two ticks so far have only counted.
    QCOMPARE(rig.line.dialled.size(), 1);
    rig.state.tick();
    QCOMPARE(rig.line.dialled, (QStringList{QStringLiteral("T555"), QStringLiteral("T555")}));
    QCOMPARE(rig.state.mode(), Mode::Calling);
    QVERIFY(!rig.state.countdownRunning());
}

void TestPhoneDialerRules::busyWithoutRedialStaysReady()
{
    Rig rig;
    rig.state.setRedial(false);
    QCOMPARE(rig.state.dial(QStringLiteral("555")), DialerState::DialOutcome::Dialling);
    rig.line.report(State::Disconnected, Reason::Busy);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Disconnected, Busy"));
    QCOMPARE(rig.state.mode(), Mode::Ready);
    // The busy ending is remembered even with redial off; only the countdown is left out. Compare
    // interrupt(), which clears this mark.
    QVERIFY(rig.state.redialPending());
    QVERIFY(!rig.state.countdownRunning());
    // Another ending is no busy one: no redial pending.
    rig.state.dial(QStringLiteral("555"));
    // Reason::Other adds nothing to the status text, and the mark left by the earlier busy call
    // must be gone.
    rig.line.report(State::Disconnected, Reason::Other);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Disconnected"));
    QVERIFY(!rig.state.redialPending());
}

void TestPhoneDialerRules::interruptionsEndTheCountdown()
{
    Rig rig;
    rig.state.dial(QStringLiteral("555"));
    rig.line.report(State::Disconnected, Reason::Busy);
    QCOMPARE(rig.state.mode(), Mode::Countdown);
    // Interrupting returns to Ready and also forgets the pending redial, so nothing dials later.
    rig.state.interrupt();
    QCOMPARE(rig.state.mode(), Mode::Ready);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Ready"));
    QVERIFY(!rig.state.redialPending());

    // Dial Number during the countdown dials at once.
    rig.state.dial(QStringLiteral("555"));
    rig.line.report(State::Disconnected, Reason::Busy);
    // A different number shows that the new call went out and not the waiting redial of 555.
    QCOMPARE(rig.state.dial(QStringLiteral("556")), DialerState::DialOutcome::Dialling);
    QVERIFY(!rig.state.countdownRunning());
    QCOMPARE(rig.line.dialled.last(), QStringLiteral("T556"));
}

void TestPhoneDialerRules::dialChecksBeforeSending()
{
    Rig rig;
    QCOMPARE(rig.state.dial(QStringLiteral("555\r+++ATH")), DialerState::DialOutcome::NotDiallable);
    QCOMPARE(rig.state.dial(QString()), DialerState::DialOutcome::NoNumber);
    rig.state.settings().dialPrefix = true;
    // The prefix goes out in the same string as the number, so it is checked as well while it is
    // switched on.
    rig.state.settings().prefix = QStringLiteral("9;H");
    QCOMPARE(rig.state.dial(QStringLiteral("555")), DialerState::DialOutcome::NotDiallable);
    rig.state.settings().dialPrefix = false; // a prefix not dialled is not checked
    QCOMPARE(rig.state.dial(QStringLiteral("555")), DialerState::DialOutcome::Dialling);
    // The refused attempts above sent nothing and left no history. The history keeps the number as
    // entered, without the T.
    QCOMPARE(rig.line.dialled, QStringList{QStringLiteral("T555")});
    QCOMPARE(rig.history.items(), QStringList{QStringLiteral("555")});

    Rig none;
    // The constructor has already found a device, so the list is emptied and enumerated again. A
    // dial without devices must not enter the history either.
    none.line.lines.clear();
    none.state.enumerateDevices();
    QCOMPARE(none.state.dial(QStringLiteral("555")), DialerState::DialOutcome::NoDevices);
    QVERIFY(none.history.items().isEmpty());
}

void TestPhoneDialerRules::historyKeepsTenDistinct()
{
    Rig rig;
    // Dials 100 to 110, eleven numbers for ten places. The newest stands first, so 100 falls out
    // and 101 ends the list.
    for (int i = 0; i < 11; ++i) {
        rig.state.dial(QString::number(100 + i));
        rig.state.hangUp();
    }
    // 105 already stands at index 5, counted down from 110. Dialling it again neither moves it to
    // the front nor adds a second entry.
    rig.state.dial(QStringLiteral("105"));
    QCOMPARE(rig.history.items().size(), 10);
    QCOMPARE(rig.history.items().first(), QStringLiteral("110"));
    QCOMPARE(rig.history.items().last(), QStringLiteral("101"));
    QCOMPARE(rig.history.items().indexOf(QStringLiteral("105")), 5); // a repeat keeps its place
}

void TestPhoneDialerRules::failedDropKeepsTheCall()
{
    Rig rig;
    rig.state.dial(QStringLiteral("555"));
    // When the drop fails the call is still on the line, so the mode must stay Calling and only
    // the status reports the error.
    rig.line.dropSucceeds = false;
    rig.state.hangUp();
    QCOMPARE(rig.state.mode(), Mode::Calling);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Error"));

    Rig closed;
    // The constructor has opened the line, so it is marked closed to make dial() try the opening
    // itself.
    closed.line.opened = false; // the line would not open: a dial fails
    closed.line.openSucceeds = false;
    QCOMPARE(closed.state.dial(QStringLiteral("555")), DialerState::DialOutcome::Failed);
    QCOMPARE(closed.statuses.last(), QStringLiteral("Status: Initialization error"));
    QCOMPARE(closed.state.mode(), Mode::Ready);
}

void TestPhoneDialerRules::opensTheNamedLine()
{
    Rig rig;
    rig.line.lines.append({QStringLiteral("USB Modem (ttyACM0)"), QStringLiteral("/dev/ttyACM0")});
    // The second device was added after the constructor's enumeration and is unknown until the
    // list is read again.
    rig.state.enumerateDevices();
    // Differs from the device name in case only and must still find it.
    rig.state.settings().activeDevName = QStringLiteral("usb modem (TTYACM0)");
    QVERIFY(rig.state.openLine());
    QCOMPARE(rig.line.openedId, QStringLiteral("/dev/ttyACM0"));
    // A name that matches no device is no failure: the default line, with an empty id, opens in
    // its place.
    rig.state.settings().activeDevName = QStringLiteral("gone");
    QVERIFY(rig.state.openLine());
    QCOMPARE(rig.line.openedId, QString()); // the default line
    rig.line.openSucceeds = false;
    QVERIFY(!rig.state.openLine());
    QCOMPARE(rig.statuses.last(), QStringLiteral("Status: Initialization error"));

    // At the start only a chosen line opens; without one the default line opens at the dial.
    Rig start;
    start.line.close();
    // A marker that any opening would overwrite, so an unchanged value proves that none took
    // place.
    start.line.openedId = QStringLiteral("none yet");
    start.state.settings().activeDevName.clear();
    // With false the default line is not tried, so no chosen name means no opening. The dial below
    // then opens the default line itself.
    QVERIFY(!start.state.openLine(false));
    QCOMPARE(start.line.openedId, QStringLiteral("none yet"));
    QCOMPARE(start.state.dial(QStringLiteral("555")), DialerState::DialOutcome::Dialling);
    QCOMPARE(start.line.openedId, QString());
    QCOMPARE(start.line.dialled, QStringList{QStringLiteral("T555")});
}

// The dialler needs no windows, so a core application is enough and no display is required.
QTEST_GUILESS_MAIN(TestPhoneDialerRules)
#include "tst_phonedialerrules.moc"
