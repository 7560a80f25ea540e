/*
 * Stores a few appointments in a test database and checks which of them the day reads list on
 * which days, in what order and with what text. The tests feed the same rows through several ways
 * of reading: a range query, a reader object kept between reads, the link picker and a bit mask of
 * covered days, and demand the same answer from each. Most tests write rows through a small add
 * helper, while damaged rows go in by plain SQL. The database is shared by the tests and reset
 * before each one, so a reader has to be created inside the test that uses it.
 */
#include "appointments/dayoccurrences.h"
#include "data/appointmentqueries.h"
#include "tasksdb.h"

#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <limits>

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name. The helper and the database stand outside the slots
// section so that they are not run as tests.
class TestDayOccurrences : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and before each data row of a table-driven test. Ids and
    // appointments therefore never carry over, and a failed reset keeps the test body from running
    // on old rows.
    void init() { QVERIFY(m.reset()); }

    void agendaOfTwoDays();
    void agendaOfAnEmptyDay();
    void linkPickerListsEachAppointmentOnce();
    void linkPickerCoverage_data();
    void linkPickerCoverage();
    void singlesOfEveryLength_data();
    void singlesOfEveryLength();
    void singlesAroundTheFirstSerialDay_data();
    void singlesAroundTheFirstSerialDay();
    void keptReaderSeesLongerSinglesAdded();
    void readerKeepsNothingRolledBack();
    void damagedNumbersReadAlikeEverywhere_data();
    void damagedNumbersReadAlikeEverywhere();

private:
    // Builds the record from title, begin and end, then overwrites the recurrence fields. The
    // default repeat code "0" makes a single appointment. An end date sets perType to "2" together
    // with perDate; without one both keep what TasksDb::appointment gave them. Returns the id of
    // the stored row, which the tests compare with what the readers report.
    qint64 add(const QString &title, Moment begin, Moment end, const QString &repeat = QStringLiteral("0"),
               int countVal = 0, const QString &weekDays = QString(QLatin1String("")),
               std::optional<Moment> perDate = std::nullopt)
    {
        AppointmentRecord r = TasksDb::appointment(title, begin, end);
        r.repeat = repeat;
        r.countVal = countVal;
        r.weekDays = weekDays;
        if (perDate) {
            r.perType = QStringLiteral("2");
            r.perDate = perDate;
        }
        return m.store(r);
    }

    // One database for all tests. Readers made from m.db refer to the rows of the current test
    // only, because init() resets it in between.
    TasksDb m;
};

void TestDayOccurrences::agendaOfTwoDays()
{
    // Monday 3 and Tuesday 4 March 2025.
    const qint64 late = add(QStringLiteral("Late call"), at(2025, 3, 3, 22), at(2025, 3, 4, 0));
    const qint64 overnight = add(QStringLiteral("Overnight"), at(2025, 3, 3, 20), at(2025, 3, 4, 10));
    // Code "11" with a count of 2 repeats every second day: the occurrences begin on 1, 3 and 5
    // March at 23:00 and last four hours. Monday gets the one that begins on the 3rd, and Tuesday
    // gets its tail up to 03:00.
    const qint64 shift = add(QStringLiteral("Night shift"), at(2025, 3, 1, 23), at(2025, 3, 2, 3), QStringLiteral("11"), 2);
    const qint64 standup = add(QStringLiteral("Standup"), at(2025, 3, 3, 9), at(2025, 3, 3, 9, 15), QStringLiteral("12"));
    // Stored directly because add() has no parameter for completion. The 100 has to come back as
    // the true flag in Tuesday's list.
    AppointmentRecord done = TasksDb::appointment(QStringLiteral("Done"), at(2025, 3, 4, 8), at(2025, 3, 4, 8, 30));
    done.completion = 100;
    const qint64 doneId = m.store(done);
    // Lies outside the two days read, so its absence from both expected lists shows that later
    // rows are left out.
    add(QStringLiteral("Next week"), at(2025, 3, 10, 9), at(2025, 3, 10, 10));

    // One read covers both days; occurrencesOfDay then picks each day's occurrences out of the
    // same rows, so rows that belong to only one of the days must be filtered there.
    const auto rows = readDayRange(m.db, QDate(2025, 3, 3), QDate(2025, 3, 4));
    QVERIFY(rows);
    // A fixed locale keeps the expected time and date strings independent of the machine that runs
    // the test.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    // A moment has no zone: the long format less its zone letters.
    const auto time = [&](int h, int mi) { return locale.toString(QTime(h, mi), naiveTimeFormat(locale, QLocale::LongFormat)); };
    const QString monday = locale.toString(QDate(2025, 3, 3), QLocale::ShortFormat);

    using A = AgendaOccurrence;
    // Monday: the night shift of 1 March ended on the 2nd; its next occurrence begins on Monday.
    QCOMPARE(occurrencesOfDay(*rows, QDate(2025, 3, 3), true, locale),
             (QList<A>{{"Standup", time(9, 0), standup, false, at(2025, 3, 3, 9)},
                       {"Overnight", time(20, 0), overnight, false, at(2025, 3, 3, 20)},
                       {"Late call", time(22, 0), late, false, at(2025, 3, 3, 22)},
                       {"Night shift", time(23, 0), shift, false, at(2025, 3, 3, 23)}}));
    // Tuesday: the midnight-ending call is gone; the overnight appointment and the shift continue
    // from Monday and show Monday's date.
    QCOMPARE(occurrencesOfDay(*rows, QDate(2025, 3, 4), true, locale),
             (QList<A>{{"Overnight", monday, overnight, false, at(2025, 3, 3, 20)},
                       {"Night shift", monday, shift, false, at(2025, 3, 3, 23)},
                       {"Done", time(8, 0), doneId, true, at(2025, 3, 4, 8)},
                       {"Standup", time(9, 0), standup, false, at(2025, 3, 4, 9)}}));
}

void TestDayOccurrences::agendaOfAnEmptyDay()
{
    // A row a week later keeps the table from being empty, so the empty result has to come from
    // the date limits of the read.
    add(QStringLiteral("Elsewhere"), at(2025, 3, 10, 9), at(2025, 3, 10, 10));
    const auto rows = readDayRange(m.db, QDate(2025, 3, 3), QDate(2025, 3, 3));
    QVERIFY(rows);
    // The read itself must already drop the row; the next check would also pass if only
    // occurrencesOfDay filtered it out.
    QVERIFY(rows->isEmpty());
    QVERIFY(occurrencesOfDay(*rows, QDate(2025, 3, 3), true).isEmpty());
}

void TestDayOccurrences::linkPickerListsEachAppointmentOnce()
{
    const QDate d(2025, 3, 5); // a Wednesday
    // Titles, not times, decide the order of the list. This one begins at 14:00 and its namesake
    // at 08:00, yet it is expected first, while lower-case "agenda" comes before both, which a
    // plain comparison of character codes would not give.
    const qint64 b1 = add(QStringLiteral("Budget"), at(2025, 3, 5, 14), at(2025, 3, 5, 15));
    const qint64 a = add(QStringLiteral("agenda"), at(2025, 3, 5, 9), at(2025, 3, 5, 10));
    const qint64 b2 = add(QStringLiteral("Budget"), at(2025, 3, 5, 8), at(2025, 3, 5, 9));
    // Weekly on Tuesday and Wednesday, each occurrence lasting two days: both cover Wednesday.
    const qint64 w = add(QStringLiteral("Conference"), at(2025, 3, 4, 9), at(2025, 3, 5, 17), QStringLiteral("2"), 1,
                         QStringLiteral("0011000"));
    // An unrecognised repeat code is not treated as a single appointment: the row stays out of the
    // list even on the day it begins.
    add(QStringLiteral("Unknown code"), at(2025, 3, 5, 9), at(2025, 3, 5, 10), QStringLiteral("99"));
    add(QStringLiteral("Starts later"), at(2025, 3, 6, 9), at(2025, 3, 6, 10), QStringLiteral("11"), 1);
    const auto list = appointmentsOfDate(m.db, d, true);
    QVERIFY(list);
    QCOMPARE(*list, (QList<LinkPickerEntry>{{"agenda", a}, {"Budget", b1}, {"Budget", b2}, {"Conference", w}}));
}

void TestDayOccurrences::linkPickerCoverage_data()
{
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QDate>("perDate");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("listed");
    const QDate none;
    // These first rows fix how midnight counts. An end at 00:00 does not reach into the day it
    // opens, so 22:00 to midnight covers only the 3rd. An appointment of no length at 00:00 on the
    // 4th still covers the 4th, since otherwise it would show nowhere.
    QTest::newRow("22:00 to midnight, first day") << at(2025, 3, 3, 22) << at(2025, 3, 4) << "0" << none << QDate(2025, 3, 3) << true;
    QTest::newRow("22:00 to midnight, end day") << at(2025, 3, 3, 22) << at(2025, 3, 4) << "0" << none << QDate(2025, 3, 4) << false;
    QTest::newRow("midnight to midnight") << at(2025, 3, 4) << at(2025, 3, 4) << "0" << none << QDate(2025, 3, 4) << true;
    QTest::newRow("weekdays on Saturday") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "12" << none << QDate(2025, 3, 8) << false;
    QTest::newRow("weekdays on Friday") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "12" << none << QDate(2025, 3, 7) << true;
    // The end date counts for weekday series as for every other code.
    QTest::newRow("weekdays ended Monday, Tuesday") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "12" << QDate(2025, 3, 10) << QDate(2025, 3, 11) << false;
    // The end date is inclusive: with an end on Monday the 10th, the occurrence of that Monday is
    // still listed, whereas Tuesday the 11th is not, although it is a weekday.
    QTest::newRow("weekdays ended Monday, Monday") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "12" << QDate(2025, 3, 10) << QDate(2025, 3, 10) << true;
    QTest::newRow("series before its first day") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "11" << none << QDate(2025, 3, 2) << false;
}

void TestDayOccurrences::linkPickerCoverage()
{
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(QString, repeat);
    QFETCH(QDate, perDate);
    QFETCH(QDate, date);
    QFETCH(bool, listed);
    // The daily code "11" needs an interval, so it gets a count of 1; the other codes in this
    // table keep 0. An invalid perDate means a row without an end date.
    const qint64 id = add(QStringLiteral("Item"), begin, end, repeat, repeat == QLatin1String("11") ? 1 : 0,
                          QString(QLatin1String("")),
                          perDate.isValid() ? Moment::fromDate(perDate) : std::nullopt);
    const auto list = appointmentsOfDate(m.db, date, true);
    QVERIFY(list);
    const QList<LinkPickerEntry> expected = listed ? QList<LinkPickerEntry>{{"Item", id}} : QList<LinkPickerEntry>{};
    QCOMPARE(*list, expected);
}

namespace {

// The days of a window on which each day reader finds the one stored row, as offsets from the
// window's first day: the day list (the day view's reader), the agenda and link picker (one day's
// candidates), the six-week range read by the month view, and the busy-day marks over it. A day
// on which they disagree is given as 100 + its offset.
QList<int> daysFoundAlike(Database &db, QDate first, int days)
{
    // The same reader serves the whole range and then each single day, so anything it keeps from
    // an earlier read is put to the test as well.
    DayReader reader(db);
    const auto range = readDayRange(db, first, first.addDays(days - 1));
    const auto rangeKept = reader.read(first, first.addDays(days - 1));
    // A failed read returns -1, which is no valid offset, so the comparison with the expected days
    // fails instead of the failure passing for an empty result.
    if (!range || !rangeKept)
        return {-1};
    // Bit i stands for the day at offset i, and the marks of all rows are merged. With 64 bits the
    // window can be at most 64 days long; the callers use 42.
    quint64 marks = 0;
    for (const DayRangeRow &row : *range)
        marks |= RecurrenceRules::coveredDays(row.recurrence, first, days, true);
    QList<int> out;
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        const auto kept = reader.read(day, day);
        const auto candidates = readDayRange(db, day, day);
        const auto picker = appointmentsOfDate(db, day, true);
        if (!kept || !candidates || !picker)
            return {-1};
        // Six answers to the same question for one day. The range rows are asked again for each
        // day because they hold candidates for the whole window, so the day filter has to narrow
        // them correctly.
        const QList<bool> found = {!occurrencesOfDay(*kept, day, true).isEmpty(),
                                   !occurrencesOfDay(*candidates, day, true).isEmpty(),
                                   !occurrencesOfDay(*range, day, true).isEmpty(),
                                   !occurrencesOfDay(*rangeKept, day, true).isEmpty(),
                                   bool(marks & (quint64(1) << i)), !picker->isEmpty()};
        // A day counts only if all six agree that it is covered, and is skipped if all six say it
        // is not. Any mixture is reported as 100 plus the offset: a dispute over offset 9 appears
        // as 109, which cannot be mistaken for a day of a 42-day window.
        if (found.count(true) == found.size())
            out.append(i);
        else if (found.contains(true))
            out.append(100 + i); // the readers disagree
    }
    return out;
}

// Both ends are inclusive where the step hits them: everyNth(3, 41, 3) gives 3, 6 and so on up to
// 39. The step must be positive, or the loop would not advance towards its end.
QList<int> everyNth(int from, int to, int step)
{
    QList<int> out;
    for (int i = from; i <= to; i += step)
        out.append(i);
    return out;
}

} // namespace

// One short window of begins serves most single appointments; longer ones come another way.
// Either way a single appointment shows on every day it covers, and not beyond.
void TestDayOccurrences::singlesOfEveryLength_data()
{
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<QList<int>>("days"); // from 1 March 2025, over 42 days
    // Offsets count from 1 March as 0, so 10 March is 9.
    QTest::newRow("one hour") << at(2025, 3, 10, 9) << at(2025, 3, 10, 10) << QList<int>{9};
    QTest::newRow("a day to midnight") << at(2025, 3, 10, 0) << at(2025, 3, 11, 0) << QList<int>{9};
    QTest::newRow("a day, to the hour") << at(2025, 3, 10, 9) << at(2025, 3, 11, 9) << QList<int>{9, 10};
    QTest::newRow("a day less a minute, from half past midnight") << at(2025, 3, 10, 0, 30) << at(2025, 3, 11, 0, 29)
                                                                  << QList<int>{9, 10};
    QTest::newRow("a day and a minute") << at(2025, 3, 10, 9) << at(2025, 3, 11, 9).addMinutes(1) << QList<int>{9, 10};
    // Only a minute longer than a day, but it touches two dates: one minute of the 10th and the
    // whole 11th. The end at midnight leaves the 12th uncovered.
    QTest::newRow("a day and a minute, to the next day") << at(2025, 3, 10, 23, 59) << at(2025, 3, 12, 0)
                                                            << QList<int>{9, 10};
    QTest::newRow("three whole days") << at(2025, 3, 10, 0) << at(2025, 3, 12, 23, 59) << QList<int>{9, 10, 11};
    QTest::newRow("five days over midnight") << at(2025, 3, 9, 23) << at(2025, 3, 14, 0, 30)
                                             << QList<int>{8, 9, 10, 11, 12, 13};
    // From here the lengths step over 30, 31 and 32 days, with begins well before the window.
    // Ending at 09:00 on 1 March covers offset 0, while ending at 00:00 that day covers nothing in
    // the window.
    QTest::newRow("thirty days") << at(2025, 2, 10, 9) << at(2025, 3, 12, 10) << everyNth(0, 11, 1);
    QTest::newRow("thirty-one days") << at(2025, 1, 29, 9) << at(2025, 3, 1, 9) << QList<int>{0};
    QTest::newRow("thirty-one days to midnight") << at(2025, 1, 29, 0) << at(2025, 3, 1) << QList<int>{};
    QTest::newRow("thirty-two days") << at(2025, 1, 28, 9) << at(2025, 3, 1, 9) << QList<int>{0};
    QTest::newRow("three years") << at(2023, 1, 10, 9) << at(2026, 1, 10, 9) << everyNth(0, 41, 1);
    QTest::newRow("a year, ended before") << at(2024, 2, 1, 9) << at(2025, 2, 28, 23) << QList<int>{};
    // 10 April is offset 40 and the window ends at offset 41, so the remaining years of the
    // appointment must not add anything.
    QTest::newRow("begins in the window, ends after") << at(2025, 4, 10, 9) << at(2027, 1, 1) << QList<int>{40, 41};
}

void TestDayOccurrences::singlesOfEveryLength()
{
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(QList<int>, days);
    add(QStringLiteral("Long"), begin, end);
    QCOMPARE(daysFoundAlike(m.db, QDate(2025, 3, 1), 42), days);
}

// Days before 1899-12-30 are stored as negative serials with the time as the fraction of the
// same day, which the day reads compare apart from the later days.
void TestDayOccurrences::singlesAroundTheFirstSerialDay_data()
{
    QTest::addColumn<double>("begin"); // stored serials
    QTest::addColumn<double>("end");
    // Serial -5.25 is 06:00 on day -5 and -5.75 is 18:00 on the same day. The later moment is the
    // smaller number, so comparing the raw serials would put the end before the begin.
    QTest::newRow("one evening before") << -5.25 << -5.75;
    QTest::newRow("over day 0") << -2.5 << 1.5;
    // Runs from noon on day -3 to midnight at the start of day -2, so only day -3 is covered: the
    // midnight rule holds for negative serials too.
    QTest::newRow("negative to midnight") << -3.5 << -2.0;
    QTest::newRow("early overnight") << 20.875 << 21.25;
    QTest::newRow("window reaching day 0") << 29.9 << 33.1;
    QTest::newRow("long from day 0") << 0.5 << 40.25;
    QTest::newRow("two days from day 0") << 0.25 << 2.5;
    QTest::newRow("evening before day 0 to noon") << -1.75 << 0.5;
    QTest::newRow("three days to the window's day 0") << 3.5 << 6.75;
    QTest::newRow("long before") << -60.5 << -20.5;
}

void TestDayOccurrences::singlesAroundTheFirstSerialDay()
{
    QFETCH(double, begin);
    QFETCH(double, end);
    const qint64 id = add(QStringLiteral("Early"), Moment::fromSerial(begin), Moment::fromSerial(end));
    // The rules of an equal record that never went through the database serve as the reference, so
    // the expected days are computed by RecurrenceRules and the reads are measured against them.
    const RecurrenceRow rules = TasksDb::appointment(QString(), Moment::fromSerial(begin), Moment::fromSerial(end))
                                    .recurrenceRow();
    DayReader reader(m.db);
    // The sweep reaches past both ends of the table, whose moments run from -60.5 to 40.25, and so
    // also checks days before and after each appointment.
    for (qint64 serial = -70; serial <= 80; ++serial) {
        const QDate day = dateOfSerialDay(serial);
        const bool expected = RecurrenceRules::occursOnDay(rules, day, true).has_value();
        const auto kept = reader.read(day, day);
        const auto candidates = readDayRange(m.db, day, day);
        QVERIFY(kept && candidates);
        // A read delivers candidates, so a row counts only if it has the right id and the rules
        // place it on the day. What this catches is a needed row that the read left out; surplus
        // candidates are accepted.
        const auto listed = [&](const QList<DayRangeRow> &rows) {
            return std::any_of(rows.cbegin(), rows.cend(), [&](const DayRangeRow &r) {
                return r.id == id && RecurrenceRules::occursOnDay(r.recurrence, day, true);
            });
        };
        QVERIFY2(listed(*kept) == expected, qPrintable(QString::number(serial)));
        QVERIFY2(listed(*candidates) == expected, qPrintable(QString::number(serial)));
    }
}

// The reader walks the begins of a window fitted to the longest single it found; a longer one
// saved later is listed on every day it covers, and the window is found down the length index.
void TestDayOccurrences::keptReaderSeesLongerSinglesAdded()
{
    // A one-hour appointment is the only single at first, so the first read below fits the
    // reader's window to a short length.
    add(QStringLiteral("Hour"), at(2025, 3, 10, 9), at(2025, 3, 10, 10));
    DayReader reader(m.db);
    const QDate day(2025, 3, 20);
    // Collects ids into a set, so neither order nor repetition matters here. A read that fails
    // counts as an empty list.
    const auto listedIds = [&](QDate d) {
        QSet<qint64> ids;
        for (const AgendaOccurrence &o : occurrencesOfDay(reader.read(d, d).value_or(QList<DayRangeRow>()), d, true))
            ids.insert(o.id);
        return ids;
    };
    // This read has to come before the longer appointments are added; without it the reader would
    // first look at the table when they are already there.
    QVERIFY(listedIds(day).isEmpty());
    const qint64 fortnight = add(QStringLiteral("Fortnight"), at(2025, 3, 5, 9), at(2025, 3, 25, 17));
    // Exactly 30 days long, from 08:00 on 19 February to 08:00 on 21 March. It therefore covers
    // the 20th but not the 22nd, where only the other long appointment remains.
    const qint64 month = add(QStringLiteral("Month"), at(2025, 2, 19, 8), at(2025, 3, 21, 8));
    QCOMPARE(listedIds(day), (QSet<qint64>{fortnight, month}));
    QCOMPARE(listedIds(QDate(2025, 3, 22)), QSet<qint64>{fortnight});
    QCOMPARE(listedIds(QDate(2025, 2, 18)), QSet<qint64>{});

    // The longest single is now 30 days long and the expected window is 31 days.
    QCOMPARE(singlesWindowDays(m.db), std::optional<int>(31));
    QSqlQuery q = m.db.query();
    // SQLite uses an index on an expression only if the query spells that expression the same way,
    // so the subtraction has to match the index definition.
    QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT End_Date - B_Date FROM Tasks WHERE Repeat = '0' "
                                  "AND End_Date - B_Date <= 30 ORDER BY End_Date - B_Date DESC LIMIT 1")));
    QStringList plan;
    // Column 3 of EXPLAIN QUERY PLAN holds the text of a step. Joining all steps means that an
    // extra one, such as a separate sort, fails the comparison too. The wording comes from SQLite
    // and is compared exactly.
    while (q.next())
        plan << q.value(3).toString();
    QVERIFY2(plan.join(QLatin1Char('|')) == QLatin1String("SEARCH Tasks USING INDEX Tasks_SingleLength (<expr><?)"),
             qPrintable(plan.join(QLatin1Char('|'))));
}

// The day view's reader keeps series between reads; what it read inside a transaction that was
// then rolled back must not stay.
void TestDayOccurrences::readerKeepsNothingRolledBack()
{
    const QDate day(2025, 3, 5);
    // Repeats daily from 1 March, so it occurs on the 5th, which is the day read throughout this
    // test.
    const qint64 kept = add(QStringLiteral("Kept"), at(2025, 3, 1, 9), at(2025, 3, 1, 10), QStringLiteral("11"), 1);
    DayReader reader(m.db);
    const auto idsOn = [&] {
        QList<qint64> ids;
        const auto rows = reader.read(day, day);
        for (const AgendaOccurrence &o : occurrencesOfDay(rows.value_or(QList<DayRangeRow>()), day, true))
            ids.append(o.id);
        return ids;
    };
    // The first read lets the reader take in the series before any transaction begins.
    QCOMPARE(idsOn(), QList<qint64>{kept});
    qint64 dropped = 0;
    {
        Transaction t(m.db);
        QVERIFY(t.isActive());
        dropped = add(QStringLiteral("Dropped"), at(2025, 3, 2, 9), at(2025, 3, 2, 10), QStringLiteral("11"), 1);
        // Reading inside the transaction is essential: it makes the reader see the new series,
        // which it must forget when the block ends without a commit and the insert is rolled back.
        QCOMPARE(idsOn(), (QList<qint64>{kept, dropped}));
    }
    QCOMPARE(idsOn(), QList<qint64>{kept});
    {
        Transaction t(m.db);
        // The opposite case: the series disappears within the transaction and has to be back after
        // the rollback, so a remembered deletion would be just as wrong as a remembered insert.
        QVERIFY(m.db.deleteById(QStringLiteral("Tasks"), kept) == WriteResult::Ok);
        QCOMPARE(idsOn(), QList<qint64>{});
    }
    QCOMPARE(idsOn(), QList<qint64>{kept});
    {
        Transaction t(m.db);
        const qint64 added = add(QStringLiteral("Added"), at(2025, 3, 2, 9), at(2025, 3, 2, 10), QStringLiteral("11"), 1);
        QCOMPARE(idsOn(), (QList<qint64>{kept, added}));
        QVERIFY(t.commit());
        // After a commit the added series must stay, which shows that the reader does not simply
        // discard everything read inside a transaction.
        QCOMPARE(idsOn(), (QList<qint64>{kept, added}));
    }
}

// Rows holding numbers that the editor never writes (a fraction where a whole number belongs, an
// infinite or absurd serial date, text in a number column), as imports and other programs leave
// them. Every reader takes them by the same rule: a damaged number reads as missing, so a
// damaged pattern value makes the pattern malformed (the row occurs at its anchor only), a
// damaged begin means the row never occurs, a damaged end date means no end, and a damaged end
// an occurrence of no length.
void TestDayOccurrences::damagedNumbersReadAlikeEverywhere_data()
{
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QVariant>("begin");
    QTest::addColumn<QVariant>("end");
    QTest::addColumn<QVariant>("countVal");
    QTest::addColumn<QVariant>("dayM");
    QTest::addColumn<QVariant>("perDate");
    QTest::addColumn<QList<int>>("days"); // the window starts 2 March 2025, three days before the anchor
    const double inf = std::numeric_limits<double>::infinity();
    // The anchor is 5 March at 09:00, serial 45721.375, and sits at offset 3 of the window. The
    // usual end, one hour later, adds 1/24 of a day.
    const double b = Moment::fromDateTime(QDate(2025, 3, 5), QTime(9, 0)).value().toSerial(); // Wednesday
    const double e = b + 1.0 / 24;
    const QVariant none;
    const QList<int> anchorOnly{3};
    QTest::newRow("every 3 days") << "11" << QVariant(b) << QVariant(e) << QVariant(3) << none << none << everyNth(3, 41, 3);
    // The count is not rounded to 3: a fraction makes the whole pattern unusable and leaves only
    // the anchor day. The next row shows that text is accepted where it spells a whole number.
    QTest::newRow("every 2.6 days") << "11" << QVariant(b) << QVariant(e) << QVariant(2.6) << none << none << anchorOnly;
    QTest::newRow("every 3.0 days, as text") << "11" << QVariant(b) << QVariant(e) << QVariant(QStringLiteral("3.0"))
                                             << none << none << everyNth(3, 41, 3);
    QTest::newRow("every '3x' days") << "11" << QVariant(b) << QVariant(e) << QVariant(QStringLiteral("3x")) << none
                                     << none << anchorOnly;
    QTest::newRow("every inf days") << "11" << QVariant(b) << QVariant(e) << QVariant(inf) << none << none << anchorOnly;
    QTest::newRow("every 1e300 days") << "11" << QVariant(b) << QVariant(e) << QVariant(1e300) << none << none << anchorOnly;
    QTest::newRow("monthly on day 15.5") << "31" << QVariant(b) << QVariant(e) << QVariant(1) << QVariant(15.5) << none
                                         << anchorOnly;
    // 16 March is offset 14, and 16 April would be offset 45, beyond the window. The anchor on the
    // 5th is listed as well, although it is not the 16th.
    QTest::newRow("monthly on day 16") << "31" << QVariant(b) << QVariant(e) << QVariant(1) << QVariant(16) << none
                                       << QList<int>{3, 14};
    // Within half a millisecond of midnight a stored moment is that midnight.
    const double nearMidnight = b - 9.0 / 24 - 1e-10;
    QTest::newRow("every 2 days, a hair before midnight")
        << "11" << QVariant(nearMidnight) << QVariant(nearMidnight) << QVariant(2) << none << none << everyNth(3, 41, 2);
    QTest::newRow("series beginning at 1e300") << "11" << QVariant(1e300) << QVariant(1e300) << QVariant(1) << none << none
                                               << QList<int>{};
    QTest::newRow("series beginning at -1e300") << "11" << QVariant(-1e300) << QVariant(e) << QVariant(1) << none << none
                                                << QList<int>{};
    QTest::newRow("series beginning at -inf") << "11" << QVariant(-inf) << QVariant(e) << QVariant(1) << none << none
                                              << QList<int>{};
    QTest::newRow("series ending on 1e300") << "11" << QVariant(b) << QVariant(e) << QVariant(2) << none << QVariant(1e300)
                                            << everyNth(3, 41, 2);
    // A date absurdly far in the past must not end the series before it starts; it counts as no
    // end date, just like the one far in the future.
    QTest::newRow("series ending on -1e300") << "11" << QVariant(b) << QVariant(e) << QVariant(2) << none
                                             << QVariant(-1e300) << everyNth(3, 41, 2);
    QTest::newRow("series ending on 'soon'") << "11" << QVariant(b) << QVariant(e) << QVariant(2) << none
                                             << QVariant(QStringLiteral("soon")) << everyNth(3, 41, 2);
    // b + 3 is 8 March at 09:00. The series falls on the 5th, 7th and 9th, so the end date leaves
    // offsets 3 and 5.
    QTest::newRow("series ending on 8 March") << "11" << QVariant(b) << QVariant(e) << QVariant(2) << none
                                              << QVariant(b + 3) << QList<int>{3, 5};
    QTest::newRow("series with end 1e300") << "11" << QVariant(b) << QVariant(1e300) << QVariant(3) << none << none
                                           << everyNth(3, 41, 3);
    QTest::newRow("single beginning at 1e300") << "0" << QVariant(1e300) << QVariant(1e300) << none << none << none
                                               << QList<int>{};
    QTest::newRow("single beginning at -1e300") << "0" << QVariant(-1e300) << QVariant(e) << none << none << none
                                                << QList<int>{};
    QTest::newRow("single without an end") << "0" << QVariant(b) << none << none << none << none << anchorOnly;
    QTest::newRow("single ending at inf") << "0" << QVariant(b) << QVariant(inf) << none << none << none << anchorOnly;
    // An end ten days before the begin is an ordinary number but gives no usable length, so the
    // row is expected on its begin day alone, like a row with no end.
    QTest::newRow("single ending before its begin") << "0" << QVariant(b) << QVariant(b - 10) << none << none << none
                                                    << anchorOnly;
}

void TestDayOccurrences::damagedNumbersReadAlikeEverywhere()
{
    QFETCH(QString, repeat);
    QFETCH(QVariant, begin);
    QFETCH(QVariant, end);
    QFETCH(QVariant, countVal);
    QFETCH(QVariant, dayM);
    QFETCH(QVariant, perDate);
    QFETCH(QList<int>, days);
    // Plain SQL with bound values puts each number or text into its column as given, and an empty
    // QVariant becomes NULL. Per_Type is not among the inserted columns, yet the row ending on 8
    // March still expects its end date to apply.
    QVERIFY2(m.db.exec(QStringLiteral("INSERT INTO Tasks (Task, Repeat, B_Date, End_Date, Count_Val, Day_M, Per_Date) "
                                      "VALUES ('Damaged', ?, ?, ?, ?, ?, ?)"),
                       {repeat, begin, end, countVal, dayM, perDate}),
             qPrintable(m.db.lastError()));
    QCOMPARE(daysFoundAlike(m.db, QDate(2025, 3, 2), 42), days);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDayOccurrences)
#include "tst_dayoccurrences.moc"
