/*
 * Checks the state behind the month calendar without any widget: the selected day, the month
 * shown, the week numbers and the marks of the days. Selecting a cell and showing its month are
 * separate steps, while stepping by months does both at once. Marks are worked out elsewhere and
 * handed in with a generation number, and a change of month makes earlier generations stale. The
 * boolean results tell whether a call took effect, so refusals are tested along with the state
 * they must leave alone.
 */
#include "workspace/workspacestate.h"

#include <QTest>

class TestWorkspaceState : public QObject
{
    Q_OBJECT
private slots:
    void monthSteps_data();
    void monthSteps();
    void greyPickShowsItsMonth_data();
    void greyPickShowsItsMonth();
    void weekNumbers_data();
    void weekNumbers();
    void navigationFlagsMarks();
    void navigationStopsAtTheLastMonths();
};

void TestWorkspaceState::monthSteps_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("selected");
    // A day the target month lacks becomes that month's last day, so 31 January gives 29 February
    // in 2024 and 28 February in 2023.
    QTest::newRow("31 Jan, leap year") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 29);
    QTest::newRow("31 Jan, common year") << QDate(2023, 1, 31) << 1 << QDate(2023, 2, 28);
    QTest::newRow("31 Mar back") << QDate(2024, 3, 31) << -1 << QDate(2024, 2, 29);
    QTest::newRow("31 Aug on") << QDate(2024, 8, 31) << 1 << QDate(2024, 9, 30);
    QTest::newRow("Dec to Jan") << QDate(2024, 12, 15) << 1 << QDate(2025, 1, 15);
    QTest::newRow("Jan to Dec") << QDate(2025, 1, 15) << -1 << QDate(2024, 12, 15);
    QTest::newRow("29 Feb, year back") << QDate(2024, 2, 29) << -12 << QDate(2023, 2, 28);
}

void TestWorkspaceState::monthSteps()
{
    QFETCH(QDate, from);
    QFETCH(int, months);
    QFETCH(QDate, selected);
    WorkspaceState s(from, false);
    QVERIFY(s.stepMonths(months));
    QCOMPARE(s.selectedDate(), selected);
    QCOMPARE(s.shownYear(), selected.year());
    QCOMPARE(s.shownMonth(), selected.month());
}

void TestWorkspaceState::greyPickShowsItsMonth_data()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<QDate>("picked");
    // 1 January 2025 is a Wednesday, so a row that begins on Sunday starts with 29 December.
    QTest::newRow("December day in January") << QDate(2025, 1, 10) << true << QDate(2024, 12, 29);
    QTest::newRow("January day in December") << QDate(2024, 12, 10) << false << QDate(2025, 1, 3);
    QTest::newRow("next month, same year") << QDate(2024, 4, 10) << false << QDate(2024, 5, 5);
}

void TestWorkspaceState::greyPickShowsItsMonth()
{
    QFETCH(QDate, shown);
    QFETCH(bool, sundayFirst);
    QFETCH(QDate, picked);
    WorkspaceState s(shown, sundayFirst);
    // The cell's x is the weekday column and its y the week row, the order selectCell takes.
    const auto cell = s.grid().cellOf(picked);
    QVERIFY(cell);
    s.selectCell(cell->x(), cell->y());
    QCOMPARE(s.selectedDate(), picked);
    QCOMPARE(s.shownMonth(), shown.month()); // a pick alone does not move the calendar
    // True because the month changes; the second call below finds the month already shown and
    // returns false.
    QVERIFY(s.followSelection());
    QCOMPARE(s.selectedDate(), picked);
    QCOMPARE(s.shownYear(), picked.year());
    QCOMPARE(s.shownMonth(), picked.month());
    QVERIFY(!s.followSelection());
}

void TestWorkspaceState::weekNumbers_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<QList<int>>("weeks");
    // 1 Jan 2026 is a Thursday: its row is 2025's last week; 1 Jan 2025 a Wednesday: week 1.
    QTest::newRow("Sunday-first Jan 2026") << QDate(2026, 1, 1) << true << QList<int>{53, 1, 2, 3, 4, 5};
    QTest::newRow("Sunday-first Jan 2025") << QDate(2025, 1, 1) << true << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("Sunday-first Dec 2025") << QDate(2025, 12, 1) << true << QList<int>{49, 50, 51, 52, 53, 1};
    QTest::newRow("Monday-first Jan 2021 (ISO 53)") << QDate(2021, 1, 1) << false << QList<int>{53, 1, 2, 3, 4, 5};
    QTest::newRow("Monday-first Jan 2026") << QDate(2026, 1, 1) << false << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("Monday-first Dec 2024") << QDate(2024, 12, 1) << false << QList<int>{48, 49, 50, 51, 52, 1};
}

void TestWorkspaceState::weekNumbers()
{
    QFETCH(QDate, month);
    QFETCH(bool, sundayFirst);
    QFETCH(QList<int>, weeks);
    const WorkspaceState s(month, sundayFirst);
    QList<int> shown;
    for (int w = 0; w < MonthGrid::Weeks; ++w)
        shown << s.weekNumber(w);
    QCOMPARE(shown, weeks);
}

void TestWorkspaceState::navigationFlagsMarks()
{
    WorkspaceState s(QDate(2024, 4, 10), false);
    int flagged = 0;
    s.setMarksFlagged([&] { ++flagged; });
    // Marks are accepted only with the current generation, so a caller has to read it before it
    // begins to compute.
    QVERIFY(s.setMarks(s.marksGeneration(), 0b101));

    // A day of the shown month: nothing to compute again.
    QVERIFY(!s.showDate(QDate(2024, 4, 20)));
    QCOMPARE(flagged, 0);
    QCOMPARE(s.marks(), quint64(0b101));

    // Kept from before the step, to play a computation that finishes after the month has changed.
    const quint64 before = s.marksGeneration();
    QVERIFY(s.stepMonths(1));
    QCOMPARE(flagged, 1);
    // The bits belong to the month that was shown, so the step clears them at once.
    QCOMPARE(s.marks(), quint64(0));
    QVERIFY(s.marksGeneration() != before);
    QVERIFY(!s.setMarks(before, 0b11)); // a result begun before the step is dropped
    QCOMPARE(s.marks(), quint64(0));

    QVERIFY(s.showDate(QDate(2024, 4, 10))); // Go to today from another month
    QCOMPARE(flagged, 2);

    // A data change keeps the old marks until new ones are ready.
    QVERIFY(s.setMarks(s.marksGeneration(), 0b1));
    // With false the bits stay: the month is the same, and the old marks serve until the new ones
    // arrive.
    s.flagMarks(false);
    QCOMPARE(flagged, 3);
    QCOMPARE(s.marks(), quint64(0b1));
}

void TestWorkspaceState::navigationStopsAtTheLastMonths()
{
    WorkspaceState last(QDate(WorkspaceState::LastYear, 12, 31), true);
    QVERIFY(!last.stepMonths(1));
    QVERIFY(!last.stepMonths(12));
    QCOMPARE(last.selectedDate(), QDate(WorkspaceState::LastYear, 12, 31));
    // The grey days after 9999-12-31 cannot be picked (a moment cannot hold them).
    const auto cell = last.grid().cellOf(QDate(10000, 1, 1));
    QVERIFY(cell);
    QVERIFY(!last.selectCell(cell->x(), cell->y()));
    QCOMPARE(last.selectedDate(), QDate(9999, 12, 31));
    // The refusals above leave the state usable, and stepping back still works.
    QVERIFY(last.stepMonths(-1));

    // The first month a moment holds is January of the year 1; the days before it are grey and
    // cannot be picked, and its week numbers stay sound.
    WorkspaceState first(QDate(1, 1, 5), true);
    QCOMPARE(WorkspaceState::FirstYear, 1);
    QVERIFY(!first.stepMonths(-1));
    QVERIFY(!first.stepMonths(-12));
    QVERIFY(!first.selectCell(0, 0)); // 31 December of the year before
    QVERIFY(first.selectCell(1, 0));
    QCOMPARE(first.selectedDate(), QDate(1, 1, 1));
    QCOMPARE(first.weekNumber(0), 1);
    QVERIFY(first.stepMonths(12));
    // A date outside the range is refused and the selection stays where the step of twelve months
    // put it.
    QVERIFY(!first.showDate(QDate(-1, 6, 1)));
    QCOMPARE(first.selectedDate(), QDate(2, 1, 1));
}

// Runs with a core application only, as no test here needs a window.
QTEST_GUILESS_MAIN(TestWorkspaceState)
#include "tst_workspacestate.moc"
