#include "appointments/appointmentrecord.h"
#include "appointments/dayoccurrences.h"
#include "data/appointmentqueries.h"
#include "data/connection.h"
#include "data/database.h"
#include "tools/sampledatabase.h"

#include <QRandomGenerator>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>

// The day listers narrow the rows by the series' patterns in SQL before the recurrence rules
// run. Over a sample database holding series of every code, nothing the rules find may be lost.
namespace {

// A pattern of any code, well-formed or not, its fields drawn by `between(low, high)` and its
// interval by `count`.
template <typename Between, typename Count>
RecurrencePattern randomPattern(const Between &between, const Count &count)
{
    static const QList<RepeatCode> codes = {RepeatCode::Once, RepeatCode::EveryNDays, RepeatCode::EveryWeekday,
                                            RepeatCode::Weekly, RepeatCode::MonthlyOnDay, RepeatCode::MonthlyOnWeekday,
                                            RepeatCode::YearlyOnDay, RepeatCode::YearlyOnWeekday, RepeatCode::Unknown};
    RecurrencePattern p;
    p.repeat = codes.at(between(0, int(codes.size()) - 1));
    p.countVal = count();
    p.weekDays = quint8(between(0, 255));
    p.dayM = between(0, 32);
    p.monthY = between(0, 13);
    p.wNum = between(0, 6);
    p.dow = between(0, 8);
    return p;
}

} // namespace

class TestDayCandidates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void candidatesHoldEveryOccurrence();
    void readerFollowsWrites();
    void anchorOffThePattern_data();
    void anchorOffThePattern();
    void keptSeriesNarrowingLosesNoOccurrence();
    void seriesIndexFindsWhatTheNarrowingLetsThrough();
    void keptReaderGivesWhatTheTableHolds();
    void readsUseTheirIndexes();
    void listReadsSinglesFromTheirIndex();
    void daysReuseThePreparedSinglesStatement();

private:
    QTemporaryDir m_dir;
    Database m_db;
    const Moment m_today = Moment::fromDateTime(QDate(2025, 3, 12), QTime(9, 0)).value();
};

void TestDayCandidates::initTestCase()
{
    const QString path = m_dir.filePath(QStringLiteral("sample.abx"));
    SampleSizes sizes;
    sizes.appointments = 2500;
    sizes.series = 2000;
    sizes.contacts = 10;
    sizes.passwords = 10;
    sizes.notes = 10;
    QString error;
    QVERIFY2(writeSampleDatabase(path, sizes, m_today, &error), qPrintable(error));
    QVERIFY(m_db.open(path, true).ok());
}

void TestDayCandidates::candidatesHoldEveryOccurrence()
{
    int occurrencesSeen = 0;
    DayReader reader(m_db); // kept across days, as a view keeps it
    for (qint64 offset = -400; offset <= 400; offset += 9) {
        const QDate day = m_today.date().addDays(offset);
        QList<AppointmentRecord> all;
        Cursor c = queryDay(m_db, serialDayOf(day));
        QVERIFY(c.isValid());
        while (c.next())
            all.append(AppointmentRecord::fromRow(c.row()));
        const auto rows = readDayRange(m_db, day, day);
        QVERIFY(rows);
        const auto kept = reader.read(day, day);
        QVERIFY(kept);
        for (bool sundayFirst : {false, true}) {
            QSet<qint64> expected;
            for (const AppointmentRecord &r : all)
                if (RecurrenceRules::occursOnDay(r.recurrenceRow(), day, sundayFirst))
                    expected.insert(*r.id);
            QSet<qint64> listed;
            for (const AgendaOccurrence &o : occurrencesOfDay(*rows, day, sundayFirst))
                listed.insert(o.id);
            QVERIFY2(listed == expected, qPrintable(day.toString(Qt::ISODate)));
            QSet<qint64> fromReader;
            for (const AgendaOccurrence &o : occurrencesOfDay(*kept, day, sundayFirst))
                fromReader.insert(o.id);
            QVERIFY2(fromReader == expected, qPrintable(day.toString(Qt::ISODate)));
            occurrencesSeen += int(expected.size());
        }
    }
    QVERIFY(occurrencesSeen > 1000); // the sample really exercises the series
}

// The reader keeps the series in memory: every change to them must show at the next read.
void TestDayCandidates::readerFollowsWrites()
{
    DayReader reader(m_db);
    const QDate day = m_today.date().addDays(3);
    auto idsOn = [&](QDate d) {
        QSet<qint64> ids;
        const auto rows = reader.read(d, d);
        [&] { QVERIFY(rows); }();
        for (const AgendaOccurrence &o : occurrencesOfDay(rows.value_or(QList<DayRangeRow>()), d, false))
            ids.insert(o.id);
        return ids;
    };
    const QSet<qint64> before = idsOn(day);
    const Moment begin = Moment::fromDate(day.addDays(-10)).value().addMinutes(600);
    const auto id = m_db.append(QStringLiteral("Tasks"),
                                RowValues().setText("Task", "daily added").setText("Repeat", "11").setInt("Count_Val", 1)
                                    .setMoment("B_Date", begin).setMoment("End_Date", begin.addMinutes(30)));
    QVERIFY(id);
    QCOMPARE(idsOn(day), before + QSet<qint64>{*id});
    QVERIFY(m_db.updateById(QStringLiteral("Tasks"), *id, RowValues().setMoment("Per_Date", Moment::fromDate(day.addDays(-1)).value()))
            == WriteResult::Ok);
    QCOMPARE(idsOn(day), before);
    {
        Transaction t(m_db); // a change rolled back still makes the reader look again
        QVERIFY(m_db.deleteById(QStringLiteral("Tasks"), *id) == WriteResult::Ok);
    }
    QCOMPARE(idsOn(day), before);
    QCOMPARE(idsOn(day.addDays(-5)).contains(*id), true);
}

// A row whose anchor does not fit its pattern (an imported row, a malformed pattern) occurs at
// its anchor; the narrowing in SQL must not drop that day.
void TestDayCandidates::anchorOffThePattern_data()
{
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("countVal");
    QTest::addColumn<QString>("weekDays");
    QTest::addColumn<int>("dayM");
    QTest::addColumn<int>("monthY");
    QTest::addColumn<int>("wNum");
    QTest::addColumn<int>("dow");
    // Anchor: Wednesday 9 April 2025.
    QTest::newRow("weekly, Monday only") << "2" << 1 << "0100000" << 0 << 0 << 0 << 0;
    QTest::newRow("weekly, no day flagged") << "2" << 1 << "0000000" << 0 << 0 << 0 << 0;
    QTest::newRow("monthly day 20") << "31" << 1 << "" << 20 << 0 << 0 << 0;
    QTest::newRow("monthly, interval 0") << "31" << 0 << "" << 20 << 0 << 0 << 0;
    QTest::newRow("monthly 2nd Friday") << "32" << 1 << "" << 0 << 0 << 2 << 6;
    QTest::newRow("monthly, W_NUM 9") << "32" << 1 << "" << 0 << 0 << 9 << 6;
    QTest::newRow("yearly 20 May") << "41" << 0 << "" << 20 << 5 << 0 << 0;
    QTest::newRow("yearly, month 13") << "41" << 0 << "" << 20 << 13 << 0 << 0;
}

void TestDayCandidates::anchorOffThePattern()
{
    QFETCH(QString, repeat);
    QFETCH(int, countVal);
    QFETCH(QString, weekDays);
    QFETCH(int, dayM);
    QFETCH(int, monthY);
    QFETCH(int, wNum);
    QFETCH(int, dow);
    const QDate anchor(2025, 4, 9);
    const Moment begin = Moment::fromDateTime(anchor, QTime(9, 0)).value();
    Transaction t(m_db); // rolled back: the sample stays as it is for the other tests
    QVERIFY(t.isActive());
    const auto id = m_db.append(QStringLiteral("Tasks"),
                                RowValues().setText("Task", "off pattern").setText("Repeat", repeat)
                                    .setInt("Count_Val", countVal).setText("Week_Days", weekDays).setInt("Day_M", dayM)
                                    .setInt("Month_Y", monthY).setInt("W_NUM", wNum).setInt("DOW", dow)
                                    .setMoment("B_Date", begin).setMoment("End_Date", begin.addMinutes(60)));
    QVERIFY(id);
    const auto row = m_db.readById(QStringLiteral("Tasks"), *id);
    QVERIFY(!row.failed() && *row);
    QVERIFY(RecurrenceRules::occursOnDay(AppointmentRecord::fromRow(**row).recurrenceRow(), anchor, false));
    const auto rows = readDayRange(m_db, anchor, anchor);
    QVERIFY(rows);
    QSet<qint64> listed;
    for (const AgendaOccurrence &o : occurrencesOfDay(*rows, anchor, false))
        listed.insert(o.id);
    QVERIFY(listed.contains(*id));
}

// The reader narrows its kept series to a day before the rules run: over patterns of every code,
// well-formed or not, and occurrences ending the same day, at midnight or days later, no day
// that the rules find may be narrowed away.
void TestDayCandidates::keptSeriesNarrowingLosesNoOccurrence()
{
    QRandomGenerator random(64);
    const auto between = [&random](int low, int high) { return int(random.bounded(low, high + 1)); };
    int occurrences = 0, narrowed = 0;
    for (int i = 0; i < 3000; ++i) {
        RecurrenceRow row;
        const QDate anchor = QDate(2024, 1, 1).addDays(between(0, 800));
        row.begin = Moment::fromDateTime(anchor, QTime(between(0, 23), 15 * between(0, 3))).value();
        switch (between(0, 4)) {
        case 0: row.end = row.begin; break;
        case 1: row.end = row.begin.dateOf().addDays(1); break;                   // to midnight
        case 2: row.end = row.begin.addDays(between(1, 40)).addMinutes(30); break; // several days
        case 3: row.end = row.begin.addMinutes(-30); break;                        // before the begin
        default: row.end = row.begin.addMinutes(between(1, 600)); break;
        }
        row.pattern = randomPattern(between, [&between] { return between(0, 4); });
        if (between(0, 2) == 0)
            row.pattern.perDate = row.begin.dateOf().addDays(between(-5, 600));
        const bool sundayFirst = between(0, 1) == 1;
        for (int offset = -3; offset < 800; offset += between(1, 9)) {
            const QDate day = anchor.addDays(offset);
            const bool may = seriesMayCoverDay(row, day);
            if (RecurrenceRules::occursOnDay(row, day, sundayFirst)) {
                ++occurrences;
                QVERIFY2(may, qPrintable(QStringLiteral("row %1, day %2").arg(i).arg(day.toString(Qt::ISODate))));
            } else if (!may) {
                ++narrowed;
            }
        }
    }
    QVERIFY(occurrences > 10000);
    QVERIFY(narrowed > 100000); // the narrowing does narrow
}

// The index of the kept series finds a day's series through buckets: over series of every code,
// well-formed or not, long intervals, multi-day occurrences, ends and anchors before 1899, it gives
// each day exactly the series whose range reaches it and that the narrowing lets through.
void TestDayCandidates::seriesIndexFindsWhatTheNarrowingLetsThrough()
{
    QRandomGenerator random(6402);
    const auto between = [&random](int low, int high) { return int(random.bounded(low, high + 1)); };
    QList<RecurrenceRow> rows;
    QList<SeriesDayFilter> filters;
    for (int i = 0; i < 1500; ++i) {
        RecurrenceRow row;
        const QDate anchor = i % 5 == 0 ? QDate(1899, 12, 1).addDays(between(0, 60)) // serial days below 0
                                        : QDate(2024, 1, 1).addDays(between(0, 700));
        row.begin = Moment::fromDateTime(anchor, QTime(between(0, 23), 15 * between(0, 3))).value();
        switch (between(0, 3)) {
        case 0: row.end = row.begin.dateOf().addDays(1); break;                   // to midnight
        case 1: row.end = row.begin.addDays(between(1, 9)).addMinutes(30); break; // several days
        default: row.end = row.begin.addMinutes(between(0, 120)); break;
        }
        row.pattern = randomPattern(between, [&between] { return between(0, 9) == 0 ? between(300, 900) : between(0, 14); });
        if (between(0, 2) == 0)
            row.pattern.perDate = row.begin.dateOf().addDays(between(-5, 500));
        rows.append(row);
        filters.append(seriesDayFilter(row));
    }
    const SeriesDayIndex index(filters);
    QList<QDate> days;
    for (QDate day(1899, 10, 25); day < QDate(1900, 3, 1); day = day.addDays(1))
        days.append(day);
    for (QDate day(2023, 12, 25); day < QDate(2026, 3, 1); day = day.addDays(1))
        days.append(day);
    for (const QDate &day : std::as_const(days)) {
        const Moment start = Moment::fromDate(day).value();
        QList<qsizetype> expected;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SeriesDayFilter &f = filters.at(i);
            if (f.beginMs < start.addDays(1).msecs() && f.lastStartMs >= start.msecs()
                && seriesMayCoverDay(rows.at(i), day))
                expected.append(i);
        }
        QList<qsizetype> found = {-1}; // appended to
        index.seriesOfDay(day, found);
        QCOMPARE(found.mid(1), expected);
        QCOMPARE(found.first(), qsizetype(-1));
    }
}

namespace {

// A row as the listers see it, comparable.
QString describe(const DayRangeRow &r)
{
    const RecurrencePattern &p = r.recurrence.pattern;
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|")
               .arg(r.id).arg(r.title).arg(r.completion).arg(r.priority, r.remindCheck).arg(r.hasDescription)
               .arg(r.recurrence.begin.msecs()).arg(r.recurrence.end.msecs()).arg(int(p.repeat))
        + QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
              .arg(p.countVal).arg(p.weekDays).arg(p.dayM).arg(p.monthY).arg(p.wNum).arg(p.dow)
              .arg(p.perDate ? p.perDate->msecs() : -1);
}

QStringList described(const QList<DayRangeRow> &rows)
{
    QStringList out;
    for (const DayRangeRow &r : rows)
        out.append(describe(r));
    out.sort();
    return out;
}

// The steps of SQLite's plan for a statement; a statement that does not run gives its error.
QStringList planSteps(Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = db.query();
    if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        return {QStringLiteral("error: ") + q.lastError().text()};
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return {QStringLiteral("error: ") + q.lastError().text()};
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    return steps;
}

} // namespace

// The kept reader holds only the rules of its series and reads what a day shows of them once:
// day after day it gives the rows, values and all, that the table gives, also after a shown
// series has changed; its marks' rows mark the days the table's rows mark.
void TestDayCandidates::keptReaderGivesWhatTheTableHolds()
{
    DayReader reader(m_db);
    const auto compareDays = [&](QDate from, int days) {
        for (int i = 0; i < days; ++i) {
            const QDate day = from.addDays(i);
            const auto kept = reader.read(day, day);
            const auto table = readDayRange(m_db, day, day);
            // The two narrow the series in their own ways; a range read holds every row of both.
            const auto around = readDayRange(m_db, day.addDays(-1), day.addDays(1));
            QVERIFY(kept && table && around);
            QCOMPARE(occurrencesOfDay(*kept, day, false), occurrencesOfDay(*table, day, false));
            QHash<qint64, QString> byId;
            for (const DayRangeRow &r : *around)
                byId.insert(r.id, describe(r));
            for (const DayRangeRow &r : *kept)
                QCOMPARE(describe(r), byId.value(r.id));
        }
    };
    const QDate day = m_today.date();
    const Moment begin = Moment::fromDate(day.addDays(-20)).value().addMinutes(8 * 60);
    const auto id = m_db.append(QStringLiteral("Tasks"),
                                RowValues().setText("Task", "shown daily").setText("Repeat", "11").setInt("Count_Val", 1)
                                    .setText("Priority", "1").setText("Remind_Check", "N")
                                    .setMoment("B_Date", begin).setMoment("End_Date", begin.addMinutes(30)));
    QVERIFY(id);
    compareDays(day.addDays(-10), 20);
    const QDate first = day.addDays(-10), last = first.addDays(41);
    const auto range = reader.read(first, last);
    const auto table = readDayRange(m_db, first, last);
    QVERIFY(range && table);
    QCOMPARE(described(*range), described(*table));

    // A series the reader has shown gets a new title, completion, priority, reminder flag and
    // description; another is deleted.
    const int reads = reader.seriesReads();
    QVERIFY(m_db.updateById(QStringLiteral("Tasks"), *id,
                            RowValues().setText("Task", "renamed").setInt("Completion", 100).setText("Priority", "0")
                                .setText("Remind_Check", "Y").setBlob("Description", QByteArray("text")))
            == WriteResult::Ok);
    compareDays(day.addDays(-3), 7);
    QCOMPARE(reader.seriesReads(), reads + 1);
    QVERIFY(m_db.deleteById(QStringLiteral("Tasks"), *id) == WriteResult::Ok);
    compareDays(day.addDays(-3), 2);

    // The marks read the begins and ends of single appointments and the kept series' rules.
    for (int months = -13; months <= 13; months += 2) {
        const QDate inMonth = m_today.date().addMonths(months);
        const QDate gridFirst = inMonth.addDays(-inMonth.day() - 3);
        const auto spans = reader.readSpans(gridFirst, gridFirst.addDays(41));
        const auto rows = readDayRange(m_db, gridFirst, gridFirst.addDays(41));
        QVERIFY(spans && rows);
        quint64 fromSpans = 0, fromRows = 0;
        for (const DayRangeRow &r : *spans)
            fromSpans |= RecurrenceRules::coveredDays(r.recurrence, gridFirst, 42, false);
        for (const DayRangeRow &r : *rows)
            fromRows |= RecurrenceRules::coveredDays(r.recurrence, gridFirst, 42, false);
        QCOMPARE(fromSpans, fromRows);
        QCOMPARE(spans->size(), rows->size());
    }
}

// The reads go through indexes: the kept series and the marks' single appointments through
// covering ones (no table row loaded), the day's single appointments through index ranges,
// a shown series by its ID; none scans the table or sorts.
void TestDayCandidates::readsUseTheirIndexes()
{
    const QDate day = m_today.date();
    const QList<std::pair<QString, QVariantList>> statements = DayReader::statements(m_db, day, day.addDays(41));
    const QList<QStringList> expected = {
        {QStringLiteral("COVERING INDEX Tasks_Series ")},
        {QStringLiteral("COVERING INDEX Tasks_SingleSpan (B_Date>? AND B_Date<?)"),
         QStringLiteral("COVERING INDEX Tasks_SingleMultiDay (B_Date>? AND B_Date<?)"),
         QStringLiteral("INDEX Tasks_SingleLength (<expr>>?)")},
        {QStringLiteral("INDEX Tasks_SingleSpan (B_Date>? AND B_Date<?)"),
         QStringLiteral("INDEX Tasks_SingleMultiDay (B_Date>? AND B_Date<?)"), QStringLiteral("INDEX Tasks_SingleLength (<expr>>?)")},
        {QStringLiteral("INTEGER PRIMARY KEY")}};
    QCOMPARE(statements.size(), expected.size());
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QStringList steps = planSteps(m_db, statements.at(i).first, statements.at(i).second);
        const QString plan = steps.join(QLatin1Char('|'));
        for (const QString &part : expected.at(i))
            QVERIFY2(plan.contains(part), qPrintable(plan));
        for (const QString &step : steps)
            QVERIFY2(!step.startsWith(QLatin1String("SCAN Tasks")) || step.contains(QLatin1String("COVERING INDEX")),
                     qPrintable(plan));
        QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
    }
}

// The day list reads what the rules need of the day's single appointments from the index on
// their span alone: no table row is loaded until the list shows the row.
void TestDayCandidates::listReadsSinglesFromTheirIndex()
{
    const auto [sql, values] = DayReader::listStatement(m_db, m_today.date());
    const QString plan = planSteps(m_db, sql, values).join(QLatin1Char('|'));
    for (const char *part : {"COVERING INDEX Tasks_SingleSpan (B_Date>? AND B_Date<?)",
                             "COVERING INDEX Tasks_SingleMultiDay (B_Date>? AND B_Date<?)",
                             "INDEX Tasks_SingleLength (<expr>>?)"})
        QVERIFY2(plan.contains(QLatin1String(part)), qPrintable(plan));
    QVERIFY2(!plan.contains(QLatin1String("SCAN")) && !plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(plan));
}

// The day readers prepare the singles' statement once and bind each day's values to it: no value
// bound may make SQLite prepare it again (as one compared with a partial index's condition does).
void TestDayCandidates::daysReuseThePreparedSinglesStatement()
{
    const std::optional<QString> sql = singleAppointmentsStatement(m_db, {QStringLiteral("ID"), QStringLiteral("B_Date")});
    QVERIFY(sql);
    QSqlQuery q = m_db.query();
    q.setForwardOnly(true);
    QVERIFY2(q.prepare(*sql), qPrintable(q.lastError().text()));
    sqlite3_stmt *stmt = sqliteStatementOf(q);
    QVERIFY(stmt);
    int rows = 0;
    for (int windowDays : {31, 6, 2}) {
        for (qint64 offset = -3; offset <= 3; ++offset) {
            const qint64 day = serialDayOf(m_today.date()) + offset;
            const QVariantList values = singleAppointmentsValues(day, day, windowDays);
            sqlite3_reset(stmt);
            for (qsizetype i = 0; i < values.size(); ++i)
                QCOMPARE(bindSqliteValue(stmt, int(i + 1), values.at(i)), SQLITE_OK);
            int step = SQLITE_ROW;
            while ((step = sqlite3_step(stmt)) == SQLITE_ROW)
                ++rows;
            QCOMPARE(step, SQLITE_DONE);
        }
    }
    sqlite3_reset(stmt);
    QVERIFY(rows > 0);
    QCOMPARE(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0), 0);
}

QTEST_GUILESS_MAIN(TestDayCandidates)
#include "tst_daycandidates.moc"
