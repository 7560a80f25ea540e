/*
 * Drives RecurrenceDraft through the cycle its users follow: open() turns a stored pattern plus
 * begin and end into page values, the choose and set calls edit them, save() checks them and may
 * move the begin, and handBack() writes the result over the pattern handed in. Two numberings meet
 * here. Stored patterns count weekdays from 1 for Sunday and count weeks and months from 1, while
 * the draft's pages hold zero-based list indexes whose weekday order depends on sundayFirst. Many
 * tests therefore run under both week orders and expect the same stored result.
 */
#include "appointments/recurrencedraft.h"

#include <QTest>

// A type used as a test data column has to be known to Qt's meta-type system for addColumn and
// QFETCH. The macro specialises a global template, so it has to stay outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(RecurrencePattern)
Q_DECLARE_METATYPE(RecurrenceKind)

namespace {

// The result is dereferenced without a check, so pass only dates and times that exist. Months and
// days count from 1 here, unlike the month indexes on the draft's yearly page.
Moment M(int y, int mo, int d, int h = 0, int mi = 0) { return *Moment::fromDateTime(QDate(y, mo, d), QTime(h, mi)); }

// Monday 6 January 2025, 09:00 to 09:30.
Moment Begin() { return M(2025, 1, 6, 9); }
Moment End() { return M(2025, 1, 6, 9, 30); }

// Members not set here keep the defaults of RecurrencePattern. Rows that compare whole patterns
// build both sides from this helper, so untouched members agree.
RecurrencePattern make(RepeatCode code, int countVal = 0)
{
    RecurrencePattern p;
    p.repeat = code;
    p.countVal = countVal;
    return p;
}

// Writes the boxes in display order, so the first character is Sunday or Monday depending on the
// week order the draft was opened with. Stored weekDays text starts with Sunday under either
// order, so the two strings can differ for the same days.
QString boxesText(const RecurrenceDraft &d)
{
    QString text;
    for (bool on : d.weekly.boxes)
        text += on ? u'1' : u'0';
    return text;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the rows for the slot of the same name, which then runs once for each row.
class TestRecurrenceDraft : public QObject
{
    Q_OBJECT

private slots:
    void weekOrder_data();
    void weekOrder();
    void weekDaysRoundTrip_data();
    void weekDaysRoundTrip();
    void weekdayListsRoundTrip_data();
    void weekdayListsRoundTrip();
    void endOfSeriesOpening_data();
    void endOfSeriesOpening();
    void storedValuesOutOfBounds_data();
    void storedValuesOutOfBounds();
    void kindDefaults_data();
    void kindDefaults();
    void yearlyDayBound();
    void kindChangeResetsPage();
    void beginMoves();
    void endDateLeft();
    void doesNotEndKeepsTenth();
    void save_data();
    void save();
    void saveMovesBeginToPattern();
    void handBack_data();
    void handBack();
};

// With Monday first, Sunday (dow 1) goes to the end of the list at index 6 and the other days move
// one place forward, so Monday (dow 2) becomes 0 and Saturday (dow 7) becomes 5. With Sunday
// first, the index is dow - 1.
void TestRecurrenceDraft::weekOrder_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<int>("dow");
    QTest::addColumn<int>("index");
    QTest::newRow("sunday first, Sunday") << true << 1 << 0;
    QTest::newRow("sunday first, Saturday") << true << 7 << 6;
    QTest::newRow("monday first, Sunday") << false << 1 << 6;
    QTest::newRow("monday first, Monday") << false << 2 << 0;
    QTest::newRow("monday first, Saturday") << false << 7 << 5;
}

void TestRecurrenceDraft::weekOrder()
{
    QFETCH(bool, sundayFirst);
    QFETCH(int, dow);
    QFETCH(int, index);
    // Each mapping is checked together with its inverse, so a change to one direction alone fails
    // here. List indexes start at 0 and boxes at 1, which is why the box calls use index + 1.
    QCOMPARE(WeekOrder::listIndexOfDow(dow, sundayFirst), index);
    QCOMPARE(WeekOrder::dowOfListIndex(index, sundayFirst), dow);
    QCOMPARE(WeekOrder::boxOfPosition(dow, sundayFirst), index + 1);
    QCOMPARE(WeekOrder::positionOfBox(index + 1, sundayFirst), dow);
    // 5 January 2025 is a Sunday: the day dow - 1 after it has weekday dow.
    QCOMPARE(WeekOrder::listIndexOfDate(QDate(2025, 1, 5).addDays(dow - 1), sundayFirst), index);
}

void TestRecurrenceDraft::weekDaysRoundTrip_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<QString>("weekDays");
    QTest::addColumn<QString>("boxes");
    // Stored text runs from Sunday to Saturday, so the weekend is its first and last character.
    // With Monday first, both days end up in the last two boxes.
    QTest::newRow("monday first, weekend") << false << "1000001" << "0000011";
    QTest::newRow("sunday first, weekend") << true << "1000001" << "1000001";
    QTest::newRow("monday first, Monday and Friday") << false << "0100010" << "1000100";
    QTest::newRow("sunday first, Monday and Friday") << true << "0100010" << "0100010";
}

void TestRecurrenceDraft::weekDaysRoundTrip()
{
    QFETCH(bool, sundayFirst);
    QFETCH(QString, weekDays);
    QFETCH(QString, boxes);
    // An interval of 2 differs from the page default of 1, so losing the stored value would show.
    RecurrencePattern state = make(RepeatCode::Weekly, 2);
    state.weekDays = RecurrencePattern::weekDaysFromText(weekDays);
    RecurrenceDraft d = RecurrenceDraft::open(state, Begin(), End(), sundayFirst);
    QCOMPARE(d.kind, RecurrenceKind::Weekly);
    QCOMPARE(d.weekly.weeks, 2);
    QCOMPARE(boxesText(d), boxes);
    // Monday 6 January is not on the weekend pattern, so save() has to look ahead to Saturday the
    // 11th for the first occurrence. The ticked days and the interval must still come back as they
    // were handed in.
    QCOMPARE(d.save().status, RecurrenceDraft::SaveResult::Accepted);
    const RecurrencePattern back = d.handBack(state);
    QCOMPARE(RecurrencePattern::weekDaysText(back.weekDays), weekDays);
    QCOMPARE(back.countVal, 2);
}

// Both week orders start from the same stored Sunday. Only the expected list index differs: 6 when
// Monday leads the list and 0 when Sunday does.
void TestRecurrenceDraft::weekdayListsRoundTrip_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("weekdayIndex");
    QTest::newRow("monday first, monthly") << false << int(RepeatCode::MonthlyOnWeekday) << 6;
    QTest::newRow("sunday first, monthly") << true << int(RepeatCode::MonthlyOnWeekday) << 0;
    QTest::newRow("monday first, yearly") << false << int(RepeatCode::YearlyOnWeekday) << 6;
    QTest::newRow("sunday first, yearly") << true << int(RepeatCode::YearlyOnWeekday) << 0;
}

void TestRecurrenceDraft::weekdayListsRoundTrip()
{
    QFETCH(bool, sundayFirst);
    QFETCH(int, repeat);
    QFETCH(int, weekdayIndex);
    // The last Sunday of every third month, or of March.
    RecurrencePattern state = make(RepeatCode(repeat), 3);
    // Week 5 stands for the last one and shows as list index 4. Sunday is stored as 1, and March
    // is stored as 3 but shows as index 2.
    state.wNum = 5;
    state.dow = 1;
    state.monthY = 3;
    // 26 January 2025 is the last Sunday of its month, so the begin already lies on the monthly
    // pattern.
    RecurrenceDraft d = RecurrenceDraft::open(state, M(2025, 1, 26, 9), M(2025, 1, 26, 10), sundayFirst);
    const bool monthly = state.repeat == RepeatCode::MonthlyOnWeekday;
    QCOMPARE(monthly ? d.monthly.onWeekday : d.yearly.onWeekday, true);
    QCOMPARE(monthly ? d.monthly.week : d.yearly.week, 4);
    QCOMPARE(monthly ? d.monthly.weekday : d.yearly.weekday, weekdayIndex);
    if (!monthly)
        QCOMPARE(d.yearly.weekdayMonth, 2);
    // handBack() is called without save() here, so this checks the conversion alone, from list
    // indexes back to stored numbers.
    const RecurrencePattern back = d.handBack(state);
    QCOMPARE(back.dow, 1);
    QCOMPARE(back.wNum, 5);
    QCOMPARE(back.monthY, 3);
    QCOMPARE(back.countVal, 3);
}

// Rows reuse and change the same p, so a member set for one row carries over to the next:
// repeatCount stays 5 after the first "after" row. Keep the order of the rows in mind when adding
// or moving one.
void TestRecurrenceDraft::endOfSeriesOpening_data()
{
    QTest::addColumn<RecurrencePattern>("state");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("count");
    QTest::addColumn<QDate>("endDate");

    const RecurrencePattern daily = make(RepeatCode::EveryNDays, 1);
    RecurrencePattern p = daily;
    // A series without an end still gets a count and a date: ten daily occurrences from 6 January
    // reach 15 January.
    QTest::newRow("does not end: count 10, the tenth day") << p << int(RecurrenceEnd::Never) << 10 << QDate(2025, 1, 15);
    p.perType = SeriesEnd::AfterCount;
    p.repeatCount = 5;
    // The stored date and count disagree on purpose. The 6th, 7th and 8th make three occurrences,
    // so the count shown is 3 and not the stored 5.
    p.perDate = Moment::fromDate(QDate(2025, 1, 8));
    QTest::newRow("after: counted from Per_Date, not Repeat_Count") << p << int(RecurrenceEnd::AfterCount) << 3
                                                                    << QDate(2025, 1, 8);
    // Without a date the stored count decides, and the date follows from it: five daily
    // occurrences from the 6th end on the 10th.
    p.perDate.reset();
    QTest::newRow("after without Per_Date: Repeat_Count") << p << int(RecurrenceEnd::AfterCount) << 5
                                                          << QDate(2025, 1, 10);
    p.perType = SeriesEnd::OnDate;
    QTest::newRow("on a date without Per_Date: does not end") << p << int(RecurrenceEnd::Never) << 10
                                                              << QDate(2025, 1, 15);
    p.perDate = Moment::fromDate(QDate(2025, 1, 20));
    QTest::newRow("on a date: the date and its count") << p << int(RecurrenceEnd::OnDate) << 15 << QDate(2025, 1, 20);
    // An end before the begin is raised to the begin's day, which leaves one occurrence.
    p.perDate = Moment::fromDate(QDate(2024, 12, 1));
    QTest::newRow("on a date before the begin: the first occurrence") << p << int(RecurrenceEnd::OnDate) << 1
                                                                      << QDate(2025, 1, 6);
    // There are far more than 999 days up to 2030, so the count is capped, but the date stays as
    // stored and is not cut back to match.
    p.perDate = Moment::fromDate(QDate(2030, 1, 1));
    QTest::newRow("on a far date: the count stops at 999") << p << int(RecurrenceEnd::OnDate) << 999
                                                           << QDate(2030, 1, 1);
    // A one-time pattern ignores its stored end altogether. The draft shows the same values as a
    // daily series that does not end.
    RecurrencePattern once = make(RepeatCode::Once);
    once.perType = SeriesEnd::OnDate;
    once.perDate = Moment::fromDate(QDate(2025, 1, 20));
    QTest::newRow("one time: does not end") << once << int(RecurrenceEnd::Never) << 10 << QDate(2025, 1, 15);
}

void TestRecurrenceDraft::endOfSeriesOpening()
{
    QFETCH(RecurrencePattern, state);
    QFETCH(int, end);
    QFETCH(int, count);
    QFETCH(QDate, endDate);
    // Count and end date must not depend on which day the week starts with, so each row is checked
    // under both orders.
    for (bool sundayFirst : {true, false}) {
        const RecurrenceDraft d = RecurrenceDraft::open(state, Begin(), End(), sundayFirst);
        QCOMPARE(d.endChoice, RecurrenceEnd(end));
        QCOMPARE(d.count, count);
        QCOMPARE(d.endDate, endDate);
    }
}

// Each row pairs a stored pattern with the one the draft reports right after opening. Numbers
// beyond a range move to its nearest bound in some cases, while unusable weeks, weekdays and
// months are replaced by those of the begin.
void TestRecurrenceDraft::storedValuesOutOfBounds_data()
{
    QTest::addColumn<RecurrencePattern>("state");
    QTest::addColumn<RecurrencePattern>("shown");

    // Begin Monday 6 January 2025: first week, Monday, January, the 6th.
    RecurrencePattern p = make(RepeatCode::EveryNDays, 0);
    // The day interval is held between 1 and 100, so 0 becomes 1 and 500 becomes 100.
    QTest::newRow("days 0") << p << make(RepeatCode::EveryNDays, 1);
    p.countVal = 500;
    QTest::newRow("days 500") << p << make(RepeatCode::EveryNDays, 100);

    p = make(RepeatCode::Weekly, 1);
    RecurrencePattern shown = p;
    // Position 2 is Monday, the weekday of Begin(). A weekly pattern with no day set would have no
    // occurrence to show.
    shown.weekDays = RecurrencePattern::weekDayBit(2);
    QTest::newRow("weekly without a day: the begin's weekday") << p << shown;

    p = make(RepeatCode::MonthlyOnDay, 2);
    p.dayM = 40;
    shown = p;
    shown.dayM = 31;
    QTest::newRow("day 40 of the month") << p << shown;

    p = make(RepeatCode::MonthlyOnWeekday, 1);
    p.wNum = 7;
    p.dow = 9;
    shown = p;
    shown.wNum = 1;
    shown.dow = 2;
    QTest::newRow("week 7, weekday 9: the begin's") << p << shown;

    // The bound for February is 29 although 2025 is not a leap year, so the day limit depends on
    // the month alone.
    p = make(RepeatCode::YearlyOnDay);
    p.monthY = 2;
    p.dayM = 31;
    shown = p;
    shown.dayM = 29;
    QTest::newRow("31 February: 29") << p << shown;
    // dayM is still 31 from the row before. Month 13 gives way to January, and the day is bounded
    // by that month, so 31 survives.
    p.monthY = 13;
    shown = p;
    shown.monthY = 1;
    shown.dayM = 31;
    QTest::newRow("month 13: the begin's month") << p << shown;

    p = make(RepeatCode::YearlyOnWeekday);
    p.monthY = 0;
    p.wNum = 0;
    p.dow = 0;
    shown = p;
    shown.monthY = 1;
    shown.wNum = 1;
    shown.dow = 2;
    QTest::newRow("yearly weekday all zero: the begin's") << p << shown;
}

void TestRecurrenceDraft::storedValuesOutOfBounds()
{
    QFETCH(RecurrencePattern, state);
    QFETCH(RecurrencePattern, shown);
    for (bool sundayFirst : {true, false})
        QCOMPARE(RecurrenceDraft::open(state, Begin(), End(), sundayFirst).pattern(), shown);
}

// The week index is (day - 1) / 7 in whole numbers: the 7th gives 0, the 8th gives 1, and the 29th
// and 30th give 4, the entry for the last week. The 30th is a Thursday, so its weekday index is 4
// with Sunday first and 3 with Monday first.
void TestRecurrenceDraft::kindDefaults_data()
{
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("week");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("boxes");
    // 30 January 2025 is a Thursday, 8 January a Wednesday.
    QTest::newRow("30th, sunday first: Last") << true << QDate(2025, 1, 30) << 4 << 4 << "0000100";
    QTest::newRow("30th, monday first: Last") << false << QDate(2025, 1, 30) << 4 << 3 << "0001000";
    QTest::newRow("8th, sunday first: 2nd") << true << QDate(2025, 1, 8) << 1 << 3 << "0001000";
    QTest::newRow("8th, monday first: 2nd") << false << QDate(2025, 1, 8) << 1 << 2 << "0010000";
    QTest::newRow("7th: 1st") << false << QDate(2025, 1, 7) << 0 << 1 << "0100000";
    QTest::newRow("29th: Last") << false << QDate(2025, 1, 29) << 4 << 2 << "0010000";
}

void TestRecurrenceDraft::kindDefaults()
{
    QFETCH(bool, sundayFirst);
    QFETCH(QDate, day);
    QFETCH(int, week);
    QFETCH(int, weekday);
    QFETCH(QString, boxes);
    // A one-time pattern has no page of its own and opens on the daily one. The other pages must
    // then take their defaults from the begin as each kind is chosen.
    RecurrenceDraft d = RecurrenceDraft::open(make(RepeatCode::Once), *Moment::fromDateTime(day, QTime(9, 0)),
                                              *Moment::fromDateTime(day, QTime(10, 0)), sundayFirst);
    QCOMPARE(d.kind, RecurrenceKind::Daily);
    d.chooseKind(RecurrenceKind::Monthly);
    QCOMPARE(d.monthly.onWeekday, false);
    QCOMPARE(d.monthly.day, day.day());
    QCOMPARE(d.monthly.week, week);
    QCOMPARE(d.monthly.weekday, weekday);
    QCOMPARE(d.monthly.dayMonths, 1);
    QCOMPARE(d.monthly.weekdayMonths, 1);
    d.chooseKind(RecurrenceKind::Annually);
    QCOMPARE(d.yearly.onWeekday, false);
    QCOMPARE(d.yearly.month, 0);
    QCOMPARE(d.yearly.weekdayMonth, 0);
    QCOMPARE(d.yearly.week, week);
    QCOMPARE(d.yearly.weekday, weekday);
    d.chooseKind(RecurrenceKind::Weekly);
    QCOMPARE(boxesText(d), boxes);
}

// Months are zero-based indexes here, so 1 is February and 11 is December.
void TestRecurrenceDraft::yearlyDayBound()
{
    RecurrenceDraft d = RecurrenceDraft::open(make(RepeatCode::Once), M(2025, 1, 31, 9), M(2025, 1, 31, 10), false);
    d.chooseKind(RecurrenceKind::Annually);
    QCOMPARE(d.yearly.day, 31);
    // February comes first, so the day drops from 31 to 29 on the first pass. From then on it fits
    // every bound in the list, and the later months check the bound only.
    const QList<std::pair<int, int>> bounds = {{1, 29}, {2, 31}, {3, 30}, {0, 31}, {10, 30}, {11, 31}};
    for (const auto &[month, bound] : bounds) {
        d.setYearlyMonth(month);
        QCOMPARE(d.yearlyDayBound(), bound);
    }
    d.setYearlyMonth(1);
    QCOMPARE(d.yearly.day, 29); // lowered with the bound, not raised again after
    d.setYearlyMonth(2);
    QCOMPARE(d.yearly.day, 29);
}

// Choosing another kind discards the page's edits. Coming back to weekly gives one week and the
// begin's weekday, not the stored three weeks from Monday to Friday.
void TestRecurrenceDraft::kindChangeResetsPage()
{
    for (bool sundayFirst : {true, false}) {
        RecurrencePattern state = make(RepeatCode::Weekly, 3);
        state.weekDays = RecurrencePattern::weekDaysFromText(u"0111110");
        RecurrenceDraft d = RecurrenceDraft::open(state, Begin(), End(), sundayFirst);
        d.chooseKind(RecurrenceKind::Monthly);
        d.chooseKind(RecurrenceKind::Weekly);
        QCOMPARE(d.weekly.weeks, 1);
        QCOMPARE(d.pattern().weekDays, RecurrencePattern::weekDayBit(2)); // Monday only
    }
}

// The begin pulls the end along and keeps the duration. It also lifts an "Ends on" date that would
// fall before it, but leaves the count alone until syncRecurrenceEnd() runs.
void TestRecurrenceDraft::beginMoves()
{
    RecurrenceDraft d = RecurrenceDraft::open(make(RepeatCode::EveryNDays, 1), Begin(), End(), true);
    d.chooseEnd(RecurrenceEnd::OnDate);
    d.endDate = QDate(2025, 1, 7);
    d.endDateLeft();
    QCOMPARE(d.count, 2);
    // Moving from the 6th to the 8th passes the end date of the 7th, so that date becomes the 8th.
    // The count of 2 is out of date until the sync, which finds a single occurrence.
    d.setBegin(Begin().addDays(2));
    QCOMPARE(d.begin(), Begin().addDays(2));
    QCOMPARE(d.end(), End().addDays(2));
    QCOMPARE(d.endDate, QDate(2025, 1, 8));
    QCOMPARE(d.count, 2); // waits for the next synchronisation
    d.syncRecurrenceEnd();
    QCOMPARE(d.count, 1);

    // The time alone moves the end by the same amount; a later "Ends on" stays.
    d.endDate = QDate(2025, 2, 1);
    d.setBegin(M(2025, 1, 8, 22));
    QCOMPARE(d.end(), M(2025, 1, 8, 22, 30));
    QCOMPARE(d.endDate, QDate(2025, 2, 1));
}

void TestRecurrenceDraft::endDateLeft()
{
    RecurrenceDraft d = RecurrenceDraft::open(make(RepeatCode::EveryNDays, 1), Begin(), End(), false);
    d.chooseEnd(RecurrenceEnd::OnDate);
    d.endDate = QDate(2025, 1, 10);
    // The return value tells whether the date was accepted. From the 6th to the 10th there are
    // five daily occurrences.
    QVERIFY(d.endDateLeft());
    QCOMPARE(d.count, 5);
    d.endDate = QDate(2025, 1, 2);
    // A date before the begin is refused and set back to the begin's day. The count is not worked
    // out again, so it stays 5 and does not match the date shown.
    QVERIFY(!d.endDateLeft());
    QCOMPARE(d.endDate, QDate(2025, 1, 6));
    QCOMPARE(d.count, 5);
}

// Mondays and Fridays from 6 January fall on the 6th, 10th, 13th, 17th, 20th, 24th, 27th and 31st,
// then on 3 and 7 February, so the tenth is 7 February.
void TestRecurrenceDraft::doesNotEndKeepsTenth()
{
    for (bool sundayFirst : {true, false}) {
        RecurrencePattern state = make(RepeatCode::Weekly, 1);
        state.weekDays = RecurrencePattern::weekDaysFromText(u"0100010"); // Monday, Friday
        RecurrenceDraft d = RecurrenceDraft::open(state, Begin(), End(), sundayFirst);
        QCOMPARE(d.count, 10);
        QCOMPARE(d.endDate, QDate(2025, 2, 7)); // the tenth: Friday of the fifth week
        d.chooseEnd(RecurrenceEnd::AfterCount);
        QCOMPARE(d.count, 10);
        QCOMPARE(d.endDate, QDate(2025, 2, 7));
        // Assigning count changes nothing else; countLeft() brings the end date in line. The third
        // occurrence is Monday the 13th.
        d.count = 3;
        d.countLeft();
        QCOMPARE(d.endDate, QDate(2025, 1, 13));
        // Going back to no end restores the count of 10 and drops the 3 entered before.
        d.chooseEnd(RecurrenceEnd::Never);
        QCOMPARE(d.count, 10);
    }
}

// The status tells the kinds of failure apart. An end before the begin has its own status and
// carries no message or focus, while a refused save names both the message and the field to go to.
void TestRecurrenceDraft::save_data()
{
    QTest::addColumn<RecurrencePattern>("state");
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("focus");

    using S = RecurrenceDraft::SaveResult;
    const RecurrencePattern daily = make(RepeatCode::EveryNDays, 1);
    // With the same begin at 22:00, ending exactly at midnight is accepted, while the row that
    // runs on to 01:00 is refused as too long.
    QTest::newRow("22:00 to midnight") << daily << M(2025, 1, 6, 22) << M(2025, 1, 7) << int(S::Accepted)
                                       << int(RecurrenceMessage::None) << int(RecurrenceFocus::None);
    QTest::newRow("end equal to begin") << daily << Begin() << Begin() << int(S::Accepted) << int(RecurrenceMessage::None)
                                        << int(RecurrenceFocus::None);
    QTest::newRow("end before begin") << daily << Begin() << Begin().addMinutes(-1) << int(S::EndBeforeBegin)
                                      << int(RecurrenceMessage::None) << int(RecurrenceFocus::None);
    QTest::newRow("22:00 to 01:00") << daily << M(2025, 1, 6, 22) << M(2025, 1, 7, 1) << int(S::Refused)
                                    << int(RecurrenceMessage::DurationTooLong) << int(RecurrenceFocus::DayInterval);
    RecurrencePattern weekly = make(RepeatCode::Weekly, 1);
    QTest::newRow("weekly, all days unchecked") << weekly << Begin() << End() << int(S::Refused)
                                                << int(RecurrenceMessage::PatternInvalid)
                                                << int(RecurrenceFocus::FirstWeekday);
}

void TestRecurrenceDraft::save()
{
    QFETCH(RecurrencePattern, state);
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(int, focus);
    for (bool sundayFirst : {true, false}) {
        RecurrenceDraft d = RecurrenceDraft::open(state, begin, end, sundayFirst);
        // open() ticks the begin's weekday when a weekly pattern has none, so the boxes can only
        // be emptied after opening. Daily rows do not use them, so clearing them there changes
        // nothing.
        d.weekly.boxes.fill(false);
        const RecurrenceDraft::SaveResult result = d.save();
        QCOMPARE(int(result.status), status);
        QCOMPARE(int(result.error), error);
        QCOMPARE(int(result.focus), focus);
        // No row may move the begin or the end: refused saves leave them alone, and the accepted
        // daily rows already start on an occurrence.
        QCOMPARE(d.begin(), begin);
        QCOMPARE(d.end(), end);
    }
}

void TestRecurrenceDraft::saveMovesBeginToPattern()
{
    // Wednesday only, from a Monday: the first occurrence is two days later, the end moves along.
    RecurrencePattern state = make(RepeatCode::Weekly, 1);
    state.weekDays = RecurrencePattern::weekDaysFromText(u"0001000");
    RecurrenceDraft d = RecurrenceDraft::open(state, Begin(), End(), false);
    d.chooseEnd(RecurrenceEnd::AfterCount);
    d.count = 2;
    // save() moves the begin to Wednesday the 8th first and counts from there, so two weekly
    // occurrences end on the 15th.
    QCOMPARE(d.save().status, RecurrenceDraft::SaveResult::Accepted);
    QCOMPARE(d.begin(), Begin().addDays(2));
    QCOMPARE(d.end(), End().addDays(2));
    QCOMPARE(d.endDate, QDate(2025, 1, 15));

    // Enter with an "Ends on" before the begin: refused, the begin's day shown, nothing else moves.
    d.chooseEnd(RecurrenceEnd::OnDate);
    // The begin now stands on the 8th, moved by the save above, so that is the day the refused
    // date is replaced with.
    d.endDate = QDate(2025, 1, 1);
    const RecurrenceDraft::SaveResult refused = d.save();
    QCOMPARE(refused.status, RecurrenceDraft::SaveResult::EndsOnBeforeBegin);
    QCOMPARE(refused.error, RecurrenceMessage::PatternInvalid);
    QCOMPARE(d.endDate, QDate(2025, 1, 8));
    QCOMPARE(d.count, 2);

    // Day 30 of every month: the short-months warning, and Save goes on.
    RecurrencePattern monthly = make(RepeatCode::MonthlyOnDay, 1);
    // February has no day 30, so save() gives a warning with the day in warningDay. A warning does
    // not stop the save, and the begin still moves from the 6th to the 30th.
    monthly.dayM = 30;
    RecurrenceDraft m = RecurrenceDraft::open(monthly, Begin(), End(), true);
    const RecurrenceDraft::SaveResult warned = m.save();
    QCOMPARE(warned.status, RecurrenceDraft::SaveResult::Accepted);
    QCOMPARE(warned.warning, RecurrenceMessage::ShortMonths);
    QCOMPARE(warned.warningDay, 30);
    QCOMPARE(m.begin(), M(2025, 1, 30, 9));
}

// handBack() replaces only the members that the chosen pattern uses. The expected rows are copies
// of in with those members changed, so values such as dayM 17 or monthY 9 show up again wherever a
// pattern has no use for them.
void TestRecurrenceDraft::handBack_data()
{
    QTest::addColumn<RecurrenceKind>("kind");
    QTest::addColumn<bool>("variant");
    QTest::addColumn<RecurrencePattern>("expected");

    // The state handed in: every member set, so that kept members show.
    RecurrencePattern in = make(RepeatCode::EveryNDays, 7);
    in.weekDays = 0x7f;
    in.dayM = 17;
    in.monthY = 9;
    in.wNum = 3;
    in.dow = 4;
    in.perType = SeriesEnd::AfterCount;
    in.repeatCount = 4;
    in.perDate = Moment::fromDate(QDate(2025, 3, 1));

    // Begin Monday 6 January 2025, defaults of each page, does not end.
    RecurrencePattern out = in;
    // A series without an end writes only its type. The repeatCount of 4 and the perDate of 1
    // March stay as they came in.
    out.perType = SeriesEnd::Never;
    out.repeat = RepeatCode::EveryNDays;
    out.countVal = 1;
    QTest::newRow("daily every") << RecurrenceKind::Daily << false << out;
    out = in;
    out.perType = SeriesEnd::Never;
    // The interval has no meaning for every weekday, so countVal keeps its 7. The two yearly rows
    // behave the same way.
    out.repeat = RepeatCode::EveryWeekday;
    QTest::newRow("every weekday keeps Count_Val") << RecurrenceKind::Daily << true << out;
    // This row builds on the one before, so perType is already Never. Interval and days are set
    // again, which leaves nothing of the weekday row behind.
    out.repeat = RepeatCode::Weekly;
    out.countVal = 1;
    out.weekDays = RecurrencePattern::weekDayBit(2);
    QTest::newRow("weekly") << RecurrenceKind::Weekly << false << out;
    out = in;
    out.perType = SeriesEnd::Never;
    out.repeat = RepeatCode::MonthlyOnDay;
    out.countVal = 1;
    out.dayM = 6;
    QTest::newRow("monthly day") << RecurrenceKind::Monthly << false << out;
    out = in;
    out.perType = SeriesEnd::Never;
    out.repeat = RepeatCode::MonthlyOnWeekday;
    out.countVal = 1;
    out.wNum = 1;
    out.dow = 2;
    QTest::newRow("monthly weekday") << RecurrenceKind::Monthly << true << out;
    out = in;
    out.perType = SeriesEnd::Never;
    out.repeat = RepeatCode::YearlyOnDay;
    out.monthY = 1;
    out.dayM = 6;
    QTest::newRow("yearly day keeps Count_Val") << RecurrenceKind::Annually << false << out;
    out = in;
    out.perType = SeriesEnd::Never;
    out.repeat = RepeatCode::YearlyOnWeekday;
    out.monthY = 1;
    out.wNum = 1;
    out.dow = 2;
    QTest::newRow("yearly weekday") << RecurrenceKind::Annually << true << out;
}

void TestRecurrenceDraft::handBack()
{
    QFETCH(RecurrenceKind, kind);
    QFETCH(bool, variant);
    QFETCH(RecurrencePattern, expected);
    // The draft starts from the expected pattern with the repeat set to Once, so it opens on the
    // daily page and the kind has to come from chooseKind().
    RecurrencePattern in = expected;
    in.repeat = RepeatCode::Once;
    for (bool sundayFirst : {true, false}) {
        RecurrenceDraft d = RecurrenceDraft::open(in, Begin(), End(), sundayFirst);
        d.chooseKind(kind);
        // All three switches are set on each run, and at most the one belonging to the chosen kind
        // gets true. The choice has to follow chooseKind(), which resets the page.
        d.chooseDailyEveryWeekday(kind == RecurrenceKind::Daily && variant);
        d.chooseMonthlyOnWeekday(kind == RecurrenceKind::Monthly && variant);
        d.chooseYearlyOnWeekday(kind == RecurrenceKind::Annually && variant);
        QCOMPARE(d.save().status, RecurrenceDraft::SaveResult::Accepted);
        QCOMPARE(d.handBack(in), expected);

        // Each end of the series writes its type; an ending one writes its count and date.
        d.chooseEnd(RecurrenceEnd::AfterCount);
        d.count = 3;
        // countLeft() sets the end date from the count, and handBack() then writes both.
        d.countLeft();
        RecurrencePattern ending = d.handBack(in);
        QCOMPARE(ending.perType, SeriesEnd::AfterCount);
        QCOMPARE(ending.repeatCount, 3);
        // perDate is optional, so the expected value is wrapped to give QCOMPARE the same type on
        // both sides.
        QCOMPARE(ending.perDate, std::optional<Moment>(Moment::fromDate(d.endDate)));
        d.chooseEnd(RecurrenceEnd::OnDate);
        ending = d.handBack(in);
        QCOMPARE(ending.perType, SeriesEnd::OnDate);
        // The end date is still that of the third occurrence, so ending on that date gives a count
        // of 3 as well.
        QCOMPARE(ending.repeatCount, 3);
    }
}

// This main creates no application object, so tests added here cannot rely on an event loop,
// timers or widgets. The moc output is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_APPLESS_MAIN(TestRecurrenceDraft)
#include "tst_recurrencedraft.moc"
