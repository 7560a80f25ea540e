/*
 * Checks the arithmetic of a day's time grid without any widget: pixels to times and back, the
 * part of an event that falls on the day, the sharing of width among overlapping events, and the
 * spans that a move or resize yields. Most cases are tables: a _data method fills rows, and the
 * method of the same name without the suffix runs once per row, fetching columns by name, so names
 * and types must agree in both. Times within the day are milliseconds from midnight, while the
 * ends of events are full moments.
 */
#include "../appointments/tasksdb.h"

#include "workspace/timegridlayout.h"

#include <QtTest>

namespace {

// The rows spell this date out again as at(2024, 4, 10, ...), so changing it here alone would move
// their events off the tested day.
const QDate Day(2024, 4, 10);

TimeGridEvent gridEvent(Moment start, Moment finish)
{
    TimeGridEvent e;
    e.start = start;
    e.finish = finish;
    return e;
}

// The LL makes the result 64 bits wide, the type QCOMPARE needs to match the layout's times. hm(9,
// 15) is 555 minutes, or 33,300,000 ms.
qint64 hm(int h, int m = 0) { return (h * 60 + m) * 60000LL; }

using HourPairs = QList<QPair<int, int>>;

} // namespace

// Lets a span be the type of a test data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TimeGridSpan)

namespace QTest {
// QCOMPARE and QTEST print spans through this when they differ. Qt Test frees the text with
// delete[], so it must come from qstrdup.
template <>
char *toString(const TimeGridSpan &s)
{
    return qstrdup(qPrintable(s.start.toString() + QLatin1String(" - ") + s.finish.toString()));
}
} // namespace QTest

class TestTimeGridLayout : public QObject
{
    Q_OBJECT
private slots:
    void timeAndY();
    void workingSlots();
    void partOnDay_data();
    void partOnDay();
    void columns_data();
    void columns();
    void manyOverlapping();
    void shortEventKeepsALine();
    void moved_data();
    void moved();
    void resized_data();
    void resized();
    void pictures_data();
    void pictures();
};

void TestTimeGridLayout::timeAndY()
{
    // Slots of 20 pixels and a least event height of 14. The day's 48 half hours make 960 pixels,
    // so one pixel is 90 seconds and 9:15 lies at 555 / 1.5 = 370.
    const TimeGridLayout layout(20, 14);
    QCOMPARE(layout.dayHeight(), 960);
    QCOMPARE(layout.yOf(hm(9)), 360);
    QCOMPARE(layout.yOf(hm(9, 15)), 370);
    QCOMPARE(layout.yOf(Moment::MsPerDay), 960);
    QCOMPARE(layout.timeAt(370), hm(9, 15));
    // Positions outside the day are clamped. The lower limit is the end of the day itself, not the
    // last slot's start.
    QCOMPARE(layout.timeAt(-5), 0);
    QCOMPARE(layout.timeAt(5000), Moment::MsPerDay);
    QCOMPARE(layout.slotAt(379), 18);
    QCOMPARE(layout.slotAt(380), 19);
    QCOMPARE(layout.slotAt(-1), 0);
    // 960 / 20 would be slot 48, one past the last, so the bottom edge counts as slot 47.
    QCOMPARE(layout.slotAt(960), 47);
    // Rounds to the nearest half hour, with the exact middle going up. 23:50 becomes the end of
    // the day and does not wrap to 0.
    QCOMPARE(TimeGridLayout::snapped(hm(9, 14)), hm(9));
    QCOMPARE(TimeGridLayout::snapped(hm(9, 15)), hm(9, 30));
    QCOMPARE(TimeGridLayout::snapped(hm(23, 50)), Moment::MsPerDay);
}

void TestTimeGridLayout::workingSlots()
{
    // 8:00-17:00: the slots beginning 8:00 to 16:30.
    QVERIFY(!TimeGridLayout::isWorkingSlot(15)); // 07:30
    QVERIFY(TimeGridLayout::isWorkingSlot(16));  // 08:00
    QVERIFY(TimeGridLayout::isWorkingSlot(33));  // 16:30
    QVERIFY(!TimeGridLayout::isWorkingSlot(34)); // 17:00
}

void TestTimeGridLayout::partOnDay_data()
{
    QTest::addColumn<Moment>("start");
    QTest::addColumn<Moment>("finish");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("bottom");
    QTest::newRow("within") << at(2024, 4, 10, 9) << at(2024, 4, 10, 10) << hm(9) << hm(10);
    QTest::newRow("from the day before") << at(2024, 4, 9, 22) << at(2024, 4, 10, 1) << qint64(0) << hm(1);
    QTest::newRow("past midnight") << at(2024, 4, 10, 22) << at(2024, 4, 11, 1) << hm(22) << Moment::MsPerDay;
    // A finish at the next midnight must give the full day's length; 0 would put the bottom above
    // the top.
    QTest::newRow("up to midnight") << at(2024, 4, 10, 22) << at(2024, 4, 11) << hm(22) << Moment::MsPerDay;
    // A finish before the start gives an empty part at the start, never a negative height.
    QTest::newRow("begin after end") << at(2024, 4, 10, 11) << at(2024, 4, 10, 9) << hm(11) << hm(11);
}

void TestTimeGridLayout::partOnDay()
{
    QFETCH(Moment, start);
    QFETCH(Moment, finish);
    const auto [top, bottom] = TimeGridLayout::partOnDay(start, finish, Day);
    QTEST(top, "top");
    QTEST(bottom, "bottom");
}

void TestTimeGridLayout::columns_data()
{
    // Each event as start and end hour; expected column and columns per event.
    QTest::addColumn<HourPairs>("hours");
    QTest::addColumn<QList<int>>("column");
    QTest::addColumn<QList<int>>("columns");
    // Events that only touch at 10:00 do not overlap, so each has the full width.
    QTest::newRow("apart") << HourPairs{{9, 10}, {10, 11}} << QList<int>{0, 0} << QList<int>{1, 1};
    QTest::newRow("side by side") << HourPairs{{9, 11}, {10, 12}, {10, 11}} << QList<int>{0, 1, 2}
                                  << QList<int>{3, 3, 3};
    // C overlaps B only: it reuses A's column, and the chain shares two columns.
    QTest::newRow("chain") << HourPairs{{9, 11}, {10, 13}, {12, 14}} << QList<int>{0, 1, 0}
                           << QList<int>{2, 2, 2};
    // The width is shared within a group of linked events only: the one at 15:00 begins after the
    // others have ended and gets a single column.
    QTest::newRow("later group alone") << HourPairs{{9, 11}, {10, 11}, {15, 16}}
                                       << QList<int>{0, 1, 0} << QList<int>{2, 2, 1};
}

void TestTimeGridLayout::columns()
{
    QFETCH(HourPairs, hours);
    QList<TimeGridEvent> events;
    for (const auto &[from, to] : hours)
        events << gridEvent(at(2024, 4, 10, from), at(2024, 4, 10, to));
    const QList<TimeGridBox> boxes = TimeGridLayout(20, 14).arrange(events, Day);
    QList<int> column, columns;
    for (const TimeGridBox &b : boxes) {
        column << b.column;
        columns << b.columns;
    }
    QTEST(column, "column");
    QTEST(columns, "columns");
}

void TestTimeGridLayout::manyOverlapping()
{
    QList<TimeGridEvent> events;
    for (int i = 0; i < 300; ++i)
        events << gridEvent(at(2024, 4, 10, 9), at(2024, 4, 10, 12));
    const QList<TimeGridBox> boxes = TimeGridLayout(20, 14).arrange(events, Day);
    // A set, so that a column handed out twice shows up as a size below 300.
    QSet<int> used;
    for (const TimeGridBox &b : boxes) {
        QCOMPARE(b.columns, 300);
        used.insert(b.column);
        // Each column keeps its own pixels however narrow the share.
        const auto [left, width] = TimeGridLayout::horizontal(b, 300 * 12);
        QCOMPARE(width, 12);
        QCOMPARE(left, b.column * 12);
    }
    QCOMPARE(used.size(), 300);
}

void TestTimeGridLayout::shortEventKeepsALine()
{
    // An empty event at 9:00 gets the least height, 360 to 374. The one at 9:05 begins near 363,
    // inside that line.
    const TimeGridLayout layout(20, 14);
    const QList<TimeGridBox> boxes = layout.arrange(
        {gridEvent(at(2024, 4, 10, 9), at(2024, 4, 10, 9)), gridEvent(at(2024, 4, 10, 9, 5), at(2024, 4, 10, 10)),
         gridEvent(at(2024, 4, 10, 23, 59), at(2024, 4, 10, 23, 59))},
        Day);
    QCOMPARE(boxes[0].top, 360);
    QCOMPARE(boxes[0].bottom, 374);
    // The line of the empty event overlaps the next one, so they share the width.
    QCOMPARE(boxes[0].columns, 2);
    // 23:59 lies at about 959, where 14 pixels would run past the day's end, so the box is pushed
    // up to 946 to 960.
    QCOMPARE(boxes[2].bottom, 960);
    QCOMPARE(boxes[2].top, 946);
}

void TestTimeGridLayout::moved_data()
{
    QTest::addColumn<Moment>("start");
    QTest::addColumn<Moment>("finish");
    QTest::addColumn<int>("steps");
    QTest::addColumn<TimeGridSpan>("expected");
    // A step is one slot: 8 steps are four hours.
    QTest::newRow("later") << at(2024, 4, 10, 9) << at(2024, 4, 10, 10) << 8
                           << TimeGridSpan{at(2024, 4, 10, 13), at(2024, 4, 10, 14)};
    // The move adds whole half hours and does not snap, so 9:10 becomes 8:40 and not 8:30.
    QTest::newRow("odd minutes keep their offset") << at(2024, 4, 10, 9, 10) << at(2024, 4, 10, 9, 50) << -1
                                                   << TimeGridSpan{at(2024, 4, 10, 8, 40), at(2024, 4, 10, 9, 20)};
    QTest::newRow("clamped at the top") << at(2024, 4, 10, 1) << at(2024, 4, 10, 3) << -10
                                        << TimeGridSpan{at(2024, 4, 10), at(2024, 4, 10, 2)};
    // Five hours later would end at 3:00 the next day. The move stops where the finish meets
    // midnight, and the two hours' length is kept.
    QTest::newRow("clamped at the bottom") << at(2024, 4, 10, 20) << at(2024, 4, 10, 22) << 10
                                           << TimeGridSpan{at(2024, 4, 10, 22), at(2024, 4, 11)};
    QTest::newRow("past midnight comes in") << at(2024, 4, 10, 23) << at(2024, 4, 11, 1) << -4
                                            << TimeGridSpan{at(2024, 4, 10, 21), at(2024, 4, 10, 23)};
    // The event already crosses midnight, so a later move leaves it alone instead of pulling it
    // back to end at midnight.
    QTest::newRow("past midnight goes no further") << at(2024, 4, 10, 23) << at(2024, 4, 11, 1) << 2
                                                   << TimeGridSpan{at(2024, 4, 10, 23), at(2024, 4, 11, 1)};
    QTest::newRow("begin after end moves as empty") << at(2024, 4, 10, 11) << at(2024, 4, 10, 9) << 2
                                                    << TimeGridSpan{at(2024, 4, 10, 12), at(2024, 4, 10, 12)};
}

void TestTimeGridLayout::moved()
{
    QFETCH(Moment, start);
    QFETCH(Moment, finish);
    QFETCH(int, steps);
    QTEST(TimeGridLayout::moved(start, finish, steps, Day), "expected");
}

void TestTimeGridLayout::resized_data()
{
    QTest::addColumn<bool>("top");
    QTest::addColumn<qint64>("edgeAt");
    QTest::addColumn<TimeGridSpan>("expected");
    const Moment nine = at(2024, 4, 10, 9), ten = at(2024, 4, 10, 10);
    QTest::newRow("bottom down") << false << hm(11) << TimeGridSpan{nine, at(2024, 4, 10, 11)};
    // An edge dragged past the opposite one stops one slot short of it, so the event keeps at
    // least half an hour.
    QTest::newRow("bottom over the top") << false << hm(8) << TimeGridSpan{nine, at(2024, 4, 10, 9, 30)};
    QTest::newRow("top up") << true << hm(7, 30) << TimeGridSpan{at(2024, 4, 10, 7, 30), ten};
    QTest::newRow("top over the bottom") << true << hm(12) << TimeGridSpan{at(2024, 4, 10, 9, 30), ten};
    QTest::newRow("bottom to midnight") << false << Moment::MsPerDay << TimeGridSpan{nine, at(2024, 4, 11)};
}

void TestTimeGridLayout::resized()
{
    QFETCH(bool, top);
    QFETCH(qint64, edgeAt);
    const auto edge = top ? TimeGridLayout::Edge::Top : TimeGridLayout::Edge::Bottom;
    // Each row resizes the same event, 9:00 to 10:00, which the nine and ten of the data method
    // must match.
    QTEST(TimeGridLayout::resized(at(2024, 4, 10, 9), at(2024, 4, 10, 10), edge, edgeAt, Day), "expected");
}

void TestTimeGridLayout::pictures_data()
{
    QTest::addColumn<QStringList>("fields"); // reminder, repeat, priority, completion
    QTest::addColumn<QList<int>>("expected");
    // The numbers name pictures in drawing order. Priority "0" and "2" each have their own, while
    // "1" has none.
    QTest::newRow("all") << QStringList{"Y", "Y", "0", "100"} << QList<int>{0, 1, 2, 4};
    QTest::newRow("low") << QStringList{"N", "N", "2", "50"} << QList<int>{3};
    QTest::newRow("given reminder, normal") << QStringList{"G", "N", "1", "0"} << QList<int>{};
    // Values outside the codes add no picture; a completion of "101" does not count as "100".
    QTest::newRow("outside the codes") << QStringList{"x", "", "7", "101"} << QList<int>{};
}

void TestTimeGridLayout::pictures()
{
    QFETCH(QStringList, fields);
    TimeGridEvent e;
    e.myReminder = fields[0];
    e.myRepeat = fields[1];
    e.myPriority = fields[2];
    e.myCompletion = fields[3];
    QTEST(timeGridPictures(e), "expected");
}

QTEST_APPLESS_MAIN(TestTimeGridLayout)
#include "tst_timegridlayout.moc"
