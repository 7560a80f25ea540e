/*
 * Checks how an agenda is built from a database of appointments and contacts, without any window.
 * The first tests call free functions that work out a date range, a step, a heading, a colour and
 * a view, and two of them take their cases from data tables. The later tests each open a database
 * of their own, store records, build the rows for a range and compare their order, kind and flags.
 * Records have to be stored before the build that should show them.
 */
#include "addressrows.h"
#include "reminders/todayagenda.h"

#include <QTest>

namespace {

struct Agenda
{
    TasksDb m;
    Agenda()
    {
        // qFatal ends the whole run, so no test goes on with a database that did not open.
        if (!m.open())
            qFatal("no database");
    }
    // Makes a new builder for each call, so nothing carries over between two builds. The same
    // sundayFirst goes to the builder and to the range, so both agree on where a week starts. The
    // result is unwrapped without a check.
    QList<AgendaRow> build(AgendaView view, QDate day, bool sundayFirst = true)
    {
        AgendaBuilder builder(m.db, sundayFirst, QLocale::c());
        return builder.build(view, agendaRange(view, day, sundayFirst), {}).value();
    }
};

// The rows of one day.
QList<AgendaRow> rowsOf(const QList<AgendaRow> &rows, QDate day)
{
    // Keeps the order of the input. A day outside the built range gives an empty list, so callers
    // that index [0] rely on the day having a row.
    QList<AgendaRow> out;
    for (const AgendaRow &r : rows)
        if (r.day == day)
            out.append(r);
    return out;
}

} // namespace

class TestTodayAgenda : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void steps_data();
    void steps();
    void headingAndColours();
    void emptyDays();
    void dayOrderAndKinds();
    void februaryOfACommonYear();
    void appointmentsOverMidnight();
    void aRebuildSeesTheDatabaseAnew();
};

void TestTodayAgenda::ranges_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    const QDate wednesday(2025, 3, 5);
    QTest::newRow("day") << int(AgendaView::Day) << wednesday << true << wednesday << wednesday;
    // 5 March 2025 is a Wednesday: the Sunday before it is the 2nd, the Monday the 3rd.
    QTest::newRow("week from Sunday") << int(AgendaView::Week) << wednesday << true << QDate(2025, 3, 2) << QDate(2025, 3, 8);
    QTest::newRow("week from Monday") << int(AgendaView::Week) << wednesday << false << QDate(2025, 3, 3) << QDate(2025, 3, 9);
    // A Sunday is the edge case: 9 March closes the week of the 3rd when Monday comes first, but
    // opens the week up to the 15th when Sunday does.
    QTest::newRow("Sunday, Monday first") << int(AgendaView::Week) << QDate(2025, 3, 9) << false << QDate(2025, 3, 3) << QDate(2025, 3, 9);
    QTest::newRow("Sunday, Sunday first") << int(AgendaView::Week) << QDate(2025, 3, 9) << true << QDate(2025, 3, 9) << QDate(2025, 3, 15);
    QTest::newRow("month") << int(AgendaView::Month) << QDate(2024, 2, 10) << true << QDate(2024, 2, 1) << QDate(2024, 2, 29);
}

void TestTodayAgenda::ranges()
{
    QFETCH(int, view);
    QFETCH(QDate, day);
    QFETCH(bool, sundayFirst);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // The view travels as an int and is cast back here. The parentheses around the range keep the
    // comma in its braces from splitting the macro's arguments.
    QCOMPARE(agendaRange(AgendaView(view), day, sundayFirst), (AgendaRange{first, last}));
}

void TestTodayAgenda::steps_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QDate>("to");
    // February has no 31st, so the step lands on the month's last day instead of running over into
    // March.
    QTest::newRow("next month from 31 Jan") << int(AgendaView::Month) << QDate(2025, 1, 31) << 1 << QDate(2025, 2, 28);
    QTest::newRow("previous month from 31 Mar, leap") << int(AgendaView::Month) << QDate(2024, 3, 31) << -1 << QDate(2024, 2, 29);
    QTest::newRow("December wraps") << int(AgendaView::Month) << QDate(2024, 12, 15) << 1 << QDate(2025, 1, 15);
    QTest::newRow("week") << int(AgendaView::Week) << QDate(2025, 3, 5) << -1 << QDate(2025, 2, 26);
    QTest::newRow("day") << int(AgendaView::Day) << QDate(2025, 2, 28) << 1 << QDate(2025, 3, 1);
}

void TestTodayAgenda::steps()
{
    QFETCH(int, view);
    QFETCH(QDate, day);
    QFETCH(int, direction);
    QFETCH(QDate, to);
    QCOMPARE(agendaStep(AgendaView(view), day, direction), to);
}

void TestTodayAgenda::headingAndColours()
{
    const QLocale c = QLocale::c();
    const AgendaRange week{QDate(2025, 3, 2), QDate(2025, 3, 8)};
    QCOMPARE(agendaHeading(QStringLiteral("Week"), AgendaView::Week, week, c),
             QStringLiteral("Week:  ") + c.toString(week.first, QLocale::LongFormat) + QStringLiteral(" - ")
                 + c.toString(week.last, QLocale::LongFormat));
    // A Day heading names a single date, with no dash, though its range also has a first and a
    // last.
    QCOMPARE(agendaHeading(QStringLiteral("Day"), AgendaView::Day, {week.first, week.first}, c),
             QStringLiteral("Day:  ") + c.toString(week.first, QLocale::LongFormat));
    QCOMPARE(agendaDayColor(QDate(2025, 3, 8)), QColor(255, 240, 240)); // Saturday
    QCOMPARE(agendaDayColor(QDate(2025, 3, 9)), QColor(255, 240, 240)); // Sunday
    QCOMPARE(agendaDayColor(QDate(2025, 3, 10)), QColor(230, 248, 236));
    QCOMPARE(agendaViewFromText(QStringLiteral("Month")), AgendaView::Month);
    // The match is case-sensitive, and a text that names no view gives Day.
    QCOMPARE(agendaViewFromText(QStringLiteral("month")), AgendaView::Day);
}

void TestTodayAgenda::emptyDays()
{
    Agenda a;
    const QList<AgendaRow> day = a.build(AgendaView::Day, QDate(2025, 3, 5));
    // A day without entries still gets one row, which is both first and last of its day. Only the
    // text differs: "None" in the Day view, blank in the Week view.
    QCOMPARE(day.size(), 1);
    QCOMPARE(day[0].text, QStringLiteral("None"));
    QVERIFY(day[0].firstOfDay && day[0].lastOfDay && day[0].kind == AgendaRow::None);
    const QList<AgendaRow> week = a.build(AgendaView::Week, QDate(2025, 3, 5));
    QCOMPARE(week.size(), 7);
    for (const AgendaRow &r : week)
        QVERIFY(r.text.isEmpty() && r.firstOfDay && r.lastOfDay);
}

void TestTodayAgenda::dayOrderAndKinds()
{
    Agenda a;
    const QDate day(2025, 3, 5);
    // Stored before the earlier appointment, so rows in order of storing would put "Late" first
    // and fail below.
    const qint64 late = a.m.store(TasksDb::appointment(QStringLiteral("Late"), at(2025, 3, 5, 14), at(2025, 3, 5, 15)));
    AppointmentRecord early = TasksDb::appointment(QStringLiteral("Early"), at(2025, 3, 5, 9), at(2025, 3, 5, 10));
    early.completion = 100;
    const qint64 earlyId = a.m.store(early);
    const qint64 bob = storeContact(a.m.db, contactRow(QStringLiteral("Bob"), QDate(1990, 3, 5), std::nullopt));
    const qint64 ann = storeContact(a.m.db, contactRow(QStringLiteral("Ann"), QDate(1985, 3, 5), std::nullopt));
    RowValues folder = contactRow(QStringLiteral("Folder"), QDate(1985, 3, 5), std::nullopt);
    // This contact has a birthday on the same day, yet Type 0 keeps it out: four rows, not five.
    folder.setText(QStringLiteral("Type"), QStringLiteral("0"));
    storeContact(a.m.db, folder);

    const QList<AgendaRow> rows = a.build(AgendaView::Day, day);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].kind, AgendaRow::Birthday);
    QCOMPARE(rows[0].id, bob); // ID order, not title order
    QCOMPARE(rows[0].text, QStringLiteral("Birthday: Bob"));
    QCOMPARE(rows[1].id, ann);
    QCOMPARE(rows[2].id, earlyId);
    QVERIFY(rows[2].completed);
    QCOMPARE(rows[2].timeText, QLocale::c().toString(QTime(9, 0), naiveTimeFormat(QLocale::c(), QLocale::LongFormat)));
    QCOMPARE(rows[3].id, late);
    QVERIFY(!rows[3].completed);
    QVERIFY(rows[0].firstOfDay && !rows[1].firstOfDay && rows[3].lastOfDay && !rows[2].lastOfDay);
}

void TestTodayAgenda::februaryOfACommonYear()
{
    Agenda a;
    const qint64 leap = storeContact(a.m.db, contactRow(QStringLiteral("Leap"), QDate(1980, 2, 29), std::nullopt));
    QList<AgendaRow> rows = a.build(AgendaView::Month, QDate(2023, 2, 10));
    // Each day has exactly one row with firstOfDay set, so the sum counts days, however many rows
    // a day has.
    int blocks = 0;
    for (const AgendaRow &r : rows)
        blocks += r.firstOfDay ? 1 : 0;
    QCOMPARE(blocks, 28);
    // A birthday on 29 February moves to the 28th in 2023.
    const QList<AgendaRow> last = rowsOf(rows, QDate(2023, 2, 28));
    QCOMPARE(last.size(), 1);
    QCOMPARE(last[0].id, leap);
    // In a leap year it stays on its own day.
    rows = a.build(AgendaView::Month, QDate(2024, 2, 10));
    QCOMPARE(rowsOf(rows, QDate(2024, 2, 28))[0].kind, AgendaRow::None);
    QCOMPARE(rowsOf(rows, QDate(2024, 2, 29))[0].id, leap);
}

void TestTodayAgenda::appointmentsOverMidnight()
{
    Agenda a;
    const qint64 night = a.m.store(TasksDb::appointment(QStringLiteral("Night"), at(2025, 3, 3, 22), at(2025, 3, 4, 2)));
    // Ends at 0:00 on the 6th, which must not count as an entry of that day.
    const qint64 midnight = a.m.store(TasksDb::appointment(QStringLiteral("To midnight"), at(2025, 3, 5, 20), at(2025, 3, 6, 0)));
    const QList<AgendaRow> rows = a.build(AgendaView::Week, QDate(2025, 3, 4), false);
    const QList<AgendaRow> monday = rowsOf(rows, QDate(2025, 3, 3));
    const QList<AgendaRow> tuesday = rowsOf(rows, QDate(2025, 3, 4));
    QCOMPARE(monday.size(), 1);
    QCOMPARE(monday[0].id, night);
    QCOMPARE(monday[0].timeText, QLocale::c().toString(QTime(22, 0), naiveTimeFormat(QLocale::c(), QLocale::LongFormat)));
    QCOMPARE(tuesday[0].id, night);
    // On the day an appointment runs on into, the time text is its start date, not 22:00.
    QCOMPARE(tuesday[0].timeText, QLocale::c().toString(QDate(2025, 3, 3), QLocale::ShortFormat));
    QCOMPARE(rowsOf(rows, QDate(2025, 3, 5))[0].id, midnight);
    QCOMPARE(rowsOf(rows, QDate(2025, 3, 6))[0].kind, AgendaRow::None);
}

void TestTodayAgenda::aRebuildSeesTheDatabaseAnew()
{
    Agenda a;
    // One builder is kept for all three builds here, unlike in Agenda::build, so rows remembered
    // from an earlier build would show.
    AgendaBuilder builder(a.m.db, true, QLocale::c());
    const AgendaRange day{QDate(2025, 3, 5), QDate(2025, 3, 5)};
    QCOMPARE(builder.build(AgendaView::Day, day, {})->at(0).kind, AgendaRow::None);
    const qint64 id = a.m.store(TasksDb::appointment(QStringLiteral("New"), at(2025, 3, 5, 9), at(2025, 3, 5, 10)));
    QCOMPARE(builder.build(AgendaView::Day, day, {})->at(0).id, id);
    QVERIFY(a.m.db.deleteById(QStringLiteral("Tasks"), id) == WriteResult::Ok);
    QCOMPARE(builder.build(AgendaView::Day, day, {})->at(0).kind, AgendaRow::None);
}

// The agenda needs no widgets, so a core application is enough. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestTodayAgenda)
#include "tst_todayagenda.moc"
