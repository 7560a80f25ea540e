/*
 * Runs the phone dialer against a real database and a modem on a pseudo-terminal, so the tests can
 * compare the exact bytes that a dial or a hang-up sends. Rig holds all of it: a test fills the
 * database and the settings first, then calls start(), which builds the dialer from them. From
 * there it acts through the widgets and answers as the modem with say(). Modem traffic passes
 * through the event loop, so those checks wait with the QTRY macros, while the state of the
 * buttons is checked at once. The two dialogs that the dialer opens are tested on their own at the
 * end.
 */
#include "../support/fakeclock.h"
#include "../support/fakemodem.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"
#include "contactsdb.h"

#include "addressbook/ui/modemsettingsdialog.h"
#include "addressbook/ui/phonedialer.h"
#include "addressbook/ui/phonefieldsdialog.h"
#include "controls/dialogbutton.h"
#include "controls/numericedit.h"
#include "controls/sectionbutton.h"
#include "platform/modem/atmodemline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// A dialer over a database and a modem on a pseudo-terminal.
struct Rig
{
    // The order of the members matters. They are built from top to bottom, so the clock is there
    // before the context that uses it, and destroyed from bottom to top, so the dialer goes before
    // the line, the context and the database it works with.
    ContactsDb db;
    FakeClock clock;
    TestContext run{clock};
    FakeModem modem;
    AtModemLine line{false};
    MessageRecorder messages;
    std::unique_ptr<PhoneDialer> dialer;

    explicit Rig(bool withModem = true)
    {
        QVERIFY(db.open());
        QVERIFY(modem.isValid());
        run.context.setDatabase(&db.db);
        if (withModem)
            line.addPort(modem.slavePath());
        // The guard time is the silence a modem expects around +++ before it takes commands again
        // during a call. Hanging up a connected call has to wait for it.
        line.setGuardTime(50);
    }
    // Can be called again in one test: the new dialer then replaces the old one and starts from
    // the settings stored by then.
    void start(const DialerContacts &contacts = {}, int current = -1)
    {
        dialer = std::make_unique<PhoneDialer>(run.context, line, nullptr);
        dialer->setContacts(contacts, current);
        // The wait below ends with a listed device or with a message, so a rig without a modem
        // does not run into the timeout.
        dialer->show();
        // The start lists the lines without writing to them; a line opens at the dial.
        QTRY_VERIFY(dialer->state().devices().size() > 0 || !messages.messages.isEmpty());
    }
    QString status() const { return dialer->statusLabel()->text(); }
    // The first column of every row, empty rows included. Each row must have an item there.
    QStringList grid() const
    {
        QStringList out;
        for (int row = 0; row < dialer->numbersGrid()->rowCount(); ++row)
            out << dialer->numbersGrid()->item(row, 0)->text();
        return out;
    }
    // Goes through the box and the button as a user would, so the checks on the number apply here
    // too.
    void dial(const QString &number)
    {
        dialer->numberBox()->setEditText(number);
        dialer->dialButton()->performClick();
    }
    QString ini() const { return run.dir.filePath(QStringLiteral("settings.ini")); }
};

} // namespace

// There is no init() or cleanup(): each test makes its own Rig, or just the dialog it needs.
class TestPhoneDialer : public QObject
{
    Q_OBJECT

private slots:
    void listsTheChosenContactsNumbers();
    void equalTitlesKeepTheirRecords();
    void keypadAndGridFillTheBox();
    void dialStringsReachTheModem();
    void busyEndingRedials();
    void connectedCallHangsUpAndCloses();
    void closeWritesTheSettings();
    void withoutModem();
    void modemSettingsDialog();
    void phoneFieldsDialog();
};

void TestPhoneDialer::listsTheChosenContactsNumbers()
{
    Rig rig;
    const qint64 a = rig.db.addRow(QStringLiteral("1"), QStringLiteral("Ann"));
    // A field can hold several numbers, one to a line, and each gets a row of its own.
    rig.db.addField(a, 1, QStringLiteral("Phone"), QStringLiteral("111\r\n222\r\n"));
    rig.db.addField(a, 2, QStringLiteral("Company"), QStringLiteral("Acme"));
    rig.db.addField(a, 3, QStringLiteral("Mobile"), QStringLiteral("333\r\n"));
    const qint64 b = rig.db.addRow(QStringLiteral("1"), QStringLiteral("Bob"));
    rig.db.addField(b, 1, QStringLiteral("Phone"), QStringLiteral("555\r\n"));
    // Company is not among the phone fields, so its value must not be listed. The choice has to be
    // saved before start(), as the dialer reads it when it is made.
    PhoneFieldList::save(rig.run.settings, {QStringLiteral("Phone"), QStringLiteral("Mobile")});
    rig.start({{QStringLiteral("Ann"), a}, {QStringLiteral("Bob"), b}}, 0);
    QCOMPARE(rig.grid(), (QStringList{"Phone", "111", "222", "Mobile", "333"}));
    // Row 0 holds the field name, so the first number, in row 1, is selected and put into the box.
    QCOMPARE(rig.dialer->numbersGrid()->currentRow(), 1);
    QCOMPARE(rig.dialer->numberBox()->currentText(), QStringLiteral("111"));

    rig.dialer->contactBox()->setCurrentIndex(1);
    // Bob fills two rows. The other three must be blank and show nothing of Ann's numbers.
    QCOMPARE(rig.grid(), (QStringList{"Phone", "555", "", "", ""}));
    // A typed name lists nothing, even the start of a listed one.
    rig.dialer->contactBox()->setEditText(QStringLiteral("Bo"));
    // Five empty strings, one for each row.
    QCOMPARE(rig.grid(), QStringList(5));
    QVERIFY(!rig.dialer->selectedContactId());
}

// Two records with the same title in the same folder can be told apart only by id. Starting on the
// second must list the number of the second.
void TestPhoneDialer::equalTitlesKeepTheirRecords()
{
    Rig rig;
    const qint64 folder = rig.db.addRow(QStringLiteral("0"), QStringLiteral("Friends"));
    const qint64 first = rig.db.addRow(QStringLiteral("1"), QStringLiteral("Ann"), QString::number(folder));
    rig.db.addField(first, 1, QStringLiteral("Phone"), QStringLiteral("111"));
    const qint64 second = rig.db.addRow(QStringLiteral("1"), QStringLiteral("Ann"), QString::number(folder));
    rig.db.addField(second, 1, QStringLiteral("Phone"), QStringLiteral("222"));
    rig.start({{QStringLiteral("Ann"), first}, {QStringLiteral("Ann"), second}}, 1);
    QCOMPARE(rig.dialer->selectedContactId(), std::optional<qint64>(second));
    QCOMPARE(rig.grid().mid(0, 2), (QStringList{"Phone", "222"}));
}

void TestPhoneDialer::keypadAndGridFillTheBox()
{
    Rig rig;
    const qint64 a = rig.db.addRow(QStringLiteral("1"), QStringLiteral("Ann"));
    rig.db.addField(a, 1, QStringLiteral("Phone"), QStringLiteral("111"));
    rig.start({{QStringLiteral("Ann"), a}}, 0);
    // The box already holds 111 from the selected contact.
    rig.dialer->key(14)->click(); // Clear
    for (const int key : {0, 9, 10, 11, 12, 13})
        rig.dialer->key(key)->click();
    // The keys go by index: 0 is the digit 1, 9 to 11 are the row with *, 0 and #, and 12 and 13
    // add W and a comma.
    QCOMPARE(rig.dialer->numberBox()->currentText(), QStringLiteral("1*0#W,"));
    // A field-name row empties the box.
    rig.dialer->numbersGrid()->setCurrentCell(0, 0);
    QCOMPARE(rig.dialer->numberBox()->currentText(), QString());
    // A double click dials the row's number; the keypad is dead during the call.
    emit rig.dialer->numbersGrid()->cellDoubleClicked(1, 0);
    // Row 1 is the number 111, below the field name in row 0.
    QTRY_VERIFY(rig.modem.received().endsWith("ATDT111\r"));
    QVERIFY(!rig.dialer->numberBox()->isEnabled());
    rig.dialer->key(0)->click();
    QCOMPARE(rig.dialer->numberBox()->currentText(), QStringLiteral("111"));
}

void TestPhoneDialer::dialStringsReachTheModem()
{
    Rig rig;
    rig.start();
    // Opening the dialer writes to no device; the dial opens the line.
    QTest::qWait(50);
    // The short wait before this gives a stray write the time to arrive.
    QVERIFY(rig.modem.received().isEmpty());
    QVERIFY(!rig.line.isOpen());
    // A reference to the dialer's own settings, so a change here counts from the next dial on.
    DialerSettings &settings = rig.dialer->state().settings();
    settings.pulse = true;
    settings.dialPrefix = true;
    settings.prefix = QStringLiteral("9W");
    rig.dial(QStringLiteral("555 12 34"));
    // Pulse dialling gives ATDP instead of ATDT, and the prefix goes straight before the number,
    // whose spaces are kept.
    QTRY_VERIFY(rig.modem.received().endsWith("ATDP9W555 12 34\r"));
    // The status shows the number as typed, without the prefix.
    QCOMPARE(rig.status(), QStringLiteral("Status: Dialing 555 12 34"));
    QVERIFY(rig.dialer->hangUpButton()->isEnabled() && !rig.dialer->dialButton()->isEnabled());
    rig.dialer->hangUpButton()->performClick();
    QVERIFY(rig.dialer->dialButton()->isEnabled());
    settings.pulse = false;
    settings.dialPrefix = false;
    rig.dial(QStringLiteral("555 12 34"));
    QTRY_VERIFY(rig.modem.received().endsWith("ATDT555 12 34\r"));
    rig.dialer->hangUpButton()->performClick();

    // Hanging up before the call is connected sends a single CR, which follows the CR that ended
    // the dial command. Waiting for it keeps it from arriving after the buffer is cleared.
    QTRY_VERIFY(rig.modem.received().endsWith("\r\r"));
    rig.modem.clearReceived();
    // A CR inside the number would end the dial command and let the rest through as a command of
    // its own, so the whole number is refused.
    rig.dial(QStringLiteral("555\r+++ATH"));
    QCOMPARE(rig.messages.texts(), QStringList{"The number contains characters that cannot be dialled."});
    QTest::qWait(100);
    // Empty even after the wait: no part of the number was sent.
    QCOMPARE(rig.modem.received(), QByteArray());
    QVERIFY(rig.dialer->dialButton()->isEnabled());
    // Both numbers dialled are offered again, once each.
    QCOMPARE(rig.dialer->numberBox()->count(), 1);
    QCOMPARE(rig.run.context.session().dialHistory.items(), QStringList{"555 12 34"});
}

void TestPhoneDialer::busyEndingRedials()
{
    Rig rig;
    rig.start();
    // Every status is collected, as some are replaced too quickly to be caught by looking at the
    // label.
    QStringList statuses;
    connect(&rig.dialer->state(), &DialerState::statusChanged, this, [&](const QString &s) { statuses << s; });
    // The shortest interval allowed, so that the redial comes while the test waits.
    rig.dialer->intervalEdit()->edit()->setText(QStringLiteral("1"));
    rig.dial(QStringLiteral("555"));
    QTRY_COMPARE(rig.modem.count("ATDT555\r"), 1);
    rig.modem.say("BUSY");
    QTRY_VERIFY(statuses.contains(QStringLiteral("Status: Disconnected, Busy")));
    QVERIFY(!rig.dialer->numberBox()->isEnabled()); // counting down
    // During the countdown the number is locked, but the dial button stays usable to cut the pause
    // short.
    QVERIFY(rig.dialer->dialButton()->isEnabled());
    QTRY_VERIFY(statuses.contains(QStringLiteral("Status: Pause: 1")));
    // The second dial comes from the countdown alone, without a click.
    QTRY_COMPARE(rig.modem.count("ATDT555\r"), 2);

    // Dial Number during the countdown dials at once.
    rig.dialer->intervalEdit()->edit()->setText(QStringLiteral("50"));
    rig.modem.say("BUSY");
    QTRY_VERIFY(rig.dialer->state().countdownRunning());
    // With an interval of 50 the countdown is far from its end, so the third dial can only come
    // from this click.
    rig.dialer->dialButton()->performClick();
    QTRY_COMPARE(rig.modem.count("ATDT555\r"), 3);
    // The countdown must stop as well, or it would dial once more during the new call.
    QVERIFY(!rig.dialer->state().countdownRunning());

    // Without redial a busy ending stays Ready.
    rig.dialer->redialBox()->click();
    QVERIFY(!rig.dialer->intervalEdit()->isEnabled());
    rig.modem.say("BUSY");
    QTRY_COMPARE(rig.status(), QStringLiteral("Status: Disconnected, Busy"));
    QTRY_VERIFY(rig.dialer->numberBox()->isEnabled());
    QTest::qWait(1200);
    QCOMPARE(rig.modem.count("ATDT555\r"), 3);
    // The interval is still 50, so it is the unchanged status that shows no countdown has begun.
    QCOMPARE(rig.status(), QStringLiteral("Status: Disconnected, Busy"));

    // A text that is no number is refused and the box shows the interval again.
    rig.dialer->intervalEdit()->edit()->setText(QStringLiteral("x"));
    QCOMPARE(rig.messages.texts().last(), QStringLiteral("Invalid input value. Please enter a value between 1 and 100."));
    // 50 was the last valid entry.
    QCOMPARE(rig.dialer->intervalEdit()->edit()->text(), QStringLiteral("50"));
}

// A connected modem takes what it receives as data, so hanging up has to send the escape +++
// before ATH0. Closing the window during a call must do the same.
void TestPhoneDialer::connectedCallHangsUpAndCloses()
{
    Rig rig;
    rig.start();
    rig.dial(QStringLiteral("555"));
    QTRY_VERIFY(rig.modem.received().endsWith("ATDT555\r"));
    rig.modem.say("CONNECT 9600");
    QTRY_COMPARE(rig.status(), QStringLiteral("Status: Connected"));
    rig.dialer->hangUpButton()->performClick();
    // The button is free at once, while the bytes may still be on their way to the modem.
    QVERIFY(rig.dialer->dialButton()->isEnabled());
    QTRY_VERIFY(rig.modem.received().endsWith("+++ATH0\r"));

    rig.dial(QStringLiteral("555"));
    QTRY_COMPARE(rig.modem.count("ATDT555\r"), 2);
    rig.modem.say("CONNECT 9600");
    QTRY_COMPARE(rig.status(), QStringLiteral("Status: Connected"));
    rig.dialer->closeButton()->performClick();
    QVERIFY(!rig.dialer->isVisible());
    QVERIFY(!rig.line.isOpen());
    // The window is hidden and the line closed by now, yet the second hang-up must still have
    // reached the modem.
    QTRY_COMPARE(rig.modem.count("+++ATH0\r"), 2);
}

void TestPhoneDialer::closeWritesTheSettings()
{
    Rig rig;
    rig.start();
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("Field name %1").arg(i);
    DialerSettings chosen;
    // A device that is not in the list. The name must be stored all the same, so the choice is not
    // lost while the device is away.
    chosen.activeDevName = QStringLiteral("Elsewhere");
    chosen.prefix = QStringLiteral("0,");
    chosen.dialPrefix = true;
    chosen.pulse = true;
    // Stands in for the two dialogs with functions that return a ready result, since a real one
    // would wait for a user.
    rig.dialer->setDialogRunners([&](const QStringList &, const DialerSettings &) { return chosen; },
                                 [&](const QStringList &) { return twelve; });
    rig.dialer->selectFieldsButton()->performClick();
    rig.dialer->modemSettingsButton()->performClick();
    QVERIFY(rig.line.isOpen()); // the named line is gone: the default one
    // Set after the modem settings have come back, so the interval and the redial tick stored at
    // the end are those of the window's own controls.
    rig.dialer->intervalEdit()->edit()->setText(QStringLiteral("9"));
    rig.dialer->redialBox()->click();
    rig.dialer->reject();

    // Reads the file itself and not the dialer's settings object, to show what was really written.
    QSettings ini(rig.ini(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("PhoneDialer/ActiveDevName")).toString(), QStringLiteral("Elsewhere"));
    // QSettings reads a bare comma in an ini value as a list separator, so getting "0," back as
    // one text shows that it was stored quoted.
    QCOMPARE(ini.value(QStringLiteral("PhoneDialer/Prefix")).toString(), QStringLiteral("0,"));
    QCOMPARE(ini.value(QStringLiteral("PhoneDialer/DialPrefix")).toInt(), 1);
    QCOMPARE(ini.value(QStringLiteral("PhoneDialer/Pulse")).toInt(), 1);
    QCOMPARE(ini.value(QStringLiteral("PhoneDialer/Redial")).toInt(), 0);
    QCOMPARE(ini.value(QStringLiteral("PhoneDialer/RedialInterval")).toInt(), 9);
    ini.beginGroup(QStringLiteral("PhoneDialer/PhoneFields"));
    // One key for each of the twelve chosen fields.
    QCOMPARE(ini.childKeys().size(), 12);
    ini.endGroup();

    // The next dialer starts from them.
    rig.start();
    QCOMPARE(rig.dialer->phoneFields(), twelve);
    QVERIFY(!rig.dialer->redialBox()->isChecked());
    QCOMPARE(rig.dialer->intervalEdit()->edit()->text(), QStringLiteral("9"));
    QCOMPARE(rig.dialer->state().settings().prefix, QStringLiteral("0,"));
}

// Without a port the dialer still opens and is Ready, after one message. Each try to dial brings
// the message up again, and the number does not enter the history.
void TestPhoneDialer::withoutModem()
{
    Rig rig(false);
    rig.start();
    QCOMPARE(rig.status(), QStringLiteral("Status: Ready"));
    QCOMPARE(rig.messages.texts(), QStringList{"There are no compatible devices."});
    rig.dial(QStringLiteral("555"));
    QCOMPARE(rig.messages.texts().size(), 2);
    QVERIFY(rig.run.context.session().dialHistory.items().isEmpty());
    QVERIFY(rig.messages.messages.first().messageBoxUp);
}

void TestPhoneDialer::modemSettingsDialog()
{
    DialerSettings settings;
    // Differs from the listed name only in case and must still select that device.
    settings.activeDevName = QStringLiteral("usb modem (ttyacm0)");
    ModemSettingsDialog dialog({QStringLiteral("Modem (ttyS0)"), QStringLiteral("USB Modem (ttyACM0)")}, settings,
                               nullptr);
    dialog.show();
    QCOMPARE(dialog.deviceBox()->currentIndex(), 1);
    QVERIFY(dialog.toneButton()->isChecked());
    // The prefix and its buttons can be used only while the prefix box is ticked.
    QVERIFY(!dialog.prefixEdit()->isEnabled() && !dialog.waitButton()->isEnabled());
    dialog.prefixBox()->click();
    QVERIFY(dialog.prefixEdit()->isEnabled() && dialog.pauseButton()->isEnabled());
    dialog.waitButton()->click();
    dialog.waitButton()->click();
    dialog.pauseButton()->click();
    // Each click adds its character at the end: W for wait, a comma for pause.
    QCOMPARE(dialog.prefixEdit()->text(), QStringLiteral("WW,"));
    dialog.pulseButton()->click();
    const DialerSettings out = dialog.settings();
    // The name comes back as the device list spells it, not as the settings had it.
    QCOMPARE(out.activeDevName, QStringLiteral("USB Modem (ttyACM0)"));
    QVERIFY(out.pulse && out.dialPrefix);
    QCOMPARE(out.prefix, QStringLiteral("WW,"));
    // The dialog has no control for redial and must pass the value on unchanged.
    QCOMPARE(out.redial, settings.redial);

    ModemSettingsDialog none({}, settings, nullptr);
    // With no devices the stored name is not handed back.
    QCOMPARE(none.settings().activeDevName, QString());
}

void TestPhoneDialer::phoneFieldsDialog()
{
    ContactsDb db;
    QVERIFY(db.open());
    const qint64 a = db.addRow(QStringLiteral("1"), QStringLiteral("Ann"));
    db.addField(a, 1, QStringLiteral("Phone"), QStringLiteral("1"));
    db.addField(a, 2, QStringLiteral("Mobile"), QStringLiteral("2"));
    db.addField(a, 3, QStringLiteral("fax"), QStringLiteral("3"));
    db.addField(a, 4, QStringLiteral("FAX"), QStringLiteral("4"));
    // Pager is chosen though no record has such a field, and it must stay in the list.
    PhoneFieldsDialog dialog(&db.db, {QStringLiteral("Phone"), QStringLiteral("Pager")}, nullptr);
    dialog.show();
    auto texts = [](QListWidget *list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    // "fax" and "FAX" count as one name in the first spelling. The sorting ignores case, or Mobile
    // would come first. Phone is missing because it is already chosen.
    QCOMPARE(texts(dialog.availableList()), (QStringList{"fax", "Mobile"}));
    QVERIFY(!dialog.addButton()->isEnabled() && !dialog.removeButton()->isEnabled());
    dialog.availableList()->setCurrentRow(1);
    dialog.addButton()->click();
    QCOMPARE(dialog.availableList()->currentRow(), 0); // the last item took the place
    dialog.addButton()->click();
    // Added names go to the end in the order of the clicks.
    QCOMPARE(dialog.chosen(), (QStringList{"Phone", "Pager", "Mobile", "fax"}));
    QVERIFY(!dialog.addButton()->isEnabled());
    dialog.chosenList()->setCurrentRow(0);
    dialog.removeButton()->click();
    // A removed name can be chosen again.
    QCOMPARE(texts(dialog.availableList()), QStringList{"Phone"});
    QCOMPARE(dialog.chosen(), (QStringList{"Pager", "Mobile", "fax"}));
}

// The tests show widgets, so they need a full application object.
QTEST_MAIN(TestPhoneDialer)
#include "tst_phonedialer.moc"
