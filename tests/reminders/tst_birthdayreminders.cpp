/*
 * Checks how birthday reminders move from one date to the next, first as plain date arithmetic and
 * then on AddressBook rows in a database. AddressReminderStore takes a due row through a cycle:
 * fill() lists it and marks it L, then dismiss() moves it to its next date or snooze() arms it for
 * a given time. Since the state is kept in the row, an edit or deletion made meanwhile is
 * respected. A fake clock sets the day, so the expected dates stay fixed.
 */
#include "addressrows.h"
#include "../support/fakeclock.h"
#include "reminders/birthdayreminders.h"

#include <QTest>

class TestBirthdayReminders : public QObject
{
    Q_OBJECT

private slots:
    void nextReminder_data();
    void nextReminder();
    void leadDays_data();
    void leadDays();
    void fillMovesEachRecordOn();
    void recordWithoutBirthdayIsListedOnce();
    void snoozeRearmsAndSkipsDeletedRows();
    void stillListedFollowsTheEditorsSave();
};

// Each row gives the birthday, the date the reminder was set for, the lead in days and today, then
// the date expected next. A reminder that came ahead of the birthday is followed by one on the day
// itself; from the day on, the next is the following year's birthday less the lead.
void TestBirthdayReminders::nextReminder_data()
{
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QDate>("fired");
    QTest::addColumn<int>("lead");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("next");
    QTest::newRow("lead before the day") << QDate(1980, 6, 10) << QDate(2025, 6, 7) << 3 << QDate(2025, 6, 7) << QDate(2025, 6, 10);
    // The birthday in 2026 is 10 June, and three days less gives 7 June.
    QTest::newRow("on the day") << QDate(1980, 6, 10) << QDate(2025, 6, 10) << 3 << QDate(2025, 6, 10) << QDate(2026, 6, 7);
    QTest::newRow("fired late") << QDate(1980, 6, 10) << QDate(2025, 6, 7) << 3 << QDate(2025, 6, 12) << QDate(2026, 6, 7);
    QTest::newRow("lead 0") << QDate(1980, 6, 10) << QDate(2025, 6, 10) << 0 << QDate(2025, 6, 10) << QDate(2026, 6, 10);
    QTest::newRow("lead across New Year") << QDate(1980, 1, 3) << QDate(2025, 12, 27) << 7 << QDate(2025, 12, 27) << QDate(2026, 12, 27);
    // Without a 29 February the birthday falls on 1 March, as in 2027 and 2029; in 2028 it is back
    // on the 29th.
    QTest::newRow("29 Feb in a common year") << QDate(1980, 2, 29) << QDate(2027, 3, 1) << 0 << QDate(2027, 3, 1) << QDate(2028, 2, 29);
    QTest::newRow("29 Feb in a leap year") << QDate(1980, 2, 29) << QDate(2028, 2, 29) << 0 << QDate(2028, 2, 29) << QDate(2029, 3, 1);
    QTest::newRow("two weeks") << QDate(1980, 6, 20) << QDate(2025, 6, 20) << 14 << QDate(2025, 6, 20) << QDate(2026, 6, 6);
    // The result is counted from today, not year by year from the old date: the 2025 birthday has
    // passed by August, so it is 7 June 2026.
    QTest::newRow("very old reminder") << QDate(1980, 6, 10) << QDate(1, 6, 7) << 3 << QDate(2025, 8, 1) << QDate(2026, 6, 7);
    // A lead longer than a year can skip birthdays. 700 days before 10 June 2026 is already past,
    // so the one in 2027 counts, and 700 days before that is 10 July 2025.
    QTest::newRow("700 days") << QDate(1980, 6, 10) << QDate(2025, 6, 10) << 700 << QDate(2025, 6, 10) << QDate(2025, 7, 10);
}

void TestBirthdayReminders::nextReminder()
{
    QFETCH(QDate, birthday);
    QFETCH(QDate, fired);
    QFETCH(int, lead);
    QFETCH(QDate, today);
    QFETCH(QDate, next);
    const Moment got = nextBirthdayReminder(birthday, reminderOn(fired.year(), fired.month(), fired.day()), lead, today);
    QCOMPARE(got, reminderOn(next.year(), next.month(), next.day()));
}

// A missing or negative amount means no lead. Weeks become days, with the amount held at 100
// first: 250 weeks give 700 days, not 1750.
void TestBirthdayReminders::leadDays_data()
{
    QTest::addColumn<std::optional<qint64>>("amount");
    QTest::addColumn<bool>("weeks");
    QTest::addColumn<int>("days");
    QTest::newRow("none") << std::optional<qint64>() << false << 0;
    QTest::newRow("negative") << std::optional<qint64>(-4) << true << 0;
    QTest::newRow("2 weeks") << std::optional<qint64>(2) << true << 14;
    QTest::newRow("over 100 weeks") << std::optional<qint64>(250) << true << 700;
    QTest::newRow("days") << std::optional<qint64>(5) << false << 5;
}

void TestBirthdayReminders::leadDays()
{
    QFETCH(std::optional<qint64>, amount);
    QFETCH(bool, weeks);
    QFETCH(int, days);
    QCOMPARE(birthdayLeadDays(amount, weeks), days);
}

void TestBirthdayReminders::fillMovesEachRecordOn()
{
    TasksDb m;
    QVERIFY(m.open());
    FakeClock clock(*Moment::fromDateTime(QDate(2025, 6, 7), QTime(9, 0)));
    // Ann's birthday is three days ahead and her reminder is due today, so Dismiss should bring
    // her back on the 10th. Bob's birthday was on the 1st, and the third contact is not due until
    // the 9th.
    RowValues ann = contactRow(QStringLiteral("Ann"), QDate(1980, 6, 10), reminderOn(2025, 6, 7), 3);
    ann.setText(QStringLiteral("Alarm_Action"), QStringLiteral("2")).setText(QStringLiteral("Remind_Again"), QStringLiteral("Y"));
    const qint64 a = storeContact(m.db, ann);
    const qint64 b = storeContact(m.db, contactRow(QStringLiteral("Bob"), QDate(1970, 6, 1), reminderOn(2025, 6, 1), 0));
    const qint64 later = storeContact(m.db, contactRow(QStringLiteral("Later"), QDate(1970, 6, 9), reminderOn(2025, 6, 9), 0));

    AddressReminderStore store(m.db, clock, [](const QString &) { return true; });
    const ReminderFill fill = store.fill();
    // Earliest reminder first; Ann's shut-down is an hour late and is dropped.
    QCOMPARE(fill.listed, (QList<ListedReminder>{{b, QStringLiteral("Bob")}, {a, QStringLiteral("Ann")}}));
    QVERIFY(fill.alarmActions.isEmpty());
    // Listed, not spent, until Dismiss moves them on.
    QCOMPARE((*m.db.readById(QStringLiteral("AddressBook"), a))->text(QStringLiteral("Remind_Check")), QStringLiteral("L"));
    // Listing leaves the date alone, so a reminder never dismissed still carries the time it was
    // due.
    QCOMPARE((*m.db.readById(QStringLiteral("AddressBook"), a))->moment(QStringLiteral("Remind")), reminderOn(2025, 6, 7));
    QVERIFY(store.fill().listed.isEmpty()); // nothing is listed twice
    // The third contact is passed in although it was never listed, to show that the row's own
    // state decides and not the caller's list.
    QVERIFY(store.dismiss({b, a, later}));
    // Two layers to unwrap: the outer tells whether the read worked, the inner whether the row
    // exists.
    const Row annRow = **m.db.readById(QStringLiteral("AddressBook"), a);
    QCOMPARE(annRow.text(QStringLiteral("Remind_Check")), QStringLiteral("Y"));
    QCOMPARE(annRow.text(QStringLiteral("Remind_Again")), QStringLiteral("N"));
    QCOMPARE(annRow.moment(QStringLiteral("Remind")), reminderOn(2025, 6, 10));
    QCOMPARE(annRow.moment(QStringLiteral("Modified")), clock.now());
    // Bob has no lead and his birthday was six days ago, so he moves on a whole year.
    QCOMPARE((*m.db.readById(QStringLiteral("AddressBook"), b))->moment(QStringLiteral("Remind")), reminderOn(2026, 6, 1));
    // Not listed: Dismiss leaves it alone.
    QCOMPARE((*m.db.readById(QStringLiteral("AddressBook"), later))->moment(QStringLiteral("Remind")), reminderOn(2025, 6, 9));
    QVERIFY(store.fill().listed.isEmpty()); // nothing is due twice
}

void TestBirthdayReminders::recordWithoutBirthdayIsListedOnce()
{
    TasksDb m;
    QVERIFY(m.open());
    FakeClock clock(*Moment::fromDateTime(QDate(2025, 6, 7), QTime(9, 0)));
    const qint64 id = storeContact(m.db, contactRow(QStringLiteral("No date"), std::nullopt, reminderOn(2025, 6, 7)));
    AddressReminderStore store(m.db, clock);
    QCOMPARE(store.fill().listed.size(), 1);
    QVERIFY(store.dismiss({id}));
    // Without a birthday there is no next date to work out, so Remind is emptied and the record
    // does not come up again.
    QVERIFY((*m.db.readById(QStringLiteral("AddressBook"), id))->isNull(QStringLiteral("Remind")));
    QVERIFY(store.fill().listed.isEmpty());
}

void TestBirthdayReminders::snoozeRearmsAndSkipsDeletedRows()
{
    TasksDb m;
    QVERIFY(m.open());
    FakeClock clock(*Moment::fromDateTime(QDate(2025, 6, 7), QTime(9, 0)));
    const qint64 a = storeContact(m.db, contactRow(QStringLiteral("Ann"), QDate(1980, 6, 10), reminderOn(2025, 6, 7), 3));
    const qint64 off = storeContact(m.db, contactRow(QStringLiteral("Bob"), QDate(1970, 6, 9), reminderOn(2025, 6, 7), 2));
    AddressReminderStore store(m.db, clock);
    QCOMPARE(store.fill().listed.size(), 2);
    // Saved with its reminder off while listed: the snooze leaves it off.
    QVERIFY(m.db.exec(QStringLiteral("UPDATE AddressBook SET Remind_Check = 'N', Remind = NULL WHERE ID = ?"), {off}));
    // Receives the IDs that were really armed, which can be fewer than those passed in.
    QList<qint64> armed;
    // Three kinds of ID: a listed row, one that does not exist and one switched off meanwhile. The
    // last two are skipped and do not make the call fail.
    QVERIFY(store.snooze({a, 999, off}, at(2025, 6, 7, 9, 5), &armed));
    QCOMPARE(armed, QList<qint64>{a});
    QCOMPARE((*m.db.readById(QStringLiteral("AddressBook"), off))->text(QStringLiteral("Remind_Check")), QStringLiteral("N"));
    const Row row = **m.db.readById(QStringLiteral("AddressBook"), a);
    QCOMPARE(row.moment(QStringLiteral("Remind")), at(2025, 6, 7, 9, 5));
    QCOMPARE(row.text(QStringLiteral("Remind_Check")), QStringLiteral("Y"));
    QCOMPARE(row.text(QStringLiteral("Remind_Again")), QStringLiteral("Y"));
    // Writing to an ID that is not there must not create a row.
    QVERIFY(!m.db.readById(QStringLiteral("AddressBook"), 999)->has_value());
}

void TestBirthdayReminders::stillListedFollowsTheEditorsSave()
{
    TasksDb m;
    QVERIFY(m.open());
    FakeClock clock;
    const qint64 a = storeContact(m.db, contactRow(QStringLiteral("Ann"), QDate(1980, 6, 10), std::nullopt));
    AddressReminderStore store(m.db, clock);
    // fill() was never called on this store, so the answer, name included, comes from the row and
    // not from a remembered list.
    QCOMPARE(store.stillListed(a), std::optional(ListedReminder{a, QStringLiteral("Ann")}));
    RowValues armed;
    armed.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
    QVERIFY(m.db.updateById(QStringLiteral("AddressBook"), a, armed) == WriteResult::Ok);
    // An editor's save that arms the reminder again takes the record off the list, just as
    // deleting it does.
    QVERIFY(!store.stillListed(a));
    QVERIFY(m.db.deleteById(QStringLiteral("AddressBook"), a) == WriteResult::Ok);
    QVERIFY(!store.stillListed(a));
}

// No widgets are involved, so the tests run on a core application and need no display.
QTEST_GUILESS_MAIN(TestBirthdayReminders)
#include "tst_birthdayreminders.moc"
