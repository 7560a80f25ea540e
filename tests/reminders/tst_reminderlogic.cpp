/*
 * Checks the reminder rules without opening a window, against a test database and a clock that the
 * tests set by hand. In the database tests, appointments are stored, the clock is moved to the
 * moment of interest, and a fill of the store lists what is due. Dismissing, snoozing or
 * completing then answers the listed rows, and the tests read the rows back to see what was
 * written. A restart is played by dropping one store, rearming what was left unanswered and
 * filling from a second one. The snooze arithmetic, the list model and the alarm countdown are
 * tested on values in memory alone.
 */
#include "reminderrows.h"
#include "../support/fakeclock.h"
#include "data/reminderqueue.h"
#include "reminders/alarmactionqueue.h"
#include "reminders/reminderlistmodel.h"
#include "reminders/reminderstore.h"
#include "reminders/snooze.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The tests follow the stored Remind_Check value through its life: "Y" is armed, "L" is listed but
// not yet answered, and "G" is finished or disarmed. A fill turns due rows from "Y" to "L", a
// snooze goes back to "Y", and dismissing or completing ends at "G".
class TestReminderLogic : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again for each data row, so no test sees
    // rows stored by another. The clock is not reset here, which is why each test that fills a
    // store sets it first.
    void init() { QVERIFY(m.reset()); }

    void snoozeMoment_data();
    void snoozeMoment();
    void dailySeriesIsDetachedAndGiven();
    void unansweredRemindersComeAgainAfterARestart();
    void unansweredRemindersAreLookedUpByIndex();
    void threeDueAtOnceInRemindOrder();
    void aRowThatCannotBeWrittenStopsNoOther();
    void systemActionOnlyWhenAtMostFiveMinutesLate_data();
    void systemActionOnlyWhenAtMostFiveMinutesLate();
    void snoozeAndCompleteWriteOnlyTheirRows();
    void fillDisarmsAnUnreadableRemind();
    void stillListedDropsGoneAndRearmed();
    void removalKeepsTheSelectedReminder_data();
    void removalKeepsTheSelectedReminder();
    void blankRowsAreNotSelectable();
    void alarmCountdownRunsTenSeconds();
    void alarmCancelOffersTheNextOkDropsTheRest();

private:
    TasksDb m;
    FakeClock clock;
};

// The unit column holds the numeric value of SnoozeUnit: 0 for minutes, 1 for hours, 2 for days, 3
// for weeks.
void TestReminderLogic::snoozeMoment_data()
{
    QTest::addColumn<Moment>("now");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<Moment>("expected");
    // The odd seconds are there to be dropped: 14:03:47.250 plus 10 minutes is expected as 14:13,
    // and plus 2 hours as 16:03.
    const Moment t = *Moment::fromDateTime(QDate(2025, 3, 3), QTime(14, 3, 47, 250));
    // Day and week snoozes do not keep the time of day but land at this fixed morning moment.
    const Moment eight = *Moment::fromDateTime(QDate(2025, 3, 4), QTime(8, 0, 0, 546));
    QTest::newRow("10 minutes") << t << 10 << 0 << at(2025, 3, 3, 14, 13);
    QTest::newRow("2 hours") << t << 2 << 1 << at(2025, 3, 3, 16, 3);
    QTest::newRow("1 day at 23:59") << at(2025, 3, 3, 23, 59) << 1 << 2 << eight;
    // Days are counted by date, not as 24 hours or as the next morning: 07:00 on 3 March skips
    // that day's 08:00 and gives 4 March, the same result as 23:59.
    QTest::newRow("1 day at 07:00 is tomorrow") << at(2025, 3, 3, 7, 0) << 1 << 2 << eight;
    // One week from 3 March is 10 March, which is six days after the 4 March held in eight.
    QTest::newRow("1 week") << t << 1 << 3 << eight.addDays(6);
    // 100 hours are 4 days and 4 hours, so 3 March 14:03 becomes 7 March 18:03. However long it
    // is, a snooze given in hours is not moved to the morning.
    QTest::newRow("100 hours") << t << 100 << 1 << at(2025, 3, 7, 18, 3);
}

void TestReminderLogic::snoozeMoment()
{
    QFETCH(Moment, now);
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(Moment, expected);
    QCOMPARE(computeSnoozeMoment(now, amount, SnoozeUnit(unit)), expected);
}

void TestReminderLogic::dailySeriesIsDetachedAndGiven()
{
    // Daily at 09:00, 15 minutes before, shut down, an existing sound; ticked at 08:45.
    AppointmentRecord series = reminded(QStringLiteral("Stand-up"), at(2025, 3, 3, 9), 15);
    series.repeat = QStringLiteral("11");
    series.countVal = 1;
    series.alarmAction = QStringLiteral("2");
    series.playSound = QStringLiteral("Y");
    series.soundFile = QStringLiteral("/sounds/bell.wav");
    const qint64 seriesId = m.store(series);
    clock.set(at(2025, 3, 3, 8, 45));

    // The last argument decides which sound files count as existing, so the test needs no file on
    // disk.
    AppointmentReminderStore store(m.db, clock, true, [](const QString &f) { return f == "/sounds/bell.wav"; });
    const ReminderFill fill = store.fill();
    QCOMPARE(fill.errors, QStringList());
    QCOMPARE(fill.listed.size(), 1);
    // The due day was split off into a row of its own, and that row is listed instead of the
    // series. Answering it therefore cannot end the reminders of the days to come.
    QVERIFY(fill.listed[0].id != seriesId);
    QCOMPARE(fill.listed[0].title, QStringLiteral("Stand-up"));
    QCOMPARE(fill.sound, QStringLiteral("/sounds/bell.wav"));
    QCOMPARE(fill.alarmActions, QList<int>{2});

    // Listed, not spent: the occurrence keeps its reminder until the window answers it.
    const AppointmentRecord today = *m.read(fill.listed[0].id);
    QCOMPARE(today.bDate, std::optional(at(2025, 3, 3, 9)));
    QCOMPARE(today.repeat, std::optional<QString>("0"));
    QCOMPARE(today.remindCheck, std::optional<QString>("L"));
    QCOMPARE(today.remind, std::optional(at(2025, 3, 3, 8, 45)));
    QCOMPARE(today.modified, std::optional(clock.now()));
    // The series goes on tomorrow, armed.
    const QList<AppointmentRecord> rows = m.all();
    // The rest of the series is found by what it holds, still repeating and armed, so the test
    // does not depend on which row carries it after the split.
    const auto rest = std::find_if(rows.begin(), rows.end(), [](const AppointmentRecord &r) {
        return r.repeat != QStringLiteral("0") && r.remindCheck == QStringLiteral("Y");
    });
    QVERIFY(rest != rows.end());
    QCOMPARE(rest->remind, std::optional(at(2025, 3, 4, 8, 45)));

    // A second fill in the same minute finds nothing.
    QCOMPARE(store.fill().listed.size(), 0);

    // Dismissing also clears the remind moment.
    QVERIFY(store.dismiss({fill.listed[0].id}));
    QCOMPARE(m.read(fill.listed[0].id)->remindCheck, std::optional<QString>("G"));
    QCOMPARE(m.read(fill.listed[0].id)->remind, std::nullopt);
}

void TestReminderLogic::unansweredRemindersComeAgainAfterARestart()
{
    // A run lists two reminders, answers one, and ends without closing its window.
    const qint64 a = m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 10), 10));
    const qint64 b = m.store(reminded(QStringLiteral("B"), at(2025, 3, 3, 10), 5));
    const qint64 off = m.store(reminded(QStringLiteral("Off"), at(2025, 3, 3, 10), 5));
    clock.set(at(2025, 3, 3, 9, 58));
    {
        // The inner scope ends this store while b and off are still at "L", as a run that stops
        // with its window open would leave them.
        AppointmentReminderStore run(m.db, clock, true);
        QCOMPARE(run.fill().listed.size(), 3);
        QVERIFY(run.dismiss({a}));
    }
    // An outside tool emptied a listed reminder meanwhile.
    RowValues emptied;
    // The row stays at "L" but has no moment to come due at, so it has to end at "G" and must not
    // be listed again.
    emptied.setNull(QStringLiteral("Remind"));
    QVERIFY(m.db.updateById(QStringLiteral("Tasks"), off, emptied) == WriteResult::Ok);

    QVERIFY(rearmUnansweredReminders(m.db));
    AppointmentReminderStore next(m.db, clock, true);
    QCOMPARE(next.fill().listed, (QList<ListedReminder>{{b, "B"}}));
    QCOMPARE(m.read(a)->remindCheck, std::optional<QString>("G"));
    QCOMPARE(m.read(off)->remindCheck, std::optional<QString>("G"));
    // Nothing left to arm is no write.
    QVERIFY(next.dismiss({b}));
    // The stamp is taken after the dismissal because that is itself a write. All three rows are
    // now at "G", so an equal stamp afterwards shows that rearming wrote nothing.
    const Database::ChangeStamp before = *m.db.changeStamp();
    QVERIFY(rearmUnansweredReminders(m.db));
    QCOMPARE(*m.db.changeStamp(), before);
}

void TestReminderLogic::unansweredRemindersAreLookedUpByIndex()
{
    // Run at every start: it must not read every appointment and contact.
    QSqlQuery plan = m.db.query();
    QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + unansweredRemindersQuery()));
    // The query has two placeholders, one for the appointments and one for the contacts, and both
    // look for the listed mark.
    plan.addBindValue(QString(ListedRemindCheck));
    plan.addBindValue(QString(ListedRemindCheck));
    QVERIFY2(plan.exec(), qPrintable(plan.lastError().text()));
    QStringList steps;
    // Column 3 of SQLite's query plan holds the readable description of a step. "COVERING INDEX"
    // in it means that the index alone answers the query and no table row is read.
    while (plan.next())
        steps << plan.value(3).toString();
    const QString joined = steps.join(QLatin1Char('|'));
    QVERIFY2(joined.contains(QLatin1String("COVERING INDEX Tasks_Listed")), qPrintable(joined));
    QVERIFY2(joined.contains(QLatin1String("COVERING INDEX AddressBook_Listed")), qPrintable(joined));
}

void TestReminderLogic::threeDueAtOnceInRemindOrder()
{
    // The remind moments are 09:50 for A, 09:40 for B and 09:55 for C, so the expected order B, A,
    // C differs from the order of storing. C is due exactly at the clock's 09:55, while Later, at
    // 10:55, is not.
    AppointmentRecord a = reminded(QStringLiteral("A"), at(2025, 3, 3, 10), 10);
    a.playSound = QStringLiteral("Y");
    a.soundFile = QStringLiteral("C:\\Windows\\Media\\ding.wav"); // missing: the next row supplies it
    AppointmentRecord b = reminded(QStringLiteral("B"), at(2025, 3, 3, 10), 20);
    b.playSound = QStringLiteral("Y");
    b.soundFile = QStringLiteral("/sounds/b.wav");
    b.alarmAction = QStringLiteral("1");
    // Lines end in CR LF and one is blank: the blank one is dropped and the others are handed on
    // unchanged, with their quotes, shell characters and spaces.
    b.alarmTasks = QStringLiteral("/bin/x \"y\"; $(z)\r\n\r\nhttps://x.org/a b\r\n");
    AppointmentRecord c = reminded(QStringLiteral("C"), at(2025, 3, 3, 10), 5);
    c.playSound = QStringLiteral("Y");
    c.soundFile = QStringLiteral("/sounds/c.wav");
    AppointmentRecord later = reminded(QStringLiteral("Later"), at(2025, 3, 3, 11), 5);
    const qint64 ia = m.store(a), ib = m.store(b), ic = m.store(c);
    m.store(later);
    clock.set(at(2025, 3, 3, 9, 55));

    AppointmentReminderStore store(m.db, clock, true, [](const QString &f) { return f.startsWith("/sounds/"); });
    const ReminderFill fill = store.fill();
    QCOMPARE(fill.listed, (QList<ListedReminder>{{ib, "B"}, {ia, "A"}, {ic, "C"}}));
    // B comes first in remind order and its file exists, so its sound is chosen over C's.
    QCOMPARE(fill.sound, QStringLiteral("/sounds/b.wav"));
    // B is 15 minutes late here and its files are still handed over, unlike the system actions,
    // which have a five minute limit.
    QCOMPARE(fill.filesToOpen, (QStringList{"/bin/x \"y\"; $(z)", "https://x.org/a b"}));
    QCOMPARE(fill.alarmActions, QList<int>());
}

void TestReminderLogic::aRowThatCannotBeWrittenStopsNoOther()
{
    // The disk refuses to mark "Broken" listed: neither its plain row nor the series' detached
    // occurrence is listed, and the series is left as it was.
    QVERIFY(m.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Remind_Check ON Tasks "
                                     "WHEN NEW.Task = 'Broken' AND NEW.Remind_Check = 'L' "
                                     "BEGIN SELECT RAISE(ABORT, 'disk says no'); END")));
    const qint64 plain = m.store(reminded(QStringLiteral("Broken"), at(2025, 3, 3, 10), 10));
    AppointmentRecord series = reminded(QStringLiteral("Broken"), at(2025, 3, 3, 10), 15);
    series.repeat = QStringLiteral("11");
    series.countVal = 1;
    const qint64 seriesId = m.store(series);
    const qint64 fine = m.store(reminded(QStringLiteral("Fine"), at(2025, 3, 3, 10), 5));
    // In remind order this row (09:55) comes after the series (09:45) and the plain row (09:50),
    // so it is listed only if the fill goes on after both failures.
    clock.set(at(2025, 3, 3, 9, 58));

    AppointmentReminderStore store(m.db, clock, true);
    const ReminderFill fill = store.fill();
    QCOMPARE(fill.listed, (QList<ListedReminder>{{fine, "Fine"}}));
    // One error for the plain row and one for the series.
    QCOMPARE(fill.errors.size(), 2);
    QVERIFY(fill.errors.first().contains(QStringLiteral("disk says no")));
    QCOMPARE(m.read(fine)->remindCheck, std::optional<QString>("L"));
    QCOMPARE(m.read(plain)->remindCheck, std::optional<QString>("Y"));
    QCOMPARE(m.all().size(), 3); // no occurrence left behind
    QCOMPARE(m.read(seriesId)->remind, series.remind);
    QCOMPARE(m.read(seriesId)->bDate, series.bDate);
}

void TestReminderLogic::systemActionOnlyWhenAtMostFiveMinutesLate_data()
{
    QTest::addColumn<Moment>("remind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("queued");
    // The clock stands at 10:00, so 09:54 is six minutes late and loses its action, while 09:55 is
    // exactly five minutes late and keeps it.
    QTest::newRow("09:54 late") << at(2025, 3, 3, 9, 54) << "2" << QList<int>();
    QTest::newRow("09:55 in time") << at(2025, 3, 3, 9, 55) << "2" << QList<int>{2};
    QTest::newRow("restart") << at(2025, 3, 3, 10) << "3" << QList<int>{3};
    QTest::newRow("log off") << at(2025, 3, 3, 10) << "4" << QList<int>{4};
    QTest::newRow("unknown code") << at(2025, 3, 3, 10) << "7" << QList<int>();
}

void TestReminderLogic::systemActionOnlyWhenAtMostFiveMinutesLate()
{
    QFETCH(Moment, remind);
    QFETCH(QString, code);
    QFETCH(QList<int>, queued);
    AppointmentRecord r = reminded(QStringLiteral("Off"), at(2025, 3, 3, 10, 30), 30);
    // Replaces the 10:00 that follows from 30 minutes before 10:30, so that lateness can vary
    // while the appointment stays the same.
    r.remind = remind;
    r.alarmAction = code;
    m.store(r);
    clock.set(at(2025, 3, 3, 10));
    AppointmentReminderStore store(m.db, clock, true);
    const ReminderFill fill = store.fill();
    // Lateness or an unknown code costs only the action; the reminder itself is listed in every
    // case.
    QCOMPARE(fill.listed.size(), 1);
    QCOMPARE(fill.alarmActions, queued);
}

void TestReminderLogic::snoozeAndCompleteWriteOnlyTheirRows()
{
    const qint64 a = m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 10), 10));
    const qint64 b = m.store(reminded(QStringLiteral("B"), at(2025, 3, 3, 10), 10));
    clock.set(at(2025, 3, 3, 9, 50));
    AppointmentReminderStore store(m.db, clock, true);
    QCOMPARE(store.fill().listed.size(), 2);

    clock.set(at(2025, 3, 3, 14, 3));
    const Moment snoozeAt = computeSnoozeMoment(clock.now(), 10, SnoozeUnit::Minutes);
    // The row disappears between listing and snoozing. The snooze must still report success and
    // move a, since a missing row is not a failure.
    QVERIFY(m.db.deleteById(QStringLiteral("Tasks"), b) == WriteResult::Ok);
    QVERIFY(store.snooze({a, b}, snoozeAt));
    QCOMPARE(m.all().size(), 1); // the deleted row is not written back
    const AppointmentRecord sa = *m.read(a);
    QCOMPARE(sa.remind, std::optional(at(2025, 3, 3, 14, 13)));
    QCOMPARE(sa.remindCheck, std::optional<QString>("Y"));
    QCOMPARE(sa.modified, std::optional(clock.now()));

    // The snooze has just armed this row again for 14:13; completing it must take that reminder
    // away too, or it would come up for a finished appointment.
    QVERIFY(store.markCompleted(a));
    const AppointmentRecord ca = *m.read(a);
    QCOMPARE(ca.completion, std::optional<qint64>(100));
    QCOMPARE(ca.remindCheck, std::optional<QString>("G"));
    QCOMPARE(ca.remind, std::nullopt);
}

void TestReminderLogic::fillDisarmsAnUnreadableRemind()
{
    const qint64 due = m.store(reminded(QStringLiteral("Due"), at(2025, 3, 3, 10), 10));
    const qint64 damaged = m.store(reminded(QStringLiteral("Damaged"), at(2025, 3, 3, 10), 10));
    // Written by plain SQL to get a text into the column that cannot be read as a moment.
    QVERIFY(m.db.exec(QStringLiteral("UPDATE Tasks SET Remind = 'soon' WHERE ID = ?"), {damaged}));
    clock.set(at(2025, 3, 3, 9, 50));
    AppointmentReminderStore store(m.db, clock, true);
    const ReminderFill fill = store.fill();
    QCOMPARE(fill.listed.size(), 1);
    QCOMPARE(fill.listed.first().id, due);
    QCOMPARE(m.read(damaged)->remindCheck, std::optional<QString>("G"));
    // No armed entry remains: the due row is at "L" and the damaged one at "G", so later fills do
    // not meet it again.
    QCOMPARE(ReminderQueue(m.db, ReminderQueue::Table::Appointments).entries().size(), 0);
}

void TestReminderLogic::stillListedDropsGoneAndRearmed()
{
    const qint64 a = m.store(reminded(QStringLiteral("A"), at(2025, 3, 3, 10), 10));
    clock.set(at(2025, 3, 3, 9, 50));
    AppointmentReminderStore store(m.db, clock, true);
    store.fill();
    QCOMPARE(store.stillListed(a), std::optional(ListedReminder{a, "A"}));
    QVERIFY(store.snooze({a}, at(2025, 3, 3, 12)));
    // The row still exists, but the snooze armed it again, so a window should no longer show it.
    // An id without a row gives the same answer.
    QCOMPARE(store.stillListed(a), std::nullopt);
    QCOMPARE(store.stillListed(9999), std::nullopt);
}

void TestReminderLogic::removalKeepsTheSelectedReminder_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selected");
    QTest::addColumn<qint64>("selectedIdAfter");
    // Rows 0, 1 and 2 hold the ids 10, 11 and 12. When the selected last row goes, the selection
    // falls back to the new last one, id 11; when the first goes, the next moves up into its
    // place.
    QTest::newRow("selected last of three") << 2 << 2 << qint64(11);
    QTest::newRow("selected first") << 0 << 0 << qint64(11);
    // The selected reminder stays the same although its row changes: id 12 moves from row 2 to row
    // 1.
    QTest::newRow("row above the selection") << 0 << 2 << qint64(12);
    QTest::newRow("row below the selection") << 2 << 0 << qint64(10);
}

void TestReminderLogic::removalKeepsTheSelectedReminder()
{
    QFETCH(int, removed);
    QFETCH(int, selected);
    QFETCH(qint64, selectedIdAfter);
    ReminderListModel model;
    model.setMinimumRows(4);
    model.append({{10, "A"}, {11, "B"}, {12, "C"}});
    QCOMPARE(model.rowCount(), 4);
    // The result is the row to select after the removal, counted in the shortened list.
    const int next = model.removeReminder(removed, selected);
    QCOMPARE(model.reminderCount(), 2);
    // Two reminders are left, and blank rows fill the list up to its minimum of four.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.idAt(next), selectedIdAfter);
}

void TestReminderLogic::blankRowsAreNotSelectable()
{
    ReminderListModel model;
    model.setMinimumRows(4);
    model.append({{10, "A"}});
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    QCOMPARE(model.flags(model.index(1, 0)), Qt::NoItemFlags);
    model.append({{11, "B"}, {12, "C"}, {13, "D"}, {14, "E"}});
    // Five reminders exceed the minimum of four, so no blank row is added.
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(4, 0)).toString(), QStringLiteral("E"));
    // The reminder below moves up each time, so row 0 stays the one to select. Three of the five
    // remain, padded to four rows.
    QCOMPARE(model.removeReminder(0, 0), 0);
    QCOMPARE(model.removeReminder(0, 0), 0);
    QCOMPARE(model.rowCount(), 4);
    // Positions count from 1 for display, and a row past the end is held at the last reminder: row
    // 5 of 3 gives 3.
    QCOMPARE(reminderPosition(0, 3).number, 1);
    QCOMPARE(reminderPosition(5, 3).number, 3);
}

void TestReminderLogic::alarmCountdownRunsTenSeconds()
{
    AlarmActionQueue q;
    // True tells the caller to call show(), which takes the first code out of the queue and starts
    // its countdown.
    QVERIFY(q.append({2, 7}));
    q.show();
    QCOMPARE(q.current(), 2);
    QCOMPARE(q.queued(), 0); // the unknown code 7 was never queued
    // The label keeps its own trailing space and gets another before the number, hence the two
    // spaces.
    QCOMPARE(alarmCountdownText(QStringLiteral("Time remaining: "), q.secondsLeft()), QStringLiteral("Time remaining:  10"));
    // A hand-over while counting only appends.
    QVERIFY(!q.append({4}));
    // Nine ticks go from 10 to 1 without a result. The tenth returns true, the sign that time is
    // up, and closes the queue, dropping the appended 4.
    for (int i = 0; i < 9; ++i)
        QVERIFY(!q.tick());
    QCOMPARE(q.secondsLeft(), 1);
    QVERIFY(q.tick());
    QCOMPARE(q.state(), AlarmActionQueue::State::Closed);
    QCOMPARE(q.queued(), 0);
    // A tick after closing reports nothing, so the same action cannot be triggered twice.
    QVERIFY(!q.tick());
}

void TestReminderLogic::alarmCancelOffersTheNextOkDropsTheRest()
{
    AlarmActionQueue q;
    q.append({2, 3, 4});
    q.show();
    q.tick();
    // True means that another code is left. It is not current yet: the queue waits until show() is
    // called.
    QVERIFY(q.cancel());
    QCOMPARE(q.state(), AlarmActionQueue::State::Waiting);
    QVERIFY(q.append({})); // a hand-over while waiting shows at once
    q.show();
    QCOMPARE(q.current(), 3);
    // The tick spent on the cancelled action does not carry over; each action gets the full ten
    // seconds.
    QCOMPARE(q.secondsLeft(), 10);
    // Confirming returns the code to carry out and discards the 4 still queued.
    QCOMPARE(q.confirm(), 3);
    QCOMPARE(q.queued(), 0);
    QCOMPARE(q.state(), AlarmActionQueue::State::Closed);

    // A closed queue can be used again. With nothing behind the cancelled action, cancel() returns
    // false and closes it.
    q.append({4});
    q.show();
    QVERIFY(!q.cancel());
    QCOMPARE(q.state(), AlarmActionQueue::State::Closed);
}

QTEST_GUILESS_MAIN(TestReminderLogic)
#include "tst_reminderlogic.moc"
