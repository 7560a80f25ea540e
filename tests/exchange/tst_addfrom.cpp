/*
 * Drives the two "Add from" commands with real files and checks what the editor openers receive
 * and which messages appear. The file dialog and the editors are replaced by callbacks: a test
 * sets m_choice, runs a command, and reads the result from m_cards or m_events and from a
 * MessageRecorder. Some tests go further and save the received state to a new database, then
 * expand the stored rows day by day to see which occurrences really exist. The clock stands at 10
 * March 2027, 09:00, and the expected reminders and default dates are worked out from that moment.
 */
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"

#include "addressbook/contactrecord.h"
#include "appointments/appointmenteditorstate.h"
#include "appointments/appointmentsave.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/shownline.h"
#include "exchange/propertylines.h"
#include "exchange/ui/exchangemenu.h"
#include "exchange/vcardreader.h"
#include "richtext/storeddocument.h"

#include <QFile>
#include <QtTest>

#include <ctime>

namespace {

// A short write counts as failure too, so a test does not go on with half a file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// File > Add from: choosing the file, refusals and what reaches the editor openers.
class TestAddFrom : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Moment::fromDateTime(QDate(2027, 3, 10), QTime(9, 0)).value()};
    std::unique_ptr<TestContext> m_services;
    std::unique_ptr<ExchangeMenu> m_menu;
    QList<ContactRecord> m_cards;
    QList<AppointmentEditorState> m_events;
    QStringList m_asked;    // filter and last file of each open dialog
    QString m_choice;
    // What isMessageBoxUp() said while the file dialog would have been open; the command has to
    // raise that flag for the dialog and lower it afterwards.
    bool m_flagWhileAsked = false;
    // Null except in theEditorComesToTheFront(), which lends a window of its own.
    QWidget *m_editor = nullptr; // what the openers give back

    // The file chosen for the next command.
    void choose(const QString &name, const QByteArray &content)
    {
        m_choice = path(name);
        // QVERIFY returns from this helper alone: on failure the test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(writeFile(m_choice, content));
    }

    // Relative to the directory of the current TestContext, so it is valid only after init() has
    // run.
    QString path(const QString &name) const { return m_services->dir.filePath(name); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // cards, events or dialog calls of an earlier one. m_choice is not reset: a test has to set it
    // before it runs a command.
    void init()
    {
        m_services = std::make_unique<TestContext>(m_clock);
        m_menu = std::make_unique<ExchangeMenu>(m_services->context, nullptr);
        m_cards.clear();
        m_events.clear();
        m_asked.clear();
        // The openers keep a copy of what they are given and open nothing. Their return value is
        // what the menu takes for the editor window.
        m_menu->setAddFromTargets(
            [this](const ContactRecord &r) -> QWidget * {
                m_cards << r;
                return m_editor;
            },
            [this](const AppointmentEditorState &s) -> QWidget * {
                m_events << s;
                return m_editor;
            });
        // Each call adds two strings, the filter and the last file, so two commands leave four
        // entries in m_asked. An empty m_choice plays the part of a cancelled dialog.
        m_menu->setOpenFileRunner([this](const QString &filter, const QString &last) {
            m_asked << filter << last;
            m_flagWhileAsked = isMessageBoxUp();
            return m_choice;
        });
    }

    // Runs both commands on one menu, because the second half depends on what the first left
    // behind: the last file handed to the dialog and the single message already recorded.
    void firstEntryOpensAndTheRestIsReported()
    {
        MessageRecorder messages;
        QVERIFY(writeFile(path("two.vcf"), "BEGIN:VCARD\r\nFN:One\r\nNOTE:Hello\r\nEND:VCARD\r\n"
                                           "BEGIN:VCARD\r\nFN:Two\r\nEND:VCARD\r\n"));
        m_choice = path("two.vcf");
        m_menu->addFromVCard();
        QCOMPARE(m_cards.size(), 1);
        QCOMPARE(m_cards.first().title, QStringLiteral("One"));
        // The plain NOTE text has to arrive in the stored rich-text form, and the plain text taken
        // back out of it must be unchanged.
        QVERIFY(RichText::isStoredDocument(m_cards.first().description));
        QCOMPARE(RichText::plainTextOfStored(m_cards.first().description), QStringLiteral("Hello"));
        // The card has no BDAY, and the field then holds the clock's day.
        QCOMPARE(m_cards.first().birthDate, QDate(2027, 3, 10));
        // Two cards are in the file and one was opened, which leaves 1.
        QCOMPARE(messages.texts(), QStringList{"Entries in the file not read: 1."});
        // The flag was up while the dialog was asked for, and the next line checks that it is down
        // again once the command is over.
        QVERIFY(m_flagWhileAsked);
        QVERIFY(!isMessageBoxUp());

        // The calendar command shares the dialog and its last file.
        QVERIFY(writeFile(path("one.vcs"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270310T100000\r\n"
                                           "DTEND:20270310T110000\r\nDESCRIPTION:A;B\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        m_choice = path("one.vcs");
        m_menu->addFromVCalendar();
        // The first pair has an empty last file, as nothing had been chosen yet. The second pair
        // names two.vcf although the vCard command chose it, which is how the sharing shows.
        QCOMPARE(m_asked, (QStringList{"vCard files (*.vcf)", "", "vCalendar files (*.vcs *.ics);;All files (*)",
                                       path("two.vcf")}));
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(m_events.first().begin, Moment::fromDateTime(QDate(2027, 3, 10), QTime(10, 0)).value());
        // The bare semicolon in DESCRIPTION arrives as a line break in this file, which carries no
        // VERSION line.
        QCOMPARE(RichText::plainTextOfStored(m_events.first().description), QStringLiteral("A\nB"));
        // Still the one message from the vCard half: this calendar holds a single event, so there
        // is nothing left over to report.
        QCOMPARE(messages.texts().size(), 1);
    }

    // Each row names a file, its bytes and the error expected. Empty content means that nothing is
    // written, either because the file is to be missing or because the test makes the item itself.
    void nothingOrAnError_data()
    {
        QTest::addColumn<QString>("name"); // the file chosen; empty: cancelled
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error"); // the line below "Error reading file."; null: no message
        // The error is a null string, not an empty one, since the test tells the silent rows apart
        // with isNull().
        QTest::newRow("cancelled") << QString() << QByteArray() << QString();
        // The chosen path does not exist, and the command is expected to stay as silent as after a
        // cancel.
        QTest::newRow("missing") << "gone.vcs" << QByteArray() << QString();
        QTest::newRow("no frame") << "bad.vcs" << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n")
                                  << "It is not a calendar file: it does not begin with BEGIN:VCALENDAR and end with "
                                     "END:VCALENDAR.";
        // The length is passed because the data contains zero bytes: without it the array would
        // end at the first of them, after four bytes.
        QTest::newRow("not text") << "photo.ics" << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)
                                  << "The file is not a text file.";
        QTest::newRow("tasks only") << "tasks.ics"
                                    << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDUE:20040512\r\nEND:VTODO\r\n"
                                                  "END:VCALENDAR\r\n")
                                    << "The file holds no event that can be read: tasks and journal entries are not "
                                       "read, and an event needs a begin that reads.";
        // COUNT=2 from 5 January gives the 5th and the 6th, and EXDATE names both, so the event is
        // well formed but has no occurrence left.
        QTest::newRow("every occurrence cancelled")
            << "cancelled.ics"
            << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20270105T090000\r\n"
                          "RRULE:FREQ=DAILY;COUNT=2\r\nEXDATE:20270105T090000,20270106T090000\r\nEND:VEVENT\r\n"
                          "END:VCALENDAR\r\n")
            << "The file holds no event that can be read: every occurrence of the series is cancelled (EXDATE).";
        // The test creates a directory under this name, so the path exists but cannot be read as a
        // file.
        QTest::newRow("a folder") << "folder.vcs" << QByteArray() << "It is not a regular file.";
        QTest::newRow("too large") << "large.vcs" << QByteArray() << "The file is larger than 32 MB.";
    }

    void nothingOrAnError()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        MessageRecorder messages;
        // A cancelled dialog gives an empty string; path("") would give the directory instead.
        m_choice = name.isEmpty() ? QString() : path(name);
        // Skipped for the "missing" row, whose file must not come into being.
        if (!content.isEmpty())
            QVERIFY(writeFile(m_choice, content));
        if (name == QLatin1String("folder.vcs"))
            QVERIFY(QDir().mkdir(m_choice));
        // The size is derived from the reader's own limit, so the file is one byte too long even
        // if that limit changes. resize() gets there without building the content in memory.
        if (name == QLatin1String("large.vcs")) {
            QFile large(m_choice);
            QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(PropertyLines::MaxBytes + 1));
        }
        m_menu->addFromVCalendar();
        // Whatever the reason, no editor may open: neither a refused file nor a cancelled choice
        // reaches the opener.
        QVERIFY(m_events.isEmpty());
        if (!error.isNull()) {
            // Comparing the whole list also proves that just one message came, with the fixed
            // first line above the reason.
            QCOMPARE(messages.texts(), QStringList{"Error reading file.\n" + error});
            QCOMPARE(messages.messages.first().kind, MessageKind::Error);
            // The flag must be up while the error is showing, as it is for the file dialog.
            QVERIFY(messages.messages.first().messageBoxUp);
        } else {
            QVERIFY(messages.messages.isEmpty());
        }
    }

    void onlyTheFirstEntryIsRead()
    {
        // The card after the first is counted, not read: one the reader would refuse costs nothing.
        MessageRecorder messages;
        QByteArray cards = "BEGIN:VCARD\r\nFN:First\r\nEND:VCARD\r\nBEGIN:VCARD\r\n";
        // The comparison is inclusive, so the second card gets MaxCardFieldRows + 1 phone lines,
        // one more than a card may have. Were that card read, its excess would show in the
        // outcome.
        for (int i = 0; i <= MaxCardFieldRows; ++i)
            cards += "TEL:1\r\n";
        choose("many.vcf", cards + "END:VCARD\r\n");
        m_menu->addFromVCard();
        QCOMPARE(m_cards.size(), 1);
        QCOMPARE(m_cards.first().title, QStringLiteral("First"));
        QCOMPARE(messages.texts(), QStringList{"Entries in the file not read: 1."});
    }

    // Each row is a file that does open an editor but loses something on the way, along with the
    // full text of the one message that says so. Calendar rows share a template whose task
    // accounts for the line "Entries in the file not read: 1."
    void noticesOfWhatWasNotKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("isCard");
        QTest::addColumn<QString>("notice");
        // The first marker sits directly after DTSTART, so it takes parameters such as a TZID; the
        // second takes whole lines, each with its own line end.
        const QByteArray event = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART%1:20270601T090000\r\n%2"
                                 "END:VEVENT\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        // Both markers are replaced in one pass, so a percent sign in the inserted text, as in the
        // base64 rows, is not searched for markers again.
        const auto calendar = [&event](const char *start, const char *more) {
            return QString::fromLatin1(event).arg(QLatin1String(start), QLatin1String(more)).toLatin1();
        };
        // The baseline: the event itself loses nothing, and the message speaks of the task alone.
        QTest::newRow("plain") << calendar("", "") << false << "Entries in the file not read: 1.";
        // The event is still opened, as a single one, when its rule cannot be expressed.
        QTest::newRow("repetition") << calendar("", "RRULE:FREQ=HOURLY\r\n") << false
                                    << "Entries in the file not read: 1.\nThe repetition of the event was not kept: "
                                       "the program cannot repeat it that way.";
        QTest::newRow("unknown zone") << calendar(";TZID=Mars/Base", "") << false
                                      << "Entries in the file not read: 1.\nThe time zone Mars/Base is not known: the "
                                         "times were read as local time.";
        // A name without a slash must be reported like any other unknown zone, not passed over.
        QTest::newRow("undefined one-word zone") << calendar(";TZID=Eastern", "") << false
                                                 << "Entries in the file not read: 1.\nThe time zone Eastern is not known: "
                                                    "the times were read as local time.";
        // Begin and end name different zones here, so the wording changes to the plural and lists
        // both.
        QTest::newRow("two unknown zones") << calendar(";TZID=Mountain", "DTEND;TZID=Pacific:20270601T100000\r\n") << false
                                           << "Entries in the file not read: 1.\nThe time zones Mountain and Pacific are "
                                              "not known: the times were read as local time.";
        // The name localtime may resolve on the machine running the test, but it says nothing
        // about the zone the file meant, so it has to count as unknown.
        QTest::newRow("the machine's zone by name") << calendar(";TZID=localtime", "") << false
                                                    << "Entries in the file not read: 1.\nThe time zone localtime is not "
                                                       "known: the times were read as local time.";
        // The second date has month 13 and is counted as lost; the first reads, so the count is 1
        // and not 2.
        QTest::newRow("added date that does not read")
            << calendar("", "RDATE:20270602T090000,20271302T090000\r\n") << false
            << "Entries in the file not read: 1.\nAdded dates of the event (RDATE) not kept: 1. They do not read, fall "
               "in the hour the clocks go back at a time another one keeps, or go beyond the 1000 the program adds.";
        // The inserted text closes the template's event and opens a second one, which the
        // template's own END:VEVENT then closes. The shared UID ties the two together. The new
        // begin, 2027060, is a digit short, so the notice names the occurrence by its title and
        // its old time.
        QTest::newRow("moved occurrence that does not read")
            << calendar("", "UID:u1\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:u1\r\n"
                            "SUMMARY:Moved\r\nRECURRENCE-ID:20270602T090000\r\nDTSTART:2027060\r\n") << false
            << "Entries in the file not read: 1.\nMoved occurrences of the event (RECURRENCE-ID) not kept: Moved "
               "(2027-06-02 09:00).";
        // One date lacks the seconds and the other is written with dashes and colons. Neither
        // reads, which makes 2, and the series keeps both days.
        QTest::newRow("cancelled dates that do not read")
            << calendar("", "RRULE:FREQ=DAILY;COUNT=3\r\nEXDATE:20270602T0900,2027-06-03T09:00:00\r\n") << false
            << "Entries in the file not read: 1.\nCancelled dates of the event (EXDATE) that do not read: 2. Those "
               "occurrences still show.";
        // The end is a digit short and the priority is a word. Both are named in one line, and the
        // event opens without them.
        QTest::newRow("end and priority that do not read")
            << calendar("", "DTEND:2027060\r\nPRIORITY:high\r\n") << false
            << "Entries in the file not read: 1.\nValues in the file that do not read were left out: DTEND, PRIORITY.";
        // Said as the file is read, not after OK as for a stored value.
        QTest::newRow("title longer than the editor holds")
            << calendar("", "SUMMARY:" + QByteArray(40000, 'x') + "\r\n") << false
            << "Entries in the file not read: 1.\nValues in the file longer than the editor holds were cut to their "
               "first part: SUMMARY.";
        // Three fields are too long at once, and the notice lists them in one line; TEL appears
        // there as Phone. The file holds one card, so no line about unread entries comes first.
        QTest::newRow("card values longer than the editor holds")
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + QByteArray(40000, 'x') + "\r\nTEL:" + QByteArray(40000, '1')
                   + "\r\nEMAIL:" + QByteArray(2000, 'm') + "@example.org\r\nEND:VCARD\r\n"
            << true << "Values in the file longer than the editor holds were cut to their first part: FN, Phone, EMAIL.";
        // Month 13 and day 45 cannot form a date, so the birthday is dropped and the rest of the
        // card is kept.
        QTest::newRow("card birthday that does not read")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cy\r\nBDAY:1985-13-45\r\nEND:VCARD\r\n") << true
            << "Values in the file that do not read were left out: BDAY.";
        // Percent signs lie outside the base64 alphabet. Such values are counted rather than
        // named.
        QTest::newRow("event value not base64") << calendar("", "SUMMARY;ENCODING=BASE64:%%%\r\n") << false
                                                << "Entries in the file not read: 1.\nValues in the file that do not "
                                                   "decode (base64) were left out: 1.";
        // The damaged value belongs to the second event, which moves an occurrence of the first,
        // so losses there have to be added to the same notice.
        QTest::newRow("moved occurrence's value not base64")
            << calendar("", "UID:u1\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:u1\r\n"
                            "RECURRENCE-ID:20270602T090000\r\nDTSTART:20270602T100000\r\n"
                            "DESCRIPTION;ENCODING=BASE64:%%%\r\n") << false
            << "Entries in the file not read: 1.\nValues in the file that do not decode (base64) were left out: 1.";
        // The same damage in a card, where vCard 3.0 writes the encoding as "b".
        QTest::newRow("card value not base64")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cy\r\nNOTE;ENCODING=b:*\r\nEND:VCARD\r\n") << true
            << "Values in the file that do not decode (base64) were left out: 1.";
        // --0415 is a valid vCard 4.0 date, 15 April of no given year, so it gets a reason of its
        // own instead of the notice for values that do not read.
        QTest::newRow("birthday without a year")
            << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cy\r\nBDAY:--0415\r\nEND:VCARD\r\n") << true
            << "The birthday has no year and was left out: the birthday field holds whole dates only.";
    }

    void noticesOfWhatWasNotKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, isCard);
        QFETCH(QString, notice);
        MessageRecorder messages;
        // The name only has to suit the command; the content decides what is read.
        choose(isCard ? "one.vcf" : "one.ics", content);
        isCard ? m_menu->addFromVCard() : m_menu->addFromVCalendar();
        // The sum covers both commands: exactly one editor was asked for, so a loss neither blocks
        // the entry nor opens it twice.
        QCOMPARE(m_cards.size() + m_events.size(), 1);
        // All notices of one file have to arrive in a single message, joined by line breaks; a
        // second box would make the list longer and fail here.
        QCOMPARE(messages.texts(), QStringList{notice});
        // What the editor is given fits its fields: it says nothing more when it saves.
        QVERIFY((isCard ? m_cards.first().title : m_events.first().title).size() <= LineFieldLength);
        // Information, not an error, because the entry did open.
        QCOMPARE(messages.messages.first().kind, MessageKind::Information);
    }

    // The rows differ in two things: whether the begin less 15 minutes lies before 09:00 on 10
    // March, and whether a later occurrence exists that can still remind.
    void aPastEventArrivesWithItsReminderGiven_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<ReminderBox>("box");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<Moment>("remind"); // as saved now; none: given
        // The clock reads 10 March 2027, 09:00; the reminder is 15 minutes ahead of the begin.
        const QStringList given{"1 reminder already past arrived as given."};
        const auto at = [](QDate d, int h, int m) { return Moment::fromDateTime(d, QTime(h, m)).value(); };
        // Begins at 09:10, so the reminder was due at 08:55, five minutes ago. The box arrives
        // grayed, and no reminder time is stored.
        QTest::newRow("past") << QByteArray("20270310T091000") << QByteArray() << ReminderBox::Grayed << given << Moment();
        // Ten minutes later than the row above: the reminder falls at 09:05, still ahead, and
        // stays active.
        QTest::newRow("ahead") << QByteArray("20270310T092000") << QByteArray() << ReminderBox::Checked << QStringList{}
                               << at(QDate(2027, 3, 10), 9, 5);
        // Wednesdays since 2020: the next one is 10 March at 09:10, whose reminder is past; then 17 March.
        QTest::newRow("series going on") << QByteArray("20200101T091000") << QByteArray("FREQ=WEEKLY")
                                         << ReminderBox::Checked << QStringList{} << at(QDate(2027, 3, 17), 8, 55);
        // Today's occurrence at 09:20 still has its reminder ahead at 09:05, so the series need
        // not move on to the next week.
        QTest::newRow("series ahead today") << QByteArray("20200101T092000") << QByteArray("FREQ=WEEKLY")
                                            << ReminderBox::Checked << QStringList{} << at(QDate(2027, 3, 10), 9, 5);
        // The rule stops on 9 March, which makes Wednesday 3 March the last occurrence. No
        // reminder is left to give.
        QTest::newRow("series ended") << QByteArray("20200101T091000") << QByteArray("FREQ=WEEKLY;UNTIL=20270309T000000Z")
                                      << ReminderBox::Grayed << given << Moment();
        // The last occurrence is today at 09:10. It has not begun, but its reminder passed at
        // 08:55 and no Wednesday follows that could take it over.
        QTest::newRow("series ending today") << QByteArray("20200101T091000") << QByteArray("FREQ=WEEKLY;UNTIL=20270310T235900Z")
                                             << ReminderBox::Grayed << given << Moment();
    }

    void aPastEventArrivesWithItsReminderGiven()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, rule);
        QFETCH(ReminderBox, box);
        QFETCH(QStringList, texts);
        QFETCH(Moment, remind);
        MessageRecorder messages;
        // A row without a rule leaves out the RRULE line altogether, so it is read as a single
        // event and not as one with an empty rule.
        choose("past.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:" + start + "\r\n"
                               + (rule.isEmpty() ? QByteArray() : "RRULE:" + rule + "\r\n") + "END:VEVENT\r\nEND:VCALENDAR\r\n");
        m_menu->addFromVCalendar();
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(m_events.first().reminderBox, box);
        QCOMPARE(messages.texts(), texts);
        // Saved, a series reminds at its next occurrence rather than at once for a past one.
        const AppointmentRecord row = AppointmentSave::rowToSave(m_events.first(), {}, m_clock.now(), false, nullptr);
        // A default Moment in the data row means that no reminder is expected and is turned into
        // an empty optional for the comparison. For "series going on" the saved value is 17 March,
        // 08:55, though the box had the same state as for a reminder due today.
        QCOMPARE(row.remind, remind == Moment() ? std::nullopt : std::optional(remind));
    }

    // A web calendar's moved meeting, written before its series: stored at its new time with its
    // own title, description and priority, and not at the old one.
    void aMovedOccurrenceIsStoredAtItsNewTime()
    {
        // A null array records that TZ was not set at all, which is different from being set to an
        // empty value.
        const QByteArray oldZone = qgetenv("TZ");
        // The expected times below are local ones, so the process takes the zone the file uses;
        // 10:00 then reads as 10:00 on any machine. tzset() makes the C library take notice of the
        // change.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // Runs on every way out of the function, including the early return of a failed check, so
        // later tests do not inherit the Berlin zone.
        const auto restore = qScopeGuard([&oldZone] {
            oldZone.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldZone);
            tzset();
        });
        MessageRecorder messages;
        // The moved meeting comes first, so it cannot be matched to its series until the whole
        // file has been read. UNTIL is 08:59:59 UTC, or 09:59:59 in Berlin, one second before the
        // meeting of 23 February would begin; the last one is therefore on the 16th.
        choose("moved.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Team\r\n"
                            "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20270113T140000\r\n"
                            "DTEND;TZID=Europe/Berlin:20270113T150000\r\nUID:5r1k4m7q@google.com\r\n"
                            "RECURRENCE-ID;TZID=Europe/Berlin:20270112T100000\r\n"
                            "SUMMARY:Team-Jour-fixe (verschoben)\r\nDESCRIPTION:Raum 4\\nwegen Umbau\r\nPRIORITY:1\r\n"
                            "END:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20270105T100000\r\n"
                            "DTEND;TZID=Europe/Berlin:20270105T110000\r\n"
                            "RRULE:FREQ=WEEKLY;WKST=MO;UNTIL=20270223T085959Z;BYDAY=TU\r\n"
                            "EXDATE;TZID=Europe/Berlin:20270126T100000\r\nRDATE;TZID=Europe/Berlin:20270128T100000\r\n"
                            "UID:5r1k4m7q@google.com\r\nSUMMARY:Team-Jour-fixe\r\nDESCRIPTION:Raum 3\r\nPRIORITY:9\r\n"
                            "END:VEVENT\r\nEND:VCALENDAR\r\n");
        m_menu->addFromVCalendar();
        // One editor state carries the series together with its moved and added occurrences; the
        // separate rows come about only when it is saved.
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(messages.texts(), QStringList{"3 reminders already past arrived as given."}); // the clock reads March

        const QString file = path("moved.abx");
        QVERIFY(createEmptyDatabase(file));
        Database db;
        QVERIFY(db.open(file, false).ok());
        // The received state is saved unedited, with its own description passed along, as after an
        // OK without changes.
        QCOMPARE(AppointmentSave::save(db, m_events.first(), m_events.first().description, m_clock.now(), false).outcome,
                 AppointmentSaveResult::Saved);
        const ReadResult<QList<Row>> rows = db.readRows(QStringLiteral("SELECT ID FROM Tasks ORDER BY ID"));
        QVERIFY(!rows.failed());
        QList<AppointmentRecord> stored;
        // The inner star opens the read result and the outer one the optional record. Neither is
        // checked, which relies on the IDs having just come from the same table.
        for (const Row &row : *rows)
            stored << **AppointmentStore::read(db, row.rawValue(QStringLiteral("ID")).toLongLong());
        QStringList shown;
        // Every stored row is asked about every day from January to March, so an occurrence left
        // at its old time or stored twice would show. The test on the begin date lists an
        // occurrence on the day it starts only.
        for (QDate d(2027, 1, 1); d <= QDate(2027, 3, 31); d = d.addDays(1))
            for (const AppointmentRecord &r : std::as_const(stored))
                if (const auto o = RecurrenceRules::occursOnDay(r.recurrenceRow(), d, false); o && o->begin.date() == d)
                    shown << d.toString(Qt::ISODate) + u' ' + o->begin.time().toString(QStringLiteral("hh:mm")) + u'-'
                                 + o->end.time().toString(QStringLiteral("hh:mm")) + u' ' + r.task.value_or(QString())
                                 + u'/' + RichText::plainTextOfStored(r.description.value_or(QByteArray()))
                                 + u'/' + r.priority.value_or(QString());
        // As iCalendar expands it: 12 and 26 Jan gone, 13 Jan at its new time, 28 Jan added; 0 is
        // High, 2 Low.
        QCOMPARE(shown, (QStringList{"2027-01-05 10:00-11:00 Team-Jour-fixe/Raum 3/2",
                                     "2027-01-13 14:00-15:00 Team-Jour-fixe (verschoben)/Raum 4\nwegen Umbau/0",
                                     "2027-01-19 10:00-11:00 Team-Jour-fixe/Raum 3/2",
                                     "2027-01-28 10:00-11:00 Team-Jour-fixe/Raum 3/2",
                                     "2027-02-02 10:00-11:00 Team-Jour-fixe/Raum 3/2",
                                     "2027-02-09 10:00-11:00 Team-Jour-fixe/Raum 3/2",
                                     "2027-02-16 10:00-11:00 Team-Jour-fixe/Raum 3/2"}));
    }

    // Cancelled dates leave the series as "Delete this occurrence" leaves it: the first moves
    // the series on, a later one ends it and goes on in a row of its own, the last ends it early.
    void cancelledDatesAreTakenOutOfTheSeries()
    {
        MessageRecorder messages;
        // Ten Wednesdays from 17 March run to 19 May. The cancelled ones are the first, the fourth
        // (7 April) and the tenth, one for each way of cutting, and seven remain.
        choose("series.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:Weekly\r\n"
                             "DTSTART:20270317T100000\r\nDTEND:20270317T110000\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\n"
                             "EXDATE:20270317T100000\r\nEXDATE:20270407T100000,20270519T100000\r\n"
                             "END:VEVENT\r\nEND:VCALENDAR\r\n");
        m_menu->addFromVCalendar();
        QCOMPARE(m_events.size(), 1);
        // No message at all: the file has one entry, every cancelled date reads, and the series
        // lies ahead of the clock.
        QCOMPARE(messages.texts(), QStringList());

        const QString file = path("cut.abx");
        QVERIFY(createEmptyDatabase(file));
        Database db;
        QVERIFY(db.open(file, false).ok());
        const AppointmentSaveResult saved = AppointmentSave::save(db, m_events.first(), {}, m_clock.now(), false);
        QCOMPARE(saved.outcome, AppointmentSaveResult::Saved);

        const ReadResult<QList<Row>> rows = db.readRows(QStringLiteral("SELECT ID FROM Tasks ORDER BY ID"));
        QVERIFY(!rows.failed());
        QList<RecurrenceRow> series;
        for (const Row &row : *rows)
            series << (*AppointmentStore::read(db, row.rawValue(QStringLiteral("ID")).toLongLong()))->recurrenceRow();
        // With 17 March cancelled the first row itself begins a week later, rather than keeping
        // its old begin and hiding a day.
        QCOMPARE(series.first().begin, Moment::fromDateTime(QDate(2027, 3, 24), QTime(10, 0)).value());
        QList<QDate> days;
        // The search starts before the series and goes on well past its end, so a rule that was
        // not shortened would add days in May or June.
        for (QDate d(2027, 3, 1); d <= QDate(2027, 6, 30); d = d.addDays(1))
            for (const RecurrenceRow &r : std::as_const(series))
                if (const auto o = RecurrenceRules::occursOnDay(r, d, false); o && o->begin.date() == d)
                    days << d;
        QCOMPARE(days, (QList<QDate>{QDate(2027, 3, 24), QDate(2027, 3, 31), QDate(2027, 4, 14), QDate(2027, 4, 21),
                                     QDate(2027, 4, 28), QDate(2027, 5, 5), QDate(2027, 5, 12)}));
    }

    // Added dates go beside the series as one-time rows with its title, length and reminder;
    // one the series already has is not stored twice.
    void addedDatesAreStoredBesideTheSeries()
    {
        MessageRecorder messages;
        // Six Tuesdays from 16 March run to 20 April, and two are cancelled: 23 March and 6 April.
        // Of the four added dates, 13 April is already a Tuesday of the series, and 1 March lies
        // before its begin.
        choose("added.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:Weekly\r\n"
                            "DTSTART:20270316T090000\r\nDTEND:20270316T100000\r\nRRULE:FREQ=WEEKLY;COUNT=6\r\n"
                            "EXDATE:20270323T090000,20270406T090000\r\n"
                            "RDATE:20270318T090000,20270401T090000,20270413T090000\r\nRDATE:20270301T090000\r\n"
                            "END:VEVENT\r\nEND:VCALENDAR\r\n");
        m_menu->addFromVCalendar();
        QCOMPARE(m_events.size(), 1);
        // 1 March lies before the clock's 10 March.
        QCOMPARE(messages.texts(), QStringList{"1 reminder already past arrived as given."});

        const QString file = path("added.abx");
        QVERIFY(createEmptyDatabase(file));
        Database db;
        QVERIFY(db.open(file, false).ok());
        QCOMPARE(AppointmentSave::save(db, m_events.first(), {}, m_clock.now(), false).outcome, AppointmentSaveResult::Saved);

        const ReadResult<QList<Row>> rows = db.readRows(QStringLiteral("SELECT ID FROM Tasks ORDER BY ID"));
        QVERIFY(!rows.failed());
        QList<AppointmentRecord> records;
        for (const Row &row : *rows)
            records << **AppointmentStore::read(db, row.rawValue(QStringLiteral("ID")).toLongLong());
        QList<QDate> days;
        // Seven days are expected: four from the series and three added. If 13 April were stored
        // both ways it would be listed twice, since every row is asked about every day.
        for (QDate d(2027, 2, 1); d <= QDate(2027, 6, 30); d = d.addDays(1))
            for (const AppointmentRecord &r : std::as_const(records))
                if (const auto o = RecurrenceRules::occursOnDay(r.recurrenceRow(), d, false); o && o->begin.date() == d)
                    days << d;
        QCOMPARE(days, (QList<QDate>{QDate(2027, 3, 1), QDate(2027, 3, 16), QDate(2027, 3, 18), QDate(2027, 3, 30),
                                     QDate(2027, 4, 1), QDate(2027, 4, 13), QDate(2027, 4, 20)}));
        const auto at = [](QDate d, int h, int m = 0) { return Moment::fromDateTime(d, QTime(h, m)).value(); };
        QStringList added;
        // Repeat "0" marks a one-time row, which picks out the added dates and leaves the parts of
        // the cut series aside.
        for (const AppointmentRecord &r : std::as_const(records))
            if (r.repeat == QLatin1String("0"))
                added << r.task.value_or(QString()) + u' ' + r.bDate->toString() + u' ' + r.endDate->toString() + u' '
                             + r.remindCheck.value_or(QString()) + u' '
                             + (r.remind ? r.remind->toString() : QStringLiteral("-"));
        // Builds the expected text in the same order as the loop above: title, begin at 09:00, end
        // at 10:00, reminder mark and reminder time, with a dash where there is none.
        const auto line = [&](QDate d, const char *check, std::optional<Moment> remind) {
            return QStringLiteral("Weekly ") + at(d, 9).toString() + u' ' + at(d, 10).toString() + u' '
                   + QLatin1String(check) + u' ' + (remind ? remind->toString() : QStringLiteral("-"));
        };
        // On 1 March the reminder was due before the clock's time, so it is stored as given ("G")
        // with no time. The other two remind at 08:45, 15 minutes ahead. There is no row for 13
        // April.
        QCOMPARE(added, (QStringList{line(QDate(2027, 3, 1), "G", std::nullopt),
                                     line(QDate(2027, 3, 18), "Y", at(QDate(2027, 3, 18), 8, 45)),
                                     line(QDate(2027, 4, 1), "Y", at(QDate(2027, 4, 1), 8, 45))}));
    }

    // The opener hands back a window that is already open but behind the main one, and the command
    // has to bring it forward. The file holds two cards so that a message comes up as well: the
    // editor must end up in front even then.
    void theEditorComesToTheFront()
    {
        MessageRecorder messages;
        QWidget main, editor;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        main.activateWindow();
        // The window system activates windows in its own time, so the check is repeated until it
        // holds. The main window must really be active first, or the last check would prove
        // nothing.
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        m_editor = &editor;
        choose("two.vcf", "BEGIN:VCARD\r\nFN:One\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Two\r\nEND:VCARD\r\n");
        m_menu->addFromVCard();
        // The window is a local of this test while the member lives on, so the pointer is cleared
        // before it can dangle.
        m_editor = nullptr;
        QCOMPARE(messages.texts(), QStringList{"Entries in the file not read: 1."});
        // Retried for the same reason as above, as activation arrives through the event loop.
        QTRY_COMPARE(QApplication::activeWindow(), &editor);
    }
};

// Supplies a main() that creates the QApplication which the windows in these tests need, then runs
// the slots in the order they are declared.
QTEST_MAIN(TestAddFrom)
#include "tst_addfrom.moc"
