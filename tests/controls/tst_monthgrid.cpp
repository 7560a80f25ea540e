/*
 * Checks the date arithmetic of a month calendar: which 42 days a grid of 6 weeks by 7 columns
 * shows, how day names map to columns, and how the picked date moves from month to month. The grid
 * tests go both ways, from cell to date and from date to cell, for weeks starting on Sunday and on
 * Monday. The stepping tests apply a list of steps to one selection and compare after each,
 * because one step's result is the start of the next. A last test pins the colours of the title
 * strip.
 */
#include "controls/core/monthgrid.h"

#include <QTest>

class TestMonthGrid : public QObject
{
    Q_OBJECT

private slots:
    void cells_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<bool>("sundayFirst");
        QTest::addColumn<QDate>("firstShown");
        QTest::addColumn<QPoint>("cellOfFirst"); // column, week

        // June 2025 starts on a Sunday.
        QTest::newRow("sunday first, 1st on Sunday") << QDate(2025, 6, 1) << true << QDate(2025, 6, 1) << QPoint(0, 0);
        // The 1st is a Sunday, the last column when weeks start on Monday, so six days of May come
        // before it: 1 June less 6 days is 26 May.
        QTest::newRow("monday first, 1st on Sunday") << QDate(2025, 6, 1) << false << QDate(2025, 5, 26) << QPoint(6, 0);
        // September 2025 starts on a Monday.
        QTest::newRow("monday first, 1st on Monday") << QDate(2025, 9, 1) << false << QDate(2025, 9, 1) << QPoint(0, 0);
        // Monday is column 1 in a week that starts on Sunday, so one day of August is shown. When
        // the 1st falls in column 0, as in the row above, the grid starts on the 1st itself, with
        // no extra week before it.
        QTest::newRow("sunday first, 1st on Monday") << QDate(2025, 9, 1) << true << QDate(2025, 8, 31) << QPoint(1, 0);
        // March 2025 starts on a Saturday.
        QTest::newRow("sunday first, 1st on Saturday") << QDate(2025, 3, 1) << true << QDate(2025, 2, 23) << QPoint(6, 0);
        QTest::newRow("monday first, 1st on Saturday") << QDate(2025, 3, 1) << false << QDate(2025, 2, 24) << QPoint(5, 0);
    }

    void cells()
    {
        QFETCH(QDate, month);
        QFETCH(bool, sundayFirst);
        QFETCH(QDate, firstShown);
        QFETCH(QPoint, cellOfFirst);
        const MonthGrid grid(month.year(), month.month(), sundayFirst);
        QCOMPARE(grid.firstShownDate(), firstShown);
        // Each row's month is given as its 1st, so the same date names the month and is looked up.
        // cellOf returns an optional, with the column in x and the week in y.
        QCOMPARE(grid.cellOf(month), std::optional<QPoint>(cellOfFirst));
        // 42 consecutive days; every column holds one weekday.
        for (int week = 0; week < MonthGrid::Weeks; ++week) {
            for (int col = 0; col < MonthGrid::Columns; ++col) {
                const QDate d = grid.dateAt(week, col);
                QCOMPARE(d, firstShown.addDays(7 * week + col));
                // Qt numbers weekdays from Monday = 1 to Sunday = 7, so Sunday must map to column
                // 0 or to column 6 depending on the start of the week.
                QCOMPARE(MonthGrid::columnOfWeekday(d.dayOfWeek(), sundayFirst), col);
                QCOMPARE(grid.cellOf(d), std::optional<QPoint>(QPoint(col, week)));
            }
        }
        // The days just before and just after the 42 shown have no cell, and cellOf answers with
        // an empty optional.
        QVERIFY(!grid.cellOf(firstShown.addDays(-1)));
        QVERIFY(!grid.cellOf(firstShown.addDays(42)));
    }

    void dayNameColumns()
    {
        // Names are indexed Monday = 0 .. Sunday = 6.
        QCOMPARE(MonthGrid::dayNameIndexOfColumn(0, true), 6);
        QCOMPARE(MonthGrid::dayNameIndexOfColumn(1, true), 0);
        QCOMPARE(MonthGrid::dayNameIndexOfColumn(6, true), 5);
        QCOMPARE(MonthGrid::dayNameIndexOfColumn(0, false), 0);
        QCOMPARE(MonthGrid::dayNameIndexOfColumn(6, false), 6);
    }

    void stepping_data()
    {
        QTest::addColumn<QDate>("start");
        // Months to move, one call per entry; expected needs one date for each step.
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QList<QDate>>("expected");

        QTest::newRow("back from January") << QDate(2025, 1, 15) << QList<int>{-1} << QList<QDate>{QDate(2024, 12, 15)};
        QTest::newRow("on from December") << QDate(2024, 12, 15) << QList<int>{1} << QList<QDate>{QDate(2025, 1, 15)};
        // A day the new month lacks is cut to its last day, and the cut day is kept: 31 January
        // becomes 29 February, then 29 March, not 31 March.
        QTest::newRow("31 to 30 to leap 29 to 29")
            << QDate(2024, 1, 31) << QList<int>{1, 1, 1, 1}
            << QList<QDate>{QDate(2024, 2, 29), QDate(2024, 3, 29), QDate(2024, 4, 29), QDate(2024, 5, 29)};
        QTest::newRow("31 to 30 to 28 stays 28")
            << QDate(2024, 12, 31) << QList<int>{-1, 1, 1, 1, 1}
            << QList<QDate>{QDate(2024, 11, 30), QDate(2024, 12, 30), QDate(2025, 1, 30), QDate(2025, 2, 28),
                            QDate(2025, 3, 28)};
        // 2000 is divisible by 400 and has a 29 February; 1900, in the next row, is not and ends
        // on the 28th.
        QTest::newRow("leap year 2000 February") << QDate(2000, 3, 30) << QList<int>{-1} << QList<QDate>{QDate(2000, 2, 29)};
        QTest::newRow("1900 is not leap") << QDate(1900, 1, 29) << QList<int>{1} << QList<QDate>{QDate(1900, 2, 28)};
    }

    void stepping()
    {
        QFETCH(QDate, start);
        QFETCH(QList<int>, steps);
        QFETCH(QList<QDate>, expected);
        CalendarSelection s = CalendarSelection::on(start);
        for (int i = 0; i < steps.size(); ++i) {
            s.stepMonth(steps[i]);
            QCOMPARE(s.pickedDate(), expected[i]);
            // The month in view has to follow the picked date, across a change of year too.
            QCOMPARE(s.viewYear, expected[i].year());
            QCOMPARE(s.viewMonth, expected[i].month());
        }
    }

    void titleStrip()
    {
        const auto &c = calendarTitleStripColors();
        QCOMPARE(c.size(), 25);
        QCOMPARE(c.first(), QColor(205, 205, 205));
        // Index 12 is the middle of the 25 entries, so both ends and the centre are pinned.
        QCOMPARE(c.at(12), QColor(247, 252, 254));
        QCOMPARE(c.last(), QColor(206, 206, 206));
    }
};

QTEST_GUILESS_MAIN(TestMonthGrid)
#include "tst_monthgrid.moc"
