/*
 * Checks on which days of a period DayTable lists stored appointments, with which times and in
 * which order. Cases pair one row with its expected days; the data functions turn them into test
 * rows, and each test stores its records, reads a table back and compares what rowsOf() gives. The
 * tests share one database, so each that stores records resets it first. The failure test opens a
 * database of its own.
 */
#include "../appointments/tasksdb.h"

#include "reports/daytable.h"

#include <QTest>

#include <functional>

namespace {

const QDate periodFirst(2023, 2, 1);
const QDate periodLast(2023, 5, 1); // 90 days

QDate d(int month, int day) { return QDate(2023, month, day); }

// One stored appointment and the days on which it must be listed.
struct Case
{
    const char *name;
    Moment begin;
    Moment end;
    // Left empty for a row that does not repeat; it is tested before the call, since calling an
    // empty std::function throws.
    std::function<void(AppointmentRecord &)> pattern;
    QList<QDate> sundayFirstDays;
    // An empty list falls back to the Sunday-first days, so "no days with Monday first" cannot be
    // expected while the other list has some.
    QList<QDate> mondayFirstDays; // empty: as Sunday-first
};

QList<Case> cases()
{
    // Captures by value because the returned lambda outlives this call. Without an end date,
    // perType and perDate stay as the record has them.
    const auto series = [](const char *repeat, qint64 count, std::optional<Moment> perDate = {}) {
        return [=](AppointmentRecord &r) {
            r.repeat = QString::fromLatin1(repeat);
            r.countVal = count;
            if (perDate) {
                r.perType = QStringLiteral("2");
                r.perDate = perDate;
            }
        };
    };
    QList<Case> out;
    // The end is exclusive: 00:00 on the 11th does not list the 11th.
    out.append({"ends at midnight", at(2023, 2, 10, 22), at(2023, 2, 11), {}, {d(2, 10)}, {}});
    // A row without length still gets its day, although its end is that day's first moment.
    out.append({"midnight to the same moment", at(2023, 2, 12), at(2023, 2, 12), {}, {d(2, 12)}, {}});
    out.append({"three days", at(2023, 2, 15, 9), at(2023, 2, 17, 17), {}, {d(2, 15), d(2, 16), d(2, 17)}, {}});
    // The 10th counts although the series ends at 08:00 and the occurrence begins at 10:00: only
    // the date of the end matters.
    out.append({"every 3 days, end date with a time", at(2023, 3, 1, 10), at(2023, 3, 1, 11),
                series("11", 3, at(2023, 3, 10, 8)), {d(3, 1), d(3, 4), d(3, 7), d(3, 10)}, {}});
    out.append({"weekdays", at(2023, 2, 6, 9), at(2023, 2, 6, 10), series("12", 0, at(2023, 2, 19)),
                {d(2, 6), d(2, 7), d(2, 8), d(2, 9), d(2, 10), d(2, 13), d(2, 14), d(2, 15), d(2, 16), d(2, 17)}, {}});
    // The mask starts with Sunday, so positions 1 and 4 are Monday and Thursday.
    const auto mondayThursday = [=](AppointmentRecord &r) {
        series("2", 2, at(2023, 2, 28))(r);
        r.weekDays = QStringLiteral("0100100");
    };
    // The start day is listed although the mask leaves Sunday out. With Sunday first, its week
    // holds the 6th and 9th, and the next one due starts on the 19th. With Monday first, the 5th
    // closes the week of January 30th, so the 13th and 16th come next, then the 27th; March 2nd is
    // past the end.
    out.append({"Monday and Thursday every 2 weeks from a Sunday", at(2023, 2, 5, 8), at(2023, 2, 5, 9), mondayThursday,
                {d(2, 5), d(2, 6), d(2, 9), d(2, 20), d(2, 23)}, {d(2, 5), d(2, 13), d(2, 16), d(2, 27)}});
    const auto onDay = [=](qint64 months) {
        return [=](AppointmentRecord &r) {
            series("31", months)(r);
            r.dayM = 31;
        };
    };
    // Day 31 falls back to the last day of a shorter month: the 28th in February, the 30th in
    // April.
    out.append({"day 31 monthly", at(2023, 1, 31, 8), at(2023, 1, 31, 9), onDay(1), {d(2, 28), d(3, 31), d(4, 30)}, {}});
    const auto on = [=](qint64 months, int day) {
        return [=](AppointmentRecord &r) {
            series("31", months)(r);
            r.dayM = day;
        };
    };
    out.append({"every 12 months", at(2022, 3, 15, 8), at(2022, 3, 15, 9), on(12, 15), {d(3, 15)}, {}});
    out.append({"every 24 months, due", at(2021, 4, 10, 8), at(2021, 4, 10, 9), on(24, 10), {d(4, 10)}, {}});
    // 24 months after April 2022 is April 2024, outside the period; the row above, from 2021, is
    // due in April 2023.
    out.append({"every 24 months, not due", at(2022, 4, 10, 8), at(2022, 4, 10, 9), on(24, 10), {}, {}});
    // dow counts from Sunday as 1, so 6 is Friday. Week 5 means the last one where a month has
    // only four: February 24th and April 28th, but March 31st is a true fifth.
    const auto fifthFriday = [=](AppointmentRecord &r) {
        series("32", 1)(r);
        r.wNum = 5;
        r.dow = 6;
    };
    out.append({"fifth Friday", at(2023, 1, 27, 8), at(2023, 1, 27, 9), fifthFriday, {d(2, 24), d(3, 31), d(4, 28)}, {}});
    // A step of 0 days never moves on, so just the first day is listed.
    out.append({"interval 0", at(2023, 2, 20, 10), at(2023, 2, 20, 11), series("11", 0), {d(2, 20)}, {}});
    // An unknown code hides the row even on its own day.
    out.append({"unknown repeat", at(2023, 2, 21, 10), at(2023, 2, 21, 11), series("99", 1), {}, {}});
    return out;
}

} // namespace

class TestDayTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_db.open()); }
    void listsTheDaysOfEachRow_data();
    void listsTheDaysOfEachRow();
    void occurrenceKeepsTheSeriesTimes();
    void sortsByTheListColumn_data();
    void sortsByTheListColumn();
    void failedReadGivesTheError();

private:
    TasksDb m_db;
};

// Passes an index instead of the Case, so cases() must give the same order at each call.
void TestDayTable::listsTheDaysOfEachRow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("sundayFirst");
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i) {
        QTest::addRow("%s, Sunday first", all[i].name) << i << true;
        QTest::addRow("%s, Monday first", all[i].name) << i << false;
    }
}

void TestDayTable::listsTheDaysOfEachRow()
{
    QFETCH(int, index);
    QFETCH(bool, sundayFirst);
    // A copy, because the list from cases() is gone after this statement.
    const Case c = cases().at(index);
    QVERIFY(m_db.reset());
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("row"), c.begin, c.end);
    if (c.pattern)
        c.pattern(r);
    const qint64 id = m_db.store(r);
    const std::optional<DayTable> table = DayTable::read(m_db.db, periodFirst, periodLast, sundayFirst);
    QVERIFY(table);
    QList<QDate> listed;
    for (QDate day = periodFirst; day <= periodLast; day = day.addDays(1)) {
        const QList<DayTableRow> rows = table->rowsOf(day, DayTable::ByBegin);
        QVERIFY(rows.size() <= 1);
        if (rows.isEmpty())
            continue;
        listed.append(day);
        QCOMPARE(rows.first().id, id);
        // On the later days of a long row the begin lies before the day: the 16th shows a begin on
        // the 15th.
        QVERIFY(rows.first().begin.date() <= day);
    }
    const QList<QDate> expected = sundayFirst || c.mondayFirstDays.isEmpty() ? c.sundayFirstDays : c.mondayFirstDays;
    QCOMPARE(listed, expected);
}

// A row over several days keeps its full span on a middle day, while a repeating row has its times
// moved to the day asked for.
void TestDayTable::occurrenceKeepsTheSeriesTimes()
{
    QVERIFY(m_db.reset());
    m_db.store(TasksDb::appointment(QStringLiteral("three days"), at(2023, 2, 15, 9), at(2023, 2, 17, 17)));
    AppointmentRecord weekdays = TasksDb::appointment(QStringLiteral("weekdays"), at(2023, 2, 6, 9), at(2023, 2, 6, 10, 30));
    weekdays.repeat = QStringLiteral("12");
    m_db.store(weekdays);
    const std::optional<DayTable> table = DayTable::read(m_db.db, periodFirst, periodLast, true);
    QVERIFY(table);
    const QList<DayTableRow> rows = table->rowsOf(d(2, 16), DayTable::ByTitle);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].title, QStringLiteral("three days"));
    QCOMPARE(rows[0].begin, at(2023, 2, 15, 9));
    QCOMPARE(rows[0].end, at(2023, 2, 17, 17));
    QCOMPARE(rows[1].begin, at(2023, 2, 16, 9));
    QCOMPARE(rows[1].end, at(2023, 2, 16, 10, 30));
}

// Title order ignores case; otherwise "C" would come before "a".
void TestDayTable::sortsByTheListColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("titles");
    // b: 08:00-12:00 priority 2, 50 %; a: 09:00-10:00 priority 0, 100 %; C: 10:00-11:00 priority 1, 0 %
    QTest::newRow("title") << int(DayTable::ByTitle) << QStringList{"a", "b", "C"};
    QTest::newRow("begin") << int(DayTable::ByBegin) << QStringList{"b", "a", "C"};
    QTest::newRow("end") << int(DayTable::ByEnd) << QStringList{"a", "C", "b"};
    QTest::newRow("priority") << int(DayTable::ByPriority) << QStringList{"a", "C", "b"};
    QTest::newRow("completion") << int(DayTable::ByCompletion) << QStringList{"C", "b", "a"};
    // A number without a sort rule of its own falls back to the begin.
    QTest::newRow("other column: begin") << 7 << QStringList{"b", "a", "C"};
}

void TestDayTable::sortsByTheListColumn()
{
    QFETCH(int, column);
    QFETCH(QStringList, titles);
    QVERIFY(m_db.reset());
    const auto add = [&](const char *title, int from, int to, const char *priority, int completion) {
        AppointmentRecord r = TasksDb::appointment(QString::fromLatin1(title), at(2023, 3, 2, from), at(2023, 3, 2, to));
        r.priority = QString::fromLatin1(priority);
        r.completion = completion;
        m_db.store(r);
    };
    add("b", 8, 12, "2", 50);
    add("a", 9, 10, "0", 100);
    add("C", 10, 11, "1", 0);
    const std::optional<DayTable> table = DayTable::read(m_db.db, d(3, 2), d(3, 2), false);
    QVERIFY(table);
    QStringList listed;
    for (const DayTableRow &row : table->rowsOf(d(3, 2), column))
        listed << row.title;
    QCOMPARE(listed, titles);
}

void TestDayTable::failedReadGivesTheError()
{
    // Dropping the table in the shared database would spoil it for other tests.
    TasksDb broken;
    QVERIFY(broken.open());
    QVERIFY(broken.db.exec(QStringLiteral("DROP TABLE Tasks")));
    QString error;
    QVERIFY(!DayTable::read(broken.db, periodFirst, periodLast, true, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestDayTable)
#include "tst_daytable.moc"
