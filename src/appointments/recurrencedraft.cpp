/*
 * Turns a stored recurrence pattern into editable list indexes, boxes and numbers, and turns those
 * back into a pattern. open() fills the fields from the stored values, and the end of the series
 * is worked out last because it is counted on the finished pattern. While editing, count and
 * endDate are two views of the same end: whichever endChoice names as the leader drives the other
 * through nth() or countUntil(), both of which rebuild the pattern from the current fields. save()
 * checks and may move the begin, after which handBack() merges the result into the caller's
 * pattern.
 */
#include "appointments/recurrencedraft.h"

#include <algorithm>

namespace WeekOrder {

// Monday first puts Sunday at the end: dow 2 (Monday) gives 0, dow 7 gives 5 and dow 1 gives 6.
// The input must be 1..7, as nothing is checked here.
int listIndexOfDow(int dow, bool sundayFirst)
{
    if (sundayFirst)
        return dow - 1;
    return dow == 1 ? 6 : dow - 2;
}

int dowOfListIndex(int index, bool sundayFirst)
{
    if (sundayFirst)
        return index + 1;
    return index == 6 ? 1 : index + 2;
}

// Positions are numbered like dow, so the list index plus one is the box. With Monday first,
// position 1 (Sunday) becomes index 6 and so box 7.
int boxOfPosition(int position, bool sundayFirst)
{
    return listIndexOfDow(position, sundayFirst) + 1;
}

int positionOfBox(int box, bool sundayFirst)
{
    return dowOfListIndex(box - 1, sundayFirst);
}

int listIndexOfDate(QDate date, bool sundayFirst)
{
    // QDate counts Monday 1 .. Sunday 7.
    return sundayFirst ? date.dayOfWeek() % 7 : date.dayOfWeek() - 1;
}

} // namespace WeekOrder

namespace {
// A missing interval, which reads as 0, opens as 1, and one of 250 opens as 100.
int interval(int value) { return std::clamp(value, 1, RecurrenceDraft::MaxInterval); }
bool inRange(int value, int low, int high) { return value >= low && value <= high; }
} // namespace

int RecurrenceDraft::dayBoundOfMonth(int monthIndex)
{
    // The index counts from 0, so 1 is February and 3, 5, 8 and 10 are April, June, September and
    // November.
    switch (monthIndex) {
    case 1: return 29;
    case 3: case 5: case 8: case 10: return 30;
    default: return 31;
    }
}

RecurrenceDraft RecurrenceDraft::open(const RecurrencePattern &state, Moment begin, Moment end, bool sundayFirst)
{
    RecurrenceDraft d(sundayFirst);
    // The begin has to be in place before setKindDefaults, which takes the weekday, day and month
    // from it.
    d.m_begin = begin;
    d.m_end = end;
    d.setKindDefaults(RecurrenceKind::Daily);

    const bool dowOk = inRange(state.dow, 1, 7);
    const bool weekOk = inRange(state.wNum, 1, 5);
    const bool monthOk = inRange(state.monthY, 1, 12);
    switch (state.repeat) {
    case RepeatCode::Once:
    case RepeatCode::Unknown:
        break;
    case RepeatCode::EveryNDays:
        d.daily.days = interval(state.countVal);
        break;
    case RepeatCode::EveryWeekday:
        d.daily.everyWeekday = true;
        break;
    case RepeatCode::Weekly:
        d.setKindDefaults(RecurrenceKind::Weekly);
        d.weekly.weeks = interval(state.countVal);
        // No flagged day (a short or empty `Week_Days`) keeps the begin's weekday.
        if (state.weekDays != 0) {
            // All seven boxes are written, so the begin's weekday set by the defaults stays ticked
            // only if it is flagged too. With Monday first, a pattern flagging just position 2
            // ticks boxes[0] alone.
            for (int position = 1; position <= 7; ++position)
                d.weekly.boxes[size_t(WeekOrder::boxOfPosition(position, sundayFirst) - 1)] =
                    state.weekDays & RecurrencePattern::weekDayBit(position);
        }
        break;
    case RepeatCode::MonthlyOnDay:
        d.setKindDefaults(RecurrenceKind::Monthly);
        // A missing day reads as 0 and becomes 1 here, not the begin's day that the defaults had
        // put in.
        d.monthly.day = std::clamp(state.dayM, 1, 31);
        d.monthly.dayMonths = interval(state.countVal);
        break;
    case RepeatCode::MonthlyOnWeekday:
        d.setKindDefaults(RecurrenceKind::Monthly);
        d.monthly.onWeekday = true;
        if (weekOk)
            d.monthly.week = state.wNum - 1;
        if (dowOk)
            d.monthly.weekday = WeekOrder::listIndexOfDow(state.dow, sundayFirst);
        d.monthly.weekdayMonths = interval(state.countVal);
        break;
    case RepeatCode::YearlyOnDay:
        d.setKindDefaults(RecurrenceKind::Annually);
        if (monthOk)
            d.yearly.month = state.monthY - 1;
        // The month must be set first because the bound depends on it: a stored day 31 with month
        // 2 opens as 29.
        d.yearly.day = std::clamp(state.dayM, 1, d.yearlyDayBound());
        break;
    case RepeatCode::YearlyOnWeekday:
        d.setKindDefaults(RecurrenceKind::Annually);
        d.yearly.onWeekday = true;
        if (weekOk)
            d.yearly.week = state.wNum - 1;
        if (dowOk)
            d.yearly.weekday = WeekOrder::listIndexOfDow(state.dow, sundayFirst);
        if (monthOk)
            d.yearly.weekdayMonth = state.monthY - 1;
        break;
    }

    // The end, counted on the pattern just set. The count of an ending series always follows
    // from `Per_Date`; `Repeat_Count` counts only when that date is missing.
    const SeriesEnd seriesEnd = state.repeat == RepeatCode::Once ? SeriesEnd::Never : state.perType;
    // An end on a date without a date cannot be counted, so it opens as a series that does not
    // end.
    if (seriesEnd == SeriesEnd::Never || (seriesEnd == SeriesEnd::OnDate && !state.perDate)) {
        d.applyEnd(RecurrenceEnd::Never);
    } else if (!state.perDate) {
        d.count = std::clamp(state.repeatCount, 1, MaxCount);
        d.applyEnd(RecurrenceEnd::AfterCount);
    } else {
        d.endDate = state.perDate->date();
        // For a count end the date leads first to obtain the count, then the count leads to place
        // the date on an occurrence. Every 2 days from the 1st with a stored date of the 6th gives
        // the 1st, 3rd and 5th: count 3, and the date moves back to the 5th.
        d.applyEnd(RecurrenceEnd::OnDate);
        if (seriesEnd == SeriesEnd::AfterCount)
            d.applyEnd(RecurrenceEnd::AfterCount);
    }
    return d;
}

void RecurrenceDraft::setKindDefaults(RecurrenceKind k)
{
    // The page of this kind is replaced as a whole, dropping earlier edits on it, while the other
    // pages keep theirs. Count and end date are left alone, so the caller brings them into step
    // afterwards.
    kind = k;
    const QDate day = m_begin.date();
    const int weekday = WeekOrder::listIndexOfDate(day, m_sundayFirst);
    switch (k) {
    case RecurrenceKind::Daily:
        daily = Daily();
        break;
    case RecurrenceKind::Weekly:
        weekly = Weekly();
        weekly.boxes[size_t(weekday)] = true;
        break;
    case RecurrenceKind::Monthly:
        monthly = Monthly();
        monthly.day = day.day();
        monthly.week = weekIndexOfDay(day);
        monthly.weekday = weekday;
        break;
    case RecurrenceKind::Annually:
        yearly = Yearly();
        yearly.month = day.month() - 1;
        yearly.day = std::min(day.day(), dayBoundOfMonth(yearly.month));
        yearly.week = weekIndexOfDay(day);
        yearly.weekday = weekday;
        yearly.weekdayMonth = yearly.month;
        break;
    }
}

RecurrencePattern RecurrenceDraft::pattern() const
{
    // Members that the shown variant does not use keep their initial values, so the result must
    // not overwrite a stored pattern directly; handBack picks out what applies.
    RecurrencePattern p;
    switch (kind) {
    case RecurrenceKind::Daily:
        p.repeat = daily.everyWeekday ? RepeatCode::EveryWeekday : RepeatCode::EveryNDays;
        p.countVal = daily.days;
        break;
    case RecurrenceKind::Weekly:
        p.repeat = RepeatCode::Weekly;
        p.countVal = weekly.weeks;
        for (int box = 1; box <= 7; ++box)
            if (weekly.boxes[size_t(box - 1)])
                p.weekDays |= RecurrencePattern::weekDayBit(WeekOrder::positionOfBox(box, m_sundayFirst));
        break;
    case RecurrenceKind::Monthly:
        if (monthly.onWeekday) {
            p.repeat = RepeatCode::MonthlyOnWeekday;
            p.countVal = monthly.weekdayMonths;
            // List indexes count from 0 and wNum from 1, so "Last" at index 4 is written as 5.
            p.wNum = monthly.week + 1;
            p.dow = WeekOrder::dowOfListIndex(monthly.weekday, m_sundayFirst);
        } else {
            p.repeat = RepeatCode::MonthlyOnDay;
            p.countVal = monthly.dayMonths;
            p.dayM = monthly.day;
        }
        break;
    case RecurrenceKind::Annually:
        if (yearly.onWeekday) {
            p.repeat = RepeatCode::YearlyOnWeekday;
            p.wNum = yearly.week + 1;
            p.dow = WeekOrder::dowOfListIndex(yearly.weekday, m_sundayFirst);
            p.monthY = yearly.weekdayMonth + 1;
        } else {
            p.repeat = RepeatCode::YearlyOnDay;
            p.monthY = yearly.month + 1;
            p.dayM = yearly.day;
        }
        break;
    }
    return p;
}

QDate RecurrenceDraft::nth(int n) const
{
    // An occurrence past the calendar's end (a huge interval) keeps the end shown, so Save never
    // hands back an invalid date.
    return RecurrenceRules::nthOccurrenceDate(pattern(), m_begin.date(), n, m_sundayFirst).value_or(endDate);
}

// The date is passed by reference because it can change: one before the first occurrence is moved
// to that occurrence and counts as 1. When the cap applies, the date stays where it is.
int RecurrenceDraft::countUntil(QDate &until) const
{
    // The count field's up-down holds at most 999.
    return std::min(RecurrenceRules::countOccurrencesUntil(pattern(), m_begin.date(), until, m_sundayFirst),
                    MaxCount);
}

void RecurrenceDraft::chooseKind(RecurrenceKind k)
{
    // The defaults go first, since the end is counted on the pattern they produce.
    setKindDefaults(k);
    syncRecurrenceEnd();
}

void RecurrenceDraft::chooseDailyEveryWeekday(bool everyWeekday)
{
    // Only the switch changes, so the number of days typed for the other variant is still there
    // when the user goes back.
    daily.everyWeekday = everyWeekday;
    syncRecurrenceEnd();
}

void RecurrenceDraft::chooseMonthlyOnWeekday(bool onWeekday)
{
    monthly.onWeekday = onWeekday;
    syncRecurrenceEnd();
}

void RecurrenceDraft::chooseYearlyOnWeekday(bool onWeekday)
{
    yearly.onWeekday = onWeekday;
    syncRecurrenceEnd();
}

void RecurrenceDraft::setYearlyMonth(int monthIndex)
{
    if (!inRange(monthIndex, 0, 11))
        return;
    yearly.month = monthIndex;
    // The day is only ever lowered: going from January 31 to February gives 29, and returning to
    // January keeps 29.
    yearly.day = std::min(yearly.day, yearlyDayBound());
}

void RecurrenceDraft::applyEnd(RecurrenceEnd choice)
{
    endChoice = choice;
    switch (choice) {
    case RecurrenceEnd::Never:
        // Even a series without an end keeps a date ready, that of the tenth occurrence, for a
        // later switch to another end.
        count = InitialCount;
        endDate = nth(count);
        break;
    case RecurrenceEnd::AfterCount:
        endDate = nth(count);
        break;
    case RecurrenceEnd::OnDate:
        count = countUntil(endDate);
        break;
    }
}

void RecurrenceDraft::chooseEnd(RecurrenceEnd choice)
{
    applyEnd(choice);
}

void RecurrenceDraft::syncRecurrenceEnd()
{
    // Under Never the date follows the count as well, but the count is not reset to 10 as applyEnd
    // would do.
    if (endChoice == RecurrenceEnd::OnDate)
        count = countUntil(endDate);
    else
        endDate = nth(count);
}

void RecurrenceDraft::countLeft()
{
    endDate = nth(count);
}

bool RecurrenceDraft::endDateLeft()
{
    if (endChoice == RecurrenceEnd::OnDate && endDate < m_begin.date()) {
        endDate = m_begin.date();
        return false;
    }
    // Under the other end choices a date before the begin gets here too, and countUntil then moves
    // it to the first occurrence with a count of 1.
    count = countUntil(endDate);
    return true;
}

void RecurrenceDraft::setBegin(Moment begin)
{
    // The end is shifted while m_begin still holds the old value, as the distance is taken from
    // it. Moving 09:00-10:00 to begin at 11:00 gives 11:00-12:00.
    m_end = m_end.addMSecs(begin.msecs() - m_begin.msecs());
    m_begin = begin;
    if (endChoice == RecurrenceEnd::OnDate && endDate < begin.date())
        endDate = begin.date();
}

void RecurrenceDraft::setEnd(Moment end)
{
    m_end = end;
}

RecurrenceDraft::SaveResult RecurrenceDraft::save()
{
    SaveResult result;
    // validateRecurrence expects an end that is not before the begin, so this check has to precede
    // it.
    if (m_end < m_begin) {
        result.status = SaveResult::EndBeforeBegin;
        return result;
    }
    // Enter saves without leaving the "Ends on" field: a day before the begin would store a
    // series that never shows.
    if (endChoice == RecurrenceEnd::OnDate && endDate < m_begin.date()) {
        // The date is corrected although the save is turned down, so a second Save without further
        // edits passes this check.
        endDate = m_begin.date();
        result.status = SaveResult::EndsOnBeforeBegin;
        result.error = RecurrenceMessage::PatternInvalid;
        return result;
    }
    const RecurrenceCheck check = RecurrenceRules::validateRecurrence(pattern(), m_begin, m_end, m_sundayFirst);
    if (!check.accepted) {
        result.status = SaveResult::Refused;
        result.error = check.error;
        result.focus = check.focus;
        return result;
    }
    // A begin on Wednesday with only Friday ticked moves two days on. setBegin carries the end
    // along, so the length just checked stays the same.
    if (check.begin != m_begin)
        setBegin(check.begin);
    result.warning = check.warning;
    result.warningDay = check.warningDay;
    // This runs after the begin has settled and also picks up a count or date edited without its
    // field being left. Under Never neither value is touched.
    if (endChoice == RecurrenceEnd::AfterCount)
        endDate = nth(count);
    else if (endChoice == RecurrenceEnd::OnDate)
        count = countUntil(endDate);
    return result;
}

RecurrencePattern RecurrenceDraft::handBack(RecurrencePattern state) const
{
    const RecurrencePattern shown = pattern();
    // The parameter is a copy, so the caller's pattern changes only when it stores the result.
    state.repeat = shown.repeat;
    switch (shown.repeat) {
    case RepeatCode::EveryNDays:
        state.countVal = shown.countVal;
        break;
    case RepeatCode::Weekly:
        state.countVal = shown.countVal;
        state.weekDays = shown.weekDays;
        break;
    case RepeatCode::MonthlyOnDay:
        state.countVal = shown.countVal;
        state.dayM = shown.dayM;
        break;
    case RepeatCode::MonthlyOnWeekday:
        state.countVal = shown.countVal;
        state.wNum = shown.wNum;
        state.dow = shown.dow;
        break;
    case RepeatCode::YearlyOnDay:
        state.monthY = shown.monthY;
        state.dayM = shown.dayM;
        break;
    case RepeatCode::YearlyOnWeekday:
        state.wNum = shown.wNum;
        state.monthY = shown.monthY;
        state.dow = shown.dow;
        break;
    // Every weekday has no members of its own, so the stored interval is kept although pattern()
    // fills one in.
    default:
        break;
    }
    switch (endChoice) {
    case RecurrenceEnd::Never:
        state.perType = SeriesEnd::Never;
        break;
    case RecurrenceEnd::AfterCount:
    case RecurrenceEnd::OnDate:
        // Both kinds of end store count and date together, because the recurrence rules stop a
        // series by the date and do not read the count. A count of 3, every 2 days from the 1st,
        // is stored with the 5th as its date.
        state.perType = endChoice == RecurrenceEnd::AfterCount ? SeriesEnd::AfterCount : SeriesEnd::OnDate;
        state.repeatCount = count;
        state.perDate = Moment::fromDate(endDate);
        break;
    }
    return state;
}
