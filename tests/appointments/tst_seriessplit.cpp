/*
 * Checks how a repeating appointment row is split when one occurrence is changed or dropped, and
 * how the occurrence whose reminder is due gets detached. Most tests store a series in a scratch
 * Tasks table, call split() or detachDueOccurrence(), and compare the rows read back, in stored
 * order, with expected ones. A few build a plan first and apply it later, or inspect the plan
 * without a database. The fixture's database and fixed clock are shared by the test functions, so
 * init() resets the table before each one.
 */
#include "appointments/duedetach.h"
#include "appointments/seriessplit.h"
#include "tasksdb.h"

#include "../support/fakeclock.h"

#include <QTest>

#include <limits>



namespace {

// The clock is fixed at this moment, so a written row has a known modified value and whole records
// can be compared with ==. It lies after several split days used below, so some reminders are
// expected as armed although their time has passed.
const Moment Now = at(2025, 3, 20, 12, 0);

// "11" every n days; no end unless given.
AppointmentRecord everyDays(int n, Moment begin, Moment end, std::optional<Moment> perDate = std::nullopt)
{
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("Team"), begin, end);
    r.repeat = QStringLiteral("11");
    r.countVal = n;
    // An end needs both fields: perType "2" makes perDate count as the last day. Without perDate,
    // both keep what TasksDb::appointment() gave them.
    if (perDate) {
        r.perType = QStringLiteral("2");
        r.perDate = perDate;
    }
    return r;
}

// Arms the reminder at the begin of the row's first occurrence. The lead is stored twice, as an
// amount with unit "0" (minutes) and as the moment it works out to: a 09:00 begin with 15 minutes
// gives remind = 08:45. bDate must be set, because it is dereferenced. The record is taken by
// value, so the caller's own copy stays unarmed.
AppointmentRecord withReminder(AppointmentRecord r, int minutes)
{
    r.remindCheck = QStringLiteral("Y");
    r.remindBefore = minutes;
    r.remindBeforeVal = QStringLiteral("0");
    r.remind = r.bDate->addMinutes(-minutes);
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, except init() and the slots ending in _data, which
// fill the table for the slot of the same name. The order of row checks matters throughout: the
// series row has the lowest id, then comes the continuation if there is one, then the plain row
// for the split day.
class TestSeriesSplit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void firstOccurrence();
    void laterOccurrence();
    void seriesEndingOnTheSplitDay();
    void onlyRemainingOccurrence();
    void fromReminder();
    void midnightEndingFirstOccurrence();
    void copyRules();
    void reminderLeadOfDamagedRows_data();
    void reminderLeadOfDamagedRows();
    void laterOccurrenceOfEachCode_data();
    void laterOccurrenceOfEachCode();
    void nonOccurrenceDayWritesNothing_data();
    void nonOccurrenceDayWritesNothing();
    void failedWriteLeavesTableUnchanged();
    void goneSeriesIsReported();
    void callerHeldTransaction();
    void anchorOffTheWeeklyPatternIsNeverEndedBeforeIt();
    void offPatternAnchorSplitsAsFirstOccurrence_data();
    void offPatternAnchorSplitsAsFirstOccurrence();

    void dueOccurrence_data();
    void dueOccurrence();
    void detachIsAReminderSplit();
    void detachRefusesRowsNotDue();
    void detachOfASeriesArmedLater();

private:
    // Uses the form that takes a row id and so works from the row as it is stored at the time of
    // the call. Tests that need a plan older than the row's current state call planSeriesSplit()
    // and applySeriesSplit() themselves.
    SplitResult split(qint64 id, QDate date, bool deleteMode, bool fromReminder = false, bool sundayFirst = true)
    {
        return splitRecurringSeries(m.db, id, SplitRequest{date, deleteMode, fromReminder}, sundayFirst, clock);
    }

    TasksDb m;
    FakeClock clock{Now};
};

// Qt Test calls this before each test function and before each data row, but not between the
// rounds of a loop inside a test. Loops that need an empty table clear it themselves. If the reset
// fails here, the test function that follows is not run.
void TestSeriesSplit::init()
{
    QVERIFY(m.reset());
}

// Splitting off the begin day ends nothing: the series row is updated in place and begins at its
// next occurrence, 3 March + 7 days = 10 March. Keeping the day adds a plain row for 3 March and
// acts on that. Dropping it adds no row, so the series itself is the row to act on.
void TestSeriesSplit::firstOccurrence()
{
    for (const bool deleteMode : {false, true}) {
        // Both rounds run within one init(), so the rows of the first round must go before the
        // second counts its own.
        QVERIFY(m.db.exec(QStringLiteral("DELETE FROM Tasks")));
        const AppointmentRecord series = everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10));
        const qint64 id = m.store(series);
        const SplitResult r = split(id, QDate(2025, 3, 3), deleteMode);
        QCOMPARE(r.status, SplitStatus::Done);

        const QList<AppointmentRecord> rows = m.all();
        QCOMPARE(rows.size(), deleteMode ? 1 : 2);
        // The expected row is a copy of the stored one with just the changed fields set. Comparing
        // the whole record therefore also catches a split that alters a field it should leave
        // alone.
        AppointmentRecord moved = series;
        moved.id = id;
        moved.bDate = at(2025, 3, 10, 9);
        moved.endDate = at(2025, 3, 10, 10);
        moved.modified = Now;
        QCOMPARE(rows[0], moved);
        if (deleteMode) {
            QCOMPARE(r.actOnId, std::optional(id));
            continue;
        }
        const AppointmentRecord &plain = rows[1];
        QCOMPARE(r.actOnId, plain.id);
        QCOMPARE(plain.bDate, std::optional(at(2025, 3, 3, 9)));
        QCOMPARE(plain.endDate, std::optional(at(2025, 3, 3, 10)));
        // A plain row has repeat "0", a zero count and no end date, so nothing of the pattern is
        // left on it.
        QCOMPARE(plain.repeat, std::optional<QString>("0"));
        QCOMPARE(plain.countVal, std::optional<qint64>(0));
        QCOMPARE(plain.perDate, std::nullopt);
        QCOMPARE(plain.modified, std::optional(Now));
    }
}

// A split in the middle cuts the series in three. Of the occurrences 3, 10, 17, 24 March and so
// on, the old row keeps 3 and 10, a new series begins on 24, and 17 becomes a plain row.
void TestSeriesSplit::laterOccurrence()
{
    const AppointmentRecord series = everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    const qint64 id = m.store(series);
    const SplitResult r = split(id, QDate(2025, 3, 17), false);
    QCOMPARE(r.status, SplitStatus::Done);

    const QList<AppointmentRecord> rows = m.all();
    QCOMPARE(rows.size(), 3);
    AppointmentRecord ended = series;
    ended.id = id;
    // The new end is the day of the last occurrence kept, 10 March, and not the day before the
    // split one, 16 March.
    ended.perDate = at(2025, 3, 10);
    ended.perType = QStringLiteral("2");
    ended.modified = Now;
    QCOMPARE(rows[0], ended);

    // The continuation is posted before the plain row, and the plain row is acted on.
    const AppointmentRecord &rest = rows[1];
    QCOMPARE(rest.bDate, std::optional(at(2025, 3, 24, 9)));
    QCOMPARE(rest.endDate, std::optional(at(2025, 3, 24, 10)));
    QCOMPARE(rest.repeat, std::optional<QString>("11"));
    QCOMPARE(rest.countVal, std::optional<qint64>(7));
    // The series had no end, so the continuation has none either. The end just given to the old
    // row must not be copied into it.
    QCOMPARE(rest.perType, std::optional<QString>("0"));
    QCOMPARE(rest.perDate, std::nullopt);
    const AppointmentRecord &plain = rows[2];
    QCOMPARE(r.actOnId, plain.id);
    QCOMPARE(plain.bDate, std::optional(at(2025, 3, 17, 9)));
    QCOMPARE(plain.repeat, std::optional<QString>("0"));

    // Dropping the occurrence instead acts on the continuation.
    QVERIFY(m.db.exec(QStringLiteral("DELETE FROM Tasks")));
    const qint64 id2 = m.store(series);
    const SplitResult d = split(id2, QDate(2025, 3, 17), true);
    const QList<AppointmentRecord> rows2 = m.all();
    QCOMPARE(rows2.size(), 2);
    QCOMPARE(d.actOnId, rows2[1].id);
    QCOMPARE(rows2[1].bDate, std::optional(at(2025, 3, 24, 9)));
}

// The series has occurrences on 3, 10 and 17 March and ends on the 17th. Splitting off the last
// one leaves nothing to continue, so the old row is shortened to 10 March and no new series is
// written.
void TestSeriesSplit::seriesEndingOnTheSplitDay()
{
    for (const bool deleteMode : {false, true}) {
        QVERIFY(m.db.exec(QStringLiteral("DELETE FROM Tasks")));
        AppointmentRecord series = everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10), at(2025, 3, 17));
        series.perType = QStringLiteral("1");
        series.repeatCount = 3;
        const qint64 id = m.store(series);
        const SplitResult r = split(id, QDate(2025, 3, 17), deleteMode);
        QCOMPARE(r.status, SplitStatus::Done);
        const QList<AppointmentRecord> rows = m.all();
        QCOMPARE(rows.size(), deleteMode ? 1 : 2); // no continuation
        QCOMPARE(rows[0].perDate, std::optional(at(2025, 3, 10)));
        // An end that came from a count keeps its perType and its repeatCount of 3, although two
        // occurrences remain. Only perDate is moved.
        QCOMPARE(rows[0].perType, std::optional<QString>("1"));
        QCOMPARE(rows[0].repeatCount, std::optional<qint64>(3));
        // With neither a plain row nor a continuation, the shortened series is the row left to act
        // on.
        QCOMPARE(r.actOnId, deleteMode ? std::optional(id) : rows.last().id);
        if (!deleteMode)
            QCOMPARE(rows[1].bDate, std::optional(at(2025, 3, 17, 9)));
    }
}

// The end on 9 March lies before the second occurrence on 10 March, so 3 March is the whole
// series. Keeping the day turns the row into a plain one under its old id, with no insert.
// Dropping it deletes the row, and then there is no row to act on.
void TestSeriesSplit::onlyRemainingOccurrence()
{
    const AppointmentRecord series = everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10), at(2025, 3, 9));

    const qint64 keep = m.store(series);
    SplitResult r = split(keep, QDate(2025, 3, 3), false);
    QCOMPARE(r.status, SplitStatus::Done);
    QCOMPARE(r.actOnId, std::optional(keep));
    AppointmentRecord plain = series;
    plain.id = keep;
    plain.repeat = QStringLiteral("0");
    plain.countVal = 0;
    plain.perType = QStringLiteral("0");
    plain.perDate = std::nullopt;
    plain.modified = Now;
    QCOMPARE(m.all(), QList<AppointmentRecord>{plain});

    // The second series is stored beside the row already made plain. Comparing the table with that
    // one row shows that the deletion removed its own row and left the neighbour as it was.
    const qint64 drop = m.store(series);
    r = split(drop, QDate(2025, 3, 3), true);
    QCOMPARE(r.status, SplitStatus::Done);
    QCOMPARE(r.actOnId, std::nullopt);
    QCOMPARE(m.all(), QList<AppointmentRecord>{plain});
}

// With fromReminder set, the split day is the one being reminded. What stays before it is marked
// "G" with no remind time, and each row from that day on keeps "Y" and a remind time moved to its
// own begin.
void TestSeriesSplit::fromReminder()
{
    const AppointmentRecord series = withReminder(everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10)), 15);

    // A later occurrence: the part before it counts as reminded, the rest is re-armed.
    const qint64 id = m.store(series);
    QCOMPARE(split(id, QDate(2025, 3, 17), false, true).status, SplitStatus::Done);
    QList<AppointmentRecord> rows = m.all();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].remindCheck, std::optional<QString>("G"));
    QCOMPARE(rows[0].remind, std::nullopt);
    QCOMPARE(rows[1].remindCheck, std::optional<QString>("Y"));
    // The lead of 15 minutes is counted from the new begin: 24 March 09:00 gives 08:45 on the same
    // day.
    QCOMPARE(rows[1].remind, std::optional(at(2025, 3, 24, 8, 45)));
    QCOMPARE(rows[2].remindCheck, std::optional<QString>("Y"));
    // The fixed clock stands at 20 March, so this time has already passed. The row is still
    // expected to be armed, because this is the occurrence the reminder is for.
    QCOMPARE(rows[2].remind, std::optional(at(2025, 3, 17, 8, 45)));

    // The first occurrence: the series moves on and keeps its armed reminder.
    QVERIFY(m.db.exec(QStringLiteral("DELETE FROM Tasks")));
    const qint64 id2 = m.store(series);
    QCOMPARE(split(id2, QDate(2025, 3, 3), false, true).status, SplitStatus::Done);
    rows = m.all();
    QCOMPARE(rows[0].remindCheck, std::optional<QString>("Y"));
    QCOMPARE(rows[0].remind, std::optional(at(2025, 3, 10, 8, 45)));
    // The detached first occurrence keeps the original remind time, while the series row has moved
    // on by 7 days with its own.
    QCOMPARE(rows[1].remind, std::optional(at(2025, 3, 3, 8, 45)));

    // Without a pending reminder no row gets one.
    QVERIFY(m.db.exec(QStringLiteral("DELETE FROM Tasks")));
    AppointmentRecord given = series;
    given.remindCheck = QStringLiteral("G");
    given.remind = std::nullopt;
    const qint64 id3 = m.store(given);
    QCOMPARE(split(id3, QDate(2025, 3, 17), false, false).status, SplitStatus::Done);
    for (const AppointmentRecord &row : m.all()) {
        // A split copies the lack of a reminder too. The stored lead of 15 minutes alone must not
        // arm a new row when the series had "G" and no remind time.
        QCOMPARE(row.remind, std::nullopt);
        QCOMPARE(row.remindCheck, std::optional<QString>("G"));
    }
}

void TestSeriesSplit::midnightEndingFirstOccurrence()
{
    // 22:00 to 00:00 does not cover its end day: the 4 March occurrence is a later one.
    const AppointmentRecord series = everyDays(1, at(2025, 3, 3, 22), at(2025, 3, 4, 0));
    const qint64 id = m.store(series);
    QCOMPARE(split(id, QDate(2025, 3, 4), false).status, SplitStatus::Done);
    const QList<AppointmentRecord> rows = m.all();
    // Three rows prove the later-occurrence path. If 4 March were taken as part of the first
    // occurrence, the series would only move on and two rows would result.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].bDate, std::optional(at(2025, 3, 3, 22)));
    QCOMPARE(rows[0].perDate, std::optional(at(2025, 3, 3)));
    QCOMPARE(rows[1].bDate, std::optional(at(2025, 3, 5, 22)));
    // The end is carried over by length and not by day: two hours from 22:00 on 5 March reach
    // 00:00 on 6 March.
    QCOMPARE(rows[1].endDate, std::optional(at(2025, 3, 6, 0)));
    QCOMPARE(rows[2].bDate, std::optional(at(2025, 3, 4, 22)));
    QCOMPARE(rows[2].endDate, std::optional(at(2025, 3, 5, 0)));
}

// Fixes which fields a new row takes over, which it clears and which it normalises. The split is a
// middle one, so the continuation and the plain row are both checked against the same rules.
void TestSeriesSplit::copyRules()
{
    AppointmentRecord series = everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    series.ownerId = QStringLiteral("12");
    series.type = QStringLiteral("1");
    // The length is given because the data holds a zero byte. Without it QByteArray would stop
    // there and the test would no longer show that binary descriptions are copied whole.
    series.description = QByteArray("AMBR\x00\x01\x02\xfe", 8);
    series.completion = std::nullopt;
    series.alarmTasks = QStringLiteral("/bin/a\n/bin/b");
    series.remindAgain = QStringLiteral("Y");
    series.sVisible = QStringLiteral("Y");
    series.sColor = std::nullopt;
    series.sLeft = 40;
    series.sOnTop = QStringLiteral("Y");
    series.sTransparency = 153;
    const qint64 id = m.store(series);
    QCOMPARE(split(id, QDate(2025, 3, 17), false).status, SplitStatus::Done);
    const QList<AppointmentRecord> rows = m.all();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].sVisible, std::optional<QString>("Y")); // the series keeps its sticker
    // Skips the series row, which keeps its own values. The two remaining rows are both inserts.
    for (const AppointmentRecord &copy : rows.mid(1)) {
        QCOMPARE(copy.ownerId, std::nullopt);
        QCOMPARE(copy.type, std::optional<QString>("1"));
        QCOMPARE(copy.description, series.description);
        // A null completion becomes 0 in the copies, whereas the null sColor below stays null. The
        // two nulls are not treated alike.
        QCOMPARE(copy.completion, std::optional<qint64>(0));
        // The stored list is rewritten on copying: each entry, the last included, ends in CR LF,
        // whatever line ends the series row had.
        QCOMPARE(copy.alarmTasks, std::optional<QString>("/bin/a\r\n/bin/b\r\n"));
        QCOMPARE(copy.remindAgain, std::nullopt);
        // The copies take the sticker's position, transparency and on-top flag but are hidden, so
        // a split does not put further stickers on the screen.
        QCOMPARE(copy.sVisible, std::optional<QString>("N"));
        QCOMPARE(copy.sColor, std::nullopt);
        QCOMPARE(copy.sLeft, std::optional<qint64>(40));
        QCOMPARE(copy.sTop, std::nullopt);
        QCOMPARE(copy.sOnTop, std::optional<QString>("Y"));
        QCOMPARE(copy.sTransparency, std::optional<qint64>(153));
        QCOMPARE(copy.task, series.task);
        QCOMPARE(copy.priority, series.priority);
    }
}

// The new rows' reminders keep the series' lead. A lead the stored amount and unit cannot give
// (an unknown unit, an amount beyond the calendar) is the lead the row's own reminder shows.
void TestSeriesSplit::reminderLeadOfDamagedRows_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("leadMinutes");
    constexpr qint64 Max = std::numeric_limits<qint64>::max(), Min = std::numeric_limits<qint64>::min();
    QTest::newRow("15 minutes") << qint64(15) << "0" << 15;
    QTest::newRow("2 hours") << qint64(2) << "1" << 120;
    // A negative amount is valid and puts the reminder after the begin: -15 gives 09:15 for a
    // 09:00 occurrence.
    QTest::newRow("after the begin") << qint64(-15) << "0" << -15;
    // The 20 expected here and below is the lead of the row's own remind time, which the test sets
    // before it overwrites the amount and unit.
    QTest::newRow("unknown unit") << qint64(15) << "9" << 20;
    QTest::newRow("INT64_MAX weeks") << Max << "3" << 20;
    // The smallest 64-bit value has no positive counterpart, so even negating it to subtract the
    // lead would overflow.
    QTest::newRow("INT64_MIN minutes") << Min << "0" << 20;
    // This many days is 1.44 * 10^15 minutes, which still fits in 64 bits. A check for overflow in
    // minutes alone would let it through, so the calendar's range has to be checked as well.
    QTest::newRow("10^12 days") << qint64(1000000000000) << "2" << 20;
}

void TestSeriesSplit::reminderLeadOfDamagedRows()
{
    QFETCH(qint64, amount);
    QFETCH(QString, unit);
    QFETCH(int, leadMinutes);
    // The reminder is first armed 20 minutes ahead, at 08:40, and then amount and unit are
    // replaced without touching remind. The two sources of the lead now disagree, which is what
    // the fallback rows need.
    AppointmentRecord series = withReminder(everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10)), 20);
    series.id = 1;
    series.remindBefore = amount;
    series.remindBeforeVal = unit;
    const SeriesSplitPlan plan = planSeriesSplit(series, SplitRequest{QDate(2025, 3, 17), false, false}, true);
    // Both optionals are dereferenced below. QVERIFY leaves the function when it fails, so a
    // missing row is reported instead of read.
    QVERIFY(plan.plainRow && plan.continuation);
    QCOMPARE(plan.plainRow->remind, std::optional(at(2025, 3, 17, 9).addMinutes(-leadMinutes)));
    // The lead is applied to each new begin. For "2 hours" the plain row is reminded on 17 March
    // at 07:00 and the continuation on 24 March at 07:00.
    QCOMPARE(plan.continuation->remind, std::optional(at(2025, 3, 24, 9).addMinutes(-leadMinutes)));
}

void TestSeriesSplit::laterOccurrenceOfEachCode_data()
{
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("countVal");
    // Seven flags starting at Sunday, so "0101000" is Monday and Wednesday. The dow column counts
    // from 1 on Sunday in the same way, which makes 3 a Tuesday.
    QTest::addColumn<QString>("weekDays");
    QTest::addColumn<int>("dayM");
    QTest::addColumn<int>("monthY");
    QTest::addColumn<int>("wNum");
    QTest::addColumn<int>("dow");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("date");
    // The day of the last occurrence before the split one. An invalid date marks a row whose day
    // is not an occurrence, so the split must be refused.
    QTest::addColumn<QDate>("endedOn");
    QTest::addColumn<QDate>("continuesOn");
    // Every 2 weeks on Monday and Wednesday (weeks from Monday): 3, 5, 17, 19 March 2025.
    QTest::newRow("weekly: Wednesday") << "2" << 2 << "0101000" << 0 << 0 << 0 << 0 << QDate(2025, 3, 3)
                                       << QDate(2025, 3, 5) << QDate(2025, 3, 3) << QDate(2025, 3, 17);
    QTest::newRow("weekly: across the skipped week") << "2" << 2 << "0101000" << 0 << 0 << 0 << 0 << QDate(2025, 3, 3)
                                                     << QDate(2025, 3, 17) << QDate(2025, 3, 5) << QDate(2025, 3, 19);
    QTest::newRow("weekly: in the skipped week") << "2" << 2 << "0101000" << 0 << 0 << 0 << 0 << QDate(2025, 3, 3)
                                                 << QDate(2025, 3, 12) << QDate() << QDate();
    // The neighbours of Monday 10 March are Friday the 7th and Tuesday the 11th; the weekend is
    // stepped over backwards as well.
    QTest::newRow("weekdays: Monday") << "12" << 0 << "" << 0 << 0 << 0 << 0 << QDate(2025, 3, 3)
                                      << QDate(2025, 3, 10) << QDate(2025, 3, 7) << QDate(2025, 3, 11);
    // Day 31 falls on the last day of a shorter month: April's occurrence is the 30th. The next
    // one returns to 31 May, so the shortened day must not be carried into the continuation.
    QTest::newRow("monthly day 31: April") << "31" << 1 << "" << 31 << 0 << 0 << 0 << QDate(2025, 1, 31)
                                           << QDate(2025, 4, 30) << QDate(2025, 3, 31) << QDate(2025, 5, 31);
    QTest::newRow("monthly day 31: 29 April") << "31" << 1 << "" << 31 << 0 << 0 << 0 << QDate(2025, 1, 31)
                                              << QDate(2025, 4, 29) << QDate() << QDate();
    // The second Tuesday moves from year to year: 11 March 2025, 10 March 2026, 9 March 2027.
    // Adding a year to the date would miss it.
    QTest::newRow("yearly 2nd Tuesday of March") << "42" << 0 << "" << 0 << 3 << 2 << 3 << QDate(2025, 3, 11)
                                                 << QDate(2026, 3, 10) << QDate(2025, 3, 11) << QDate(2027, 3, 9);
}

void TestSeriesSplit::laterOccurrenceOfEachCode()
{
    QFETCH(QString, repeat);
    QFETCH(int, countVal);
    QFETCH(QString, weekDays);
    QFETCH(int, dayM);
    QFETCH(int, monthY);
    QFETCH(int, wNum);
    QFETCH(int, dow);
    QFETCH(QDate, first);
    QFETCH(QDate, date);
    QFETCH(QDate, endedOn);
    QFETCH(QDate, continuesOn);
    AppointmentRecord series = TasksDb::appointment(QStringLiteral("S"), Moment::fromDateTime(first, QTime(9, 0)).value(),
                                                    Moment::fromDateTime(first, QTime(10, 0)).value());
    series.repeat = repeat;
    series.countVal = countVal;
    series.weekDays = weekDays;
    series.dayM = dayM, series.monthY = monthY, series.wNum = wNum, series.dow = dow;
    const qint64 id = m.store(series);
    const SplitResult r = split(id, date, false, false, false);
    if (!endedOn.isValid()) {
        QCOMPARE(r.status, SplitStatus::NotAnOccurrence);
        QCOMPARE(m.all().size(), 1);
        return;
    }
    QCOMPARE(r.status, SplitStatus::Done);
    const QList<AppointmentRecord> rows = m.all();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].perDate, Moment::fromDate(endedOn));
    QCOMPARE(rows[1].bDate, Moment::fromDateTime(continuesOn, QTime(9, 0)));
    // The continuation keeps the repeat code, so it goes on by the same pattern and not as a run
    // of fixed intervals.
    QCOMPARE(rows[1].repeat, std::optional(repeat));
    QCOMPARE(rows[2].bDate, Moment::fromDateTime(date, QTime(9, 0)));
    QCOMPARE(rows[2].endDate, Moment::fromDateTime(date, QTime(10, 0)));
}

void TestSeriesSplit::nonOccurrenceDayWritesNothing_data()
{
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QDate>("date");
    // Every 7 days from Monday 3 March 2025; every weekday from the same Monday.
    QTest::newRow("between occurrences") << "11" << QDate(2025, 3, 12);
    QTest::newRow("before the first occurrence") << "11" << QDate(2025, 3, 2);
    QTest::newRow("weekday series on a Saturday") << "12" << QDate(2025, 3, 8);
    QTest::newRow("weekday series on a Sunday") << "12" << QDate(2025, 3, 16);
}

void TestSeriesSplit::nonOccurrenceDayWritesNothing()
{
    QFETCH(QString, repeat);
    QFETCH(QDate, date);
    AppointmentRecord series = withReminder(everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10)), 15);
    // Only the code is swapped; the count of 7 from everyDays() stays on the weekday rows too.
    series.repeat = repeat;
    const qint64 id = m.store(series);
    const QList<AppointmentRecord> before = m.all();
    for (const bool deleteMode : {false, true}) {
        // Asks for a reminder split, so a refusal must also leave the armed reminder as it is.
        // Comparing the full rows covers that along with modified.
        const SplitResult r = split(id, date, deleteMode, true);
        QCOMPARE(r.status, SplitStatus::NotAnOccurrence);
        QCOMPARE(r.actOnId, std::nullopt);
        QCOMPARE(m.all(), before);
    }
}

void TestSeriesSplit::failedWriteLeavesTableUnchanged()
{
    // The first write (the series row) succeeds; the second (an insert) fails.
    const qint64 id = m.store(everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10)));
    // An unrelated row, which must survive both the failed splits and the good one at the end.
    m.store(TasksDb::appointment(QStringLiteral("Other"), at(2025, 3, 5, 9), at(2025, 3, 5, 10)));
    const QList<AppointmentRecord> before = m.all();
    // RAISE(ABORT) undoes just the statement that fired the trigger and leaves the transaction
    // open with its earlier changes. The update of the series row is therefore undone only if the
    // split itself rolls back.
    QVERIFY(m.db.exec(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON Tasks "
                                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    // The two days take different paths: 3 March moves the series on, 17 March shortens it. Both
    // change the series row before they insert.
    for (const QDate date : {QDate(2025, 3, 3), QDate(2025, 3, 17)}) {
        const SplitResult r = split(id, date, false);
        QCOMPARE(r.status, SplitStatus::Failed);
        QVERIFY2(r.error.contains(QLatin1String("disk full")), qPrintable(r.error));
        QCOMPARE(r.actOnId, std::nullopt);
        QCOMPARE(m.all(), before);
    }
    // The connection is usable afterwards.
    QVERIFY(m.db.exec(QStringLiteral("DROP TRIGGER refuse_insert")));
    QCOMPARE(split(id, QDate(2025, 3, 17), false).status, SplitStatus::Done);
    // Three rows from the split plus the unrelated one.
    QCOMPARE(m.all().size(), 4);
}

void TestSeriesSplit::goneSeriesIsReported()
{
    const AppointmentRecord series = everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    const qint64 id = m.store(series);
    const qint64 other = m.store(TasksDb::appointment(QStringLiteral("Other"), at(2025, 3, 5, 9), at(2025, 3, 5, 10)));
    // Planning writes nothing, so a plan can outlive the row it was made from. That gap is opened
    // here by deleting the row after the plan is made.
    const SeriesSplitPlan plan = planSeriesSplit(*m.read(id), {QDate(2025, 3, 17), false, false}, true);
    QCOMPARE(plan.kind, SplitCase::LaterEnded);
    QCOMPARE(m.db.deleteById(QStringLiteral("Tasks"), id), WriteResult::Ok);
    const QList<AppointmentRecord> before = m.all();

    // Had the inserts run without the series row, the table would hold a continuation and a plain
    // row belonging to no series. The missing row must stop the whole plan.
    QCOMPARE(applySeriesSplit(m.db, plan, clock).status, SplitStatus::NoSuchRow);
    QCOMPARE(split(id, QDate(2025, 3, 17), false).status, SplitStatus::NoSuchRow);
    QCOMPARE(m.all(), before);
    QCOMPARE(m.all().first().id, std::optional(other));
}

void TestSeriesSplit::callerHeldTransaction()
{
    const qint64 id = m.store(everyDays(7, at(2025, 3, 3, 9), at(2025, 3, 3, 10)));
    // One plan serves both direct calls below, because each rollback brings the series row back to
    // the state the plan was made from.
    const SeriesSplitPlan plan = planSeriesSplit(*m.read(id), {QDate(2025, 3, 17), false, false}, true);
    const QList<AppointmentRecord> before = m.all();
    // The caller's transaction decides: rolled back here, whichever form wrote inside it.
    {
        // No commit follows, so leaving the block rolls everything back. If a split inside it had
        // committed for real, the comparison after the block would find three rows.
        Transaction outer(m.db);
        QVERIFY(outer.isActive());
        QCOMPARE(split(id, QDate(2025, 3, 17), false).status, SplitStatus::Done); // nests
        QCOMPARE(m.all().size(), 3);
    }
    QCOMPARE(m.all(), before);
    {
        Transaction outer(m.db);
        QCOMPARE(applySeriesSplit(m.db, plan, clock).status, SplitStatus::Done);
        QCOMPARE(m.all().size(), 3);
    }
    QCOMPARE(m.all(), before);
    {
        Transaction outer(m.db);
        // This form is called with the transaction already open and must give the same three rows
        // as the other two.
        QCOMPARE(applySeriesSplitInTransaction(m.db, plan, clock).status, SplitStatus::Done);
        QCOMPARE(m.all().size(), 3);
    }
    QCOMPARE(m.all(), before);
}

void TestSeriesSplit::anchorOffTheWeeklyPatternIsNeverEndedBeforeIt()
{
    // Weekly on Mondays, stored from a Wednesday (an import): the Wednesday is an occurrence of
    // its own, and splitting off the Monday after it ends the series on that Wednesday.
    AppointmentRecord series = TasksDb::appointment(QStringLiteral("Gym"), at(2025, 3, 5, 18), at(2025, 3, 5, 19));
    series.repeat = QStringLiteral("2");
    series.countVal = 1;
    series.weekDays = QStringLiteral("0100000");
    const qint64 id = m.store(series);
    const SplitResult r = split(id, QDate(2025, 3, 10), false, false, false);
    QCOMPARE(r.status, SplitStatus::Done);
    const QList<AppointmentRecord> rows = m.all();
    QCOMPARE(rows.size(), 3);
    // The Monday before the split day is 3 March, which is earlier than the begin on 5 March.
    // Stepping back by the pattern alone would end the series before it starts.
    QVERIFY(*rows[0].perDate >= rows[0].bDate->dateOf());
    QCOMPARE(rows[1].bDate, std::optional(at(2025, 3, 17, 18)));
    QCOMPARE(rows[2].bDate, std::optional(at(2025, 3, 10, 18)));
}

void TestSeriesSplit::offPatternAnchorSplitsAsFirstOccurrence_data()
{
    // Imported rows whose begin day the pattern never yields: the day lists show the begin day as
    // the first occurrence, so a split there must act on it.
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("countVal");
    QTest::addColumn<QString>("weekDays");
    QTest::addColumn<int>("dayM");
    QTest::addColumn<int>("monthY");
    QTest::addColumn<QDate>("anchor");
    QTest::addColumn<QDate>("perDate"); // invalid: no end
    QTest::addColumn<QDate>("movesTo"); // invalid: the anchor was the only occurrence
    // Every 2 weeks on Mondays, stored from Wednesday 5 March 2025: next is Monday 17 March.
    QTest::newRow("weekly, begin weekday not flagged") << "2" << 2 << "0100000" << 0 << 0 << QDate(2025, 3, 5)
                                                       << QDate() << QDate(2025, 3, 17);
    // The next occurrence can fall in the begin month itself: from 15 January, day 31 is still
    // ahead.
    QTest::newRow("monthly 31 from the 15th") << "31" << 1 << "" << 31 << 0 << QDate(2025, 1, 15) << QDate()
                                              << QDate(2025, 1, 31);
    // Day 10 of January is already past on the 15th, so the next one is counted two months on from
    // January, in March and not in February.
    QTest::newRow("monthly 10 from the 15th") << "31" << 2 << "" << 10 << 0 << QDate(2025, 1, 15) << QDate()
                                              << QDate(2025, 3, 10);
    QTest::newRow("yearly 10 March from January") << "41" << 0 << "" << 10 << 3 << QDate(2025, 1, 15) << QDate()
                                                  << QDate(2025, 3, 10);
    // Once 10 January has passed, the yearly date moves on to the next year.
    QTest::newRow("yearly 10 January from March") << "41" << 0 << "" << 10 << 1 << QDate(2025, 3, 15) << QDate()
                                                  << QDate(2026, 1, 10);
    // The end on 30 January is one day short of the next occurrence on the 31st, so the begin day
    // is the whole series.
    QTest::newRow("monthly 31, ending before the next") << "31" << 1 << "" << 31 << 0 << QDate(2025, 1, 15)
                                                        << QDate(2025, 1, 30) << QDate();
}

void TestSeriesSplit::offPatternAnchorSplitsAsFirstOccurrence()
{
    QFETCH(QString, repeat);
    QFETCH(int, countVal);
    QFETCH(QString, weekDays);
    QFETCH(int, dayM);
    QFETCH(int, monthY);
    QFETCH(QDate, anchor);
    QFETCH(QDate, perDate);
    QFETCH(QDate, movesTo);
    AppointmentRecord series = TasksDb::appointment(QStringLiteral("Imported"), Moment::fromDateTime(anchor, QTime(9, 0)).value(),
                                                    Moment::fromDateTime(anchor, QTime(10, 0)).value());
    series.repeat = repeat;
    series.countVal = countVal;
    series.weekDays = weekDays;
    series.dayM = dayM, series.monthY = monthY;
    if (perDate.isValid()) {
        series.perType = QStringLiteral("2");
        series.perDate = Moment::fromDate(perDate).value();
    }
    // The expected rows are the same for both week starts. For the weekly row, 5 March lies in the
    // week from the 2nd or from the 3rd, and two weeks on either one contains Monday the 17th.
    for (const bool sundayFirst : {false, true}) {
        // Passed as the failure message, because the same checks run for both week starts and the
        // line alone would not tell which one failed.
        const QByteArray week = sundayFirst ? "Sunday first" : "Monday first";
        // Splitting relies on the same rule as the day lists, so the begin day has to count as an
        // occurrence here before the split is tried.
        QVERIFY2(RecurrenceRules::occursOnDay(series.recurrenceRow(), anchor, sundayFirst), week);
        for (const bool deleteMode : {false, true}) {
            // init() ran once for this data row, while the loops make four splits that each need a
            // table of their own.
            QVERIFY(m.reset());
            const qint64 id = m.store(series);
            const SplitResult r = split(id, anchor, deleteMode, false, sundayFirst);
            QVERIFY2(r.status == SplitStatus::Done, week);
            const QList<AppointmentRecord> rows = m.all();
            if (movesTo.isValid()) {
                // The series moves on to its next occurrence, keeping its pattern.
                QCOMPARE(rows[0].id, std::optional(id));
                QCOMPARE(rows[0].bDate, Moment::fromDateTime(movesTo, QTime(9, 0)));
                QCOMPARE(rows[0].endDate, Moment::fromDateTime(movesTo, QTime(10, 0)));
                QCOMPARE(rows[0].repeat, std::optional(repeat));
                QCOMPARE(rows.size(), deleteMode ? 1 : 2);
                QCOMPARE(r.actOnId, deleteMode ? std::optional(id) : rows.last().id);
                if (!deleteMode) {
                    QCOMPARE(rows[1].bDate, series.bDate);
                    QCOMPARE(rows[1].endDate, series.endDate);
                    QCOMPARE(rows[1].repeat, std::optional<QString>("0"));
                }
            } else if (deleteMode) {
                QVERIFY(rows.isEmpty());
                QCOMPARE(r.actOnId, std::nullopt);
            } else {
                QCOMPARE(rows.size(), 1);
                QCOMPARE(r.actOnId, std::optional(id));
                QCOMPARE(rows[0].bDate, series.bDate);
                QCOMPARE(rows[0].repeat, std::optional<QString>("0"));
            }
        }
    }
    // The occurrence after the anchor ends the series on the anchor, never before it.
    if (movesTo.isValid()) {
        QVERIFY(m.reset());
        const qint64 id = m.store(series);
        QCOMPARE(split(id, movesTo, false, false, false).status, SplitStatus::Done);
        // For the weekly row, splitting off 17 March ends the series on Wednesday 5 March, its
        // begin day, although the pattern itself has no Wednesday.
        QCOMPARE(m.read(id)->perDate, Moment::fromDate(anchor));
    }
}

// Each row gives a series, the present moment and the occurrence expected to be detached: the
// latest one whose reminder time, its 09:00 begin less the lead, is not after now. The occurrence
// itself may still lie ahead.
void TestSeriesSplit::dueOccurrence_data()
{
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("countVal");
    QTest::addColumn<QString>("weekDays");
    QTest::addColumn<int>("dayM");
    QTest::addColumn<int>("monthY");
    QTest::addColumn<int>("wNum");
    QTest::addColumn<int>("dow");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("leadMinutes");
    QTest::addColumn<QDate>("perDate");
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<Moment>("now");
    QTest::addColumn<QDate>("due");

    const int h = 60, day = 24 * 60;
    const QDate noEnd;
    auto add = [&](const char *name, const char *repeat, int n, const char *days, int dayM, int monthY, int wNum,
                   int dow, QDate first, int lead, QDate end, bool sundayFirst, Moment now, QDate due) {
        QTest::newRow(name) << QString::fromLatin1(repeat) << n << QString::fromLatin1(days) << dayM << monthY
                            << wNum << dow << first << lead << end << sundayFirst << now << due;
    };
    const QDate mon4(2024, 3, 4);
    add("2 days: Monday due", "11", 2, "", 0, 0, 0, 0, mon4, 30, noEnd, true, at(2024, 3, 4, 8, 45), mon4);
    add("2 days: Wednesday due", "11", 2, "", 0, 0, 0, 0, mon4, 30, noEnd, true, at(2024, 3, 6, 8, 45), QDate(2024, 3, 6));
    // The limit is inclusive: at 08:30 sharp a reminder 30 minutes before 09:00 is due.
    add("2 days: reminder exactly now", "11", 2, "", 0, 0, 0, 0, mon4, 30, noEnd, true, at(2024, 3, 6, 8, 30), QDate(2024, 3, 6));
    // Wednesday's reminder at 08:30 is still ahead at 08:15, so Monday's remains the latest one
    // due.
    add("2 days: Wednesday not yet due", "11", 2, "", 0, 0, 0, 0, mon4, 30, noEnd, true, at(2024, 3, 6, 8, 15), mon4);
    add("2 days: Saturday", "11", 2, "", 0, 0, 0, 0, mon4, 30, noEnd, true, at(2024, 3, 9, 12), QDate(2024, 3, 8));
    // By 20 March later days would be due if the series went on, but it ended on the 10th, and
    // that day is chosen.
    add("daily ended", "11", 1, "", 0, 0, 0, 0, mon4, 30, QDate(2024, 3, 10), true, at(2024, 3, 20, 12), QDate(2024, 3, 10));
    add("weekdays: Monday early", "12", 0, "", 0, 0, 0, 0, mon4, 30, noEnd, true, at(2024, 3, 11, 8), QDate(2024, 3, 8));
    add("weekdays: Monday due", "12", 0, "", 0, 0, 0, 0, mon4, 30, noEnd, true, at(2024, 3, 11, 8, 45), QDate(2024, 3, 11));
    add("weekdays: Saturday", "12", 0, "", 0, 0, 0, 0, mon4, 30, noEnd, true, at(2024, 3, 9, 12), QDate(2024, 3, 8));
    // With weeks from Monday the occurrences are 6, 10, 20 and 24 March. On the 14th, the reminder
    // for the 20th is still three days off, so the 10th is due. Weeks from Sunday would give the
    // 17th instead, whose reminder falls at 09:00 on the 14th, so this row depends on the week
    // start.
    add("2 weeks Wed+Sun: 14 March", "2", 2, "1001000", 0, 0, 0, 0, QDate(2024, 3, 6), 3 * day, noEnd, false,
        at(2024, 3, 14, 10), QDate(2024, 3, 10));
    // The lead is longer than the gap between occurrences, if counted from now: the reminder for
    // Sunday the 24th fell at 09:00 on the 21st, an hour ago, and so it overtakes Wednesday the
    // 20th.
    add("2 weeks Wed+Sun: 21 March", "2", 2, "1001000", 0, 0, 0, 0, QDate(2024, 3, 6), 3 * day, noEnd, false,
        at(2024, 3, 21, 10), QDate(2024, 3, 24));
    add("18 months: July due", "31", 18, "", 15, 0, 0, 0, QDate(2024, 1, 15), day, noEnd, true,
        at(2025, 7, 14, 12), QDate(2025, 7, 15));
    add("18 months: July not yet", "31", 18, "", 15, 0, 0, 0, QDate(2024, 1, 15), day, noEnd, true,
        at(2025, 7, 13, 12), QDate(2024, 1, 15));
    add("12 months day 31: due", "31", 12, "", 31, 0, 0, 0, QDate(2024, 1, 31), h, noEnd, true,
        at(2025, 1, 31, 8, 30), QDate(2025, 1, 31));
    add("12 months day 31: not yet", "31", 12, "", 31, 0, 0, 0, QDate(2024, 1, 31), h, noEnd, true,
        at(2025, 1, 31, 7, 30), QDate(2024, 1, 31));
    add("monthly day 31: April", "31", 1, "", 31, 0, 0, 0, QDate(2024, 1, 31), h, noEnd, true,
        at(2024, 4, 30, 8, 30), QDate(2024, 4, 30));
    add("monthly day 31: March", "31", 1, "", 31, 0, 0, 0, QDate(2024, 1, 31), h, noEnd, true,
        at(2024, 4, 30, 7, 30), QDate(2024, 3, 31));
    // In a year without 29 February the occurrence is on the 28th, so its reminder falls on 28
    // February 2025 at 08:00.
    add("yearly 29 Feb: due", "41", 0, "", 29, 2, 0, 0, QDate(2024, 2, 29), h, noEnd, true,
        at(2025, 2, 28, 8, 30), QDate(2025, 2, 28));
    add("yearly 29 Feb: not yet", "41", 0, "", 29, 2, 0, 0, QDate(2024, 2, 29), h, noEnd, true,
        at(2025, 2, 28, 7, 30), QDate(2024, 2, 29));
    // April 2024 has Fridays on the 5th, 12th, 19th and 26th. A fifth one is missing, so the last
    // is taken and the month is not skipped.
    add("fifth Friday: April has four", "32", 1, "", 0, 0, 5, 6, QDate(2024, 3, 29), h, noEnd, true,
        at(2024, 4, 26, 8, 30), QDate(2024, 4, 26));
}

void TestSeriesSplit::dueOccurrence()
{
    QFETCH(QString, repeat);
    QFETCH(int, countVal);
    QFETCH(QString, weekDays);
    QFETCH(int, dayM);
    QFETCH(int, monthY);
    QFETCH(int, wNum);
    QFETCH(int, dow);
    QFETCH(QDate, first);
    QFETCH(int, leadMinutes);
    QFETCH(QDate, perDate);
    QFETCH(bool, sundayFirst);
    QFETCH(Moment, now);
    QFETCH(QDate, due);

    AppointmentRecord series = TasksDb::appointment(QStringLiteral("Series"), Moment::fromDateTime(first, QTime(9, 0)).value(),
                                                    Moment::fromDateTime(first, QTime(10, 0)).value());
    series.repeat = repeat;
    series.countVal = countVal;
    series.weekDays = weekDays;
    series.dayM = dayM, series.monthY = monthY, series.wNum = wNum, series.dow = dow;
    if (perDate.isValid()) {
        series.perType = QStringLiteral("2");
        series.perDate = Moment::fromDate(perDate).value();
    }
    series = withReminder(series, leadMinutes);
    const qint64 id = m.store(series);

    // The moment that decides what is due is passed in on its own. The fixture's clock stays at
    // its 2025 value and takes no part in choosing the occurrence.
    const DetachResult r = detachDueOccurrence(m.db, id, now, sundayFirst, clock);
    QCOMPARE(r.status, DetachResult::Status::Detached);
    // The row to remind is a new one even when the first occurrence is due, since the series then
    // moves on under its own id.
    QVERIFY(r.remindId && *r.remindId != id);
    const AppointmentRecord detached = *m.read(*r.remindId);
    QCOMPARE(detached.bDate, Moment::fromDateTime(due, QTime(9, 0)));
    QCOMPARE(detached.repeat, std::optional<QString>("0"));
    QCOMPARE(detached.remind, std::optional(detached.bDate->addMinutes(-leadMinutes)));
    QCOMPARE(detached.remindCheck, std::optional<QString>("Y"));
    // No occurrence after the series' end is ever chosen.
    if (perDate.isValid())
        QVERIFY(detached.bDate->date() <= perDate);
}

void TestSeriesSplit::detachIsAReminderSplit()
{
    // Every 2 days from Monday 4 March 2024 09:00, 30 minutes before; due on Friday 8 March.
    const qint64 id = m.store(withReminder(everyDays(2, at(2024, 3, 4, 9), at(2024, 3, 4, 10)), 30));
    // At noon on Saturday the reminders of Monday, Wednesday and Friday have all passed, and
    // Sunday's comes at 08:30 the next day. Friday alone is detached; the two earlier days stay in
    // the shortened series and get no rows of their own.
    const DetachResult r = detachDueOccurrence(m.db, id, at(2024, 3, 9, 12), true, clock);
    QCOMPARE(r.status, DetachResult::Status::Detached);
    const QList<AppointmentRecord> rows = m.all();
    QCOMPARE(rows.size(), 3);
    // The series ends at Wednesday and counts as reminded.
    QCOMPARE(rows[0].perDate, std::optional(at(2024, 3, 6)));
    QCOMPARE(rows[0].remindCheck, std::optional<QString>("G"));
    QCOMPARE(rows[0].remind, std::nullopt);
    // The rest continues from Sunday, armed.
    QCOMPARE(rows[1].bDate, std::optional(at(2024, 3, 10, 9)));
    QCOMPARE(rows[1].remindCheck, std::optional<QString>("Y"));
    QCOMPARE(rows[1].remind, std::optional(at(2024, 3, 10, 8, 30)));
    QCOMPARE(r.remindId, rows[2].id);
    QCOMPARE(rows[2].bDate, std::optional(at(2024, 3, 8, 9)));
}

void TestSeriesSplit::detachRefusesRowsNotDue()
{
    // A reminder still ahead, or none at all, writes nothing.
    const AppointmentRecord series = withReminder(everyDays(2, at(2024, 3, 4, 9), at(2024, 3, 4, 10)), 30);
    const qint64 id = m.store(series);
    // The copy still has "Y" and a lead, so it is the missing remind time that makes the row not
    // due.
    AppointmentRecord none = series;
    none.remind = std::nullopt;
    const qint64 idNone = m.store(none);
    const QList<AppointmentRecord> before = m.all();
    // At 08:00 the first reminder, at 08:30, is half an hour ahead.
    QCOMPARE(detachDueOccurrence(m.db, id, at(2024, 3, 4, 8), true, clock).status, DetachResult::Status::NotDue);
    QCOMPARE(detachDueOccurrence(m.db, idNone, at(2024, 3, 9), true, clock).status, DetachResult::Status::NotDue);
    QCOMPARE(detachDueOccurrence(m.db, 9999, at(2024, 3, 9), true, clock).status, DetachResult::Status::NoSuchRow);

    // A pattern the rules cannot split is reminded as it stands.
    AppointmentRecord malformed = series;
    // An interval of zero days never reaches a next occurrence, so there is nothing to split by.
    malformed.countVal = 0;
    const qint64 idBad = m.store(malformed);
    const DetachResult bad = detachDueOccurrence(m.db, idBad, at(2024, 3, 9), true, clock);
    QCOMPARE(bad.status, DetachResult::Status::NotRecurring);
    // The series row itself is handed back, so the caller can still show a reminder for it.
    QCOMPARE(bad.remindId, std::optional(idBad));
    QCOMPARE(m.all().mid(0, 2), before);
    // The three stored rows and nothing else: none of the four calls inserted a row.
    QCOMPARE(m.all().size(), 3);
}

void TestSeriesSplit::detachOfASeriesArmedLater()
{
    // Every 2 days from Monday 4 March 2024 09:00, 30 minutes before, armed at Friday's occurrence
    // (the earlier ones were past when it came in): Friday's is the one reminded.
    AppointmentRecord series = withReminder(everyDays(2, at(2024, 3, 4, 9), at(2024, 3, 4, 10)), 30);
    // The remind time now lies 5730 minutes after the begin of the series, while the stored lead
    // is still 30 minutes before an occurrence.
    series.remind = at(2024, 3, 8, 8, 30);
    const qint64 id = m.store(series);
    const DetachResult r = detachDueOccurrence(m.db, id, at(2024, 3, 8, 8, 45), true, clock);
    QCOMPARE(r.status, DetachResult::Status::Detached);
    const QList<AppointmentRecord> rows = m.all();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].perDate, std::optional(at(2024, 3, 6)));
    QCOMPARE(rows[0].remindCheck, std::optional<QString>("G"));
    QCOMPARE(rows[1].bDate, std::optional(at(2024, 3, 10, 9)));
    // The lead comes from the stored 30 minutes. Taking it as the distance between the row's begin
    // and its remind time would put this reminder days after the occurrence.
    QCOMPARE(rows[1].remind, std::optional(at(2024, 3, 10, 8, 30)));
    QCOMPARE(r.remindId, rows[2].id);
    QCOMPARE(rows[2].bDate, std::optional(at(2024, 3, 8, 9)));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included after
// it because a class with Q_OBJECT that is defined in a .cpp file needs its generated code in the
// same unit.
QTEST_GUILESS_MAIN(TestSeriesSplit)
#include "tst_seriessplit.moc"
