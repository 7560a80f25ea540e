/*
 * Works out on which days a stored recurrence occurs, and from that its covered days, end dates,
 * counts, neighbouring occurrences and reminder times. makeSeries turns a row into a Series of
 * plain day numbers that the row queries then ask; dialogSeries does the same for a pattern with a
 * begin date and also finds the first matching date. The begin's own day, the anchor, counts as an
 * occurrence of a row even where the pattern does not yield it. PreparedRow keeps a compact form
 * for asking one row about many days and falls back on seriesOnDay for rows that do not fit it. No
 * state is kept between calls.
 */
#include "appointments/recurrence.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Whole days since 1899-12-30, as Moment::serialDay.
using Day = qint64;

// Stands for a series without an end. It lies beyond any calendar date, so comparisons with the
// last day need no separate case for an endless series.
constexpr Day NoEnd = std::numeric_limits<qint64>::max() / 4;
constexpr Day LastDay = 2958465; // 9999-12-31: the last day the date fields and files show
constexpr qint64 JulianDayOfSerialZero = 2415019; // 1899-12-30
constexpr Day SerialOfUnixEpoch = 25569;          // 1970-01-01

// Rounds towards positive infinity by negating floorDiv: ceilDiv(8, 7) is -floorDiv(-8, 7) = 2,
// and ceilDiv(-3, 7) is 0.
constexpr qint64 ceilDiv(qint64 a, qint64 b) { return -floorDiv(-a, b); }

Day toDay(QDate date) { return date.toJulianDay() - JulianDayOfSerialZero; }
QDate toDate(Day day) { return QDate::fromJulianDay(day + JulianDayOfSerialZero); }

// Proleptic Gregorian calendar on serial days (H. Hinnant's civil date algorithms); cheaper than
// a QDate round trip in the busy-day loops.
struct Civil { qint64 year; int month; int day; };

constexpr Day daysFromCivil(qint64 y, int m, int d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day is the last day of its year. That way it shifts no later month's start.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + SerialOfUnixEpoch;
}

constexpr Civil civilFromDays(Day serial)
{
    const qint64 z = serial - SerialOfUnixEpoch + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted in the year that began the March before, so they get the
    // year added back that daysFromCivil took off.
    return {yoe + era * 400 + (m <= 2), m, d};
}

// These pin both conversions at compile time: the zero day, a leap day in each direction and the
// last day allowed.
static_assert(daysFromCivil(1899, 12, 30) == 0);
static_assert(daysFromCivil(2024, 2, 29) == 45351);
static_assert(civilFromDays(45351).year == 2024 && civilFromDays(45351).month == 2 && civilFromDays(45351).day == 29);
static_assert(daysFromCivil(9999, 12, 31) == LastDay);

constexpr bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
constexpr int daysInMonth(qint64 y, int m)
{
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

// Months counted as year * 12 + (month - 1).
qint64 monthIndexOf(Day d) { const Civil c = civilFromDays(d); return c.year * 12 + c.month - 1; }
qint64 yearOf(Day d) { return civilFromDays(d).year; }
int dayOfMonthOf(Day d) { return civilFromDays(d).day; }

// Day dayM of the month, or its last day when the month is shorter.
Day dayInMonth(qint64 monthIndex, int dayM)
{
    // floorDiv keeps the month within 1 to 12 for any index. Index 24289 is 2024 * 12 + 1, so it
    // gives February 2024, where a dayM of 31 becomes 29.
    const qint64 y = floorDiv(monthIndex, 12);
    const int m = int(monthIndex - y * 12) + 1;
    return daysFromCivil(y, m, std::min(dayM, daysInMonth(y, m)));
}

// 0 Sunday .. 6 Saturday; serial day 0 was a Saturday.
int sundayIndex(Day d) { return int(floorMod(d + 6, 7)); }
// Place of a weekday (0 Sunday .. 6 Saturday) in the configured week order.
int placeOf(int sunIdx, bool sundayFirst) { return sundayFirst ? sunIdx : (sunIdx + 6) % 7; }
// The inverse of placeOf: with weeks starting on Monday, place 6 is Sunday (0) and place 0 is
// Monday (1).
int sunIndexOfPlace(int place, bool sundayFirst) { return sundayFirst ? place : (place + 1) % 7; }
// Thursday 2024-02-29 is day 45351. Its week starts on 45348 when Monday comes first and on 45347
// when Sunday does.
Day weekStartOf(Day d, bool sundayFirst) { return d - placeOf(sundayIndex(d), sundayFirst); }

// The wNum-th weekday dow (1 Sunday .. 7 Saturday) of the month; a fifth one the month lacks
// falls back to the fourth.
Day weekdayInMonth(qint64 monthIndex, int wNum, int dow)
{
    const qint64 y = floorDiv(monthIndex, 12);
    const int m = int(monthIndex - y * 12) + 1;
    const Day first = daysFromCivil(y, m, 1);
    // The floorMod gives the distance from the 1st to the first such weekday. For the fifth Monday
    // of February 2024 the 1st is a Thursday, so the first Monday is the 5th; four weeks on is
    // past the month's 29 days, and one week back gives the 26th.
    Day o = first + floorMod(dow - 1 - sundayIndex(first), 7) + 7 * (wNum - 1);
    if (o >= first + daysInMonth(y, m))
        o -= 7;
    return o;
}

// Bit 0 is Sunday and bit 6 Saturday, whatever day the configured week starts on; only the places
// depend on that setting.
bool flagged(quint8 weekDays, int sunIdx) { return weekDays & (1u << sunIdx); }

// Flagged weekdays by their place in the configured week order.
struct Places
{
    std::array<int, 7> place{};
    int count = 0;
};

Places flaggedPlaces(quint8 weekDays, bool sundayFirst)
{
    Places p;
    // Walking the places in order leaves them ascending. smallestGap and the weekly counting below
    // rely on that order.
    for (int pl = 0; pl < 7; ++pl)
        if (flagged(weekDays, sunIndexOfPlace(pl, sundayFirst)))
            p.place[size_t(p.count++)] = pl;
    return p;
}

// Smallest distance from one flagged day to the next in the configured week order; 0 when none.
qint64 smallestGap(quint8 weekDays, qint64 n, bool sundayFirst)
{
    const Places p = flaggedPlaces(weekDays, sundayFirst);
    if (p.count == 0)
        return 0;
    // The gap across the week's end, from the last flagged day to the first one of the next active
    // week, n weeks on. Monday and Friday with weeks starting on Monday are places 0 and 4: for n
    // = 1 this gap is 3 and beats the 4 inside the week; for n = 2 it is 10 and the 4 wins. A
    // single flagged day gives 7 * n.
    qint64 gap = 7 * n + p.place[0] - p.place[size_t(p.count - 1)];
    for (int i = 1; i < p.count; ++i)
        gap = std::min<qint64>(gap, p.place[size_t(i)] - p.place[size_t(i - 1)]);
    return gap;
}

// The series as the rules see it: the effective code (a malformed pattern reads as Once), the
// anchor, the coverage and the end.
struct Series
{
    RepeatCode code = RepeatCode::Unknown;
    Day anchor = 0;
    // Differs from span when an occurrence ends at midnight: 22:00 to the next 00:00 has span 1,
    // which places the end moment, but cover 0, as it takes up nothing of the second day.
    Day cover = 0;    // days after o that an occurrence on o still covers
    Day span = 0;     // days from the begin's date to the end's date (for the end moment)
    Day last = NoEnd; // last day on which an occurrence may begin
    // Kept at 1 or more by makeSeries, because the rules divide by it.
    qint64 n = 1;
    quint8 weekDays = 0;
    int dayM = 0, monthY = 0, wNum = 0, dow = 0;
    bool sundayFirst = false;
    // This and monthA are filled in for repeating codes alone and stay 0 for the others.
    Day weekStartA = 0;
    qint64 monthA = 0;
    qint64 beginMs = 0, endMs = 0;

    bool weekly() const { return code == RepeatCode::Weekly; }
    qint64 weekStep() const { return 7 * n; }

    // The pattern's date in a month (monthly codes) or a year's month (yearly codes).
    Day inMonth(qint64 monthIndex) const
    {
        return (code == RepeatCode::MonthlyOnDay || code == RepeatCode::YearlyOnDay)
            ? dayInMonth(monthIndex, dayM) : weekdayInMonth(monthIndex, wNum, dow);
    }
    Day inYear(qint64 year) const { return inMonth(year * 12 + monthY - 1); }

    // Latest / earliest date of the pattern (not weekly) on or before / on or after x, x >= anchor.
    std::optional<Day> patternLatest(Day x) const
    {
        switch (code) {
        case RepeatCode::EveryNDays:
            return anchor + n * floorDiv(x - anchor, n);
        case RepeatCode::EveryWeekday: {
            // A weekend day goes back to the Friday before it: Sunday by two days, Saturday by
            // one.
            const int w = sundayIndex(x);
            return w == 0 ? x - 2 : w == 6 ? x - 1 : x;
        }
        case RepeatCode::MonthlyOnDay:
        case RepeatCode::MonthlyOnWeekday: {
            // k counts whole intervals of n months from the anchor's month. Its date may still lie
            // after x within the same month, and then the interval before is taken: with n = 2
            // from January and day 15, 10 March first gives 15 March and then 15 January.
            qint64 k = floorDiv(monthIndexOf(x) - monthA, n);
            if (k < 0)
                return std::nullopt;
            Day o = inMonth(monthA + k * n);
            if (o > x) {
                if (--k < 0)
                    return std::nullopt;
                o = inMonth(monthA + k * n);
            }
            return o;
        }
        case RepeatCode::YearlyOnDay:
        case RepeatCode::YearlyOnWeekday: {
            const qint64 y = yearOf(x);
            const Day o = inYear(y);
            // The result may lie before the anchor, as this looks at the pattern alone; latest()
            // puts the anchor in its place.
            return o > x ? inYear(y - 1) : o;
        }
        default:
            return std::nullopt;
        }
    }

    Day patternEarliest(Day x) const
    {
        switch (code) {
        case RepeatCode::EveryNDays:
            return x <= anchor ? anchor : anchor + n * ceilDiv(x - anchor, n);
        case RepeatCode::EveryWeekday: {
            const int w = sundayIndex(x);
            return w == 0 ? x + 1 : w == 6 ? x + 2 : x;
        }
        case RepeatCode::MonthlyOnDay:
        case RepeatCode::MonthlyOnWeekday: {
            // ceilDiv skips to the next active month when x lies in a month between two of them,
            // and the maximum keeps dates before the anchor's month out. The chosen date can be
            // before x only when x is in that same month, so a single further interval is enough.
            qint64 k = std::max<qint64>(0, ceilDiv(monthIndexOf(x) - monthA, n));
            Day o = inMonth(monthA + k * n);
            if (o < x)
                o = inMonth(monthA + (k + 1) * n);
            return o;
        }
        case RepeatCode::YearlyOnDay:
        case RepeatCode::YearlyOnWeekday: {
            const qint64 y = yearOf(x);
            const Day o = inYear(y);
            return o < x ? inYear(y + 1) : o;
        }
        default:
            return x;
        }
    }

    // Not weekly: the latest occurrence (anchor or pattern date after it) on or before x.
    std::optional<Day> latest(Day x) const
    {
        // Cutting x to the last day first means that a day after the series' end still finds the
        // final occurrence, which may reach over the end date by its cover. If the end lies before
        // the anchor, there is no occurrence at all.
        x = std::min(x, last);
        if (x < anchor)
            return std::nullopt;
        const std::optional<Day> o = patternLatest(x);
        // Up to the first pattern date after it, the anchor is the latest occurrence, even when
        // the pattern has no date there or an earlier one.
        return o && *o >= anchor ? *o : anchor;
    }
    // Not weekly: the occurrence after o.
    std::optional<Day> next(Day o) const
    {
        // For an anchor off the pattern this finds the first pattern date after it, so the
        // following steps run on pattern dates.
        const Day nx = patternEarliest(o + 1);
        return nx <= last ? std::optional<Day>(nx) : std::nullopt;
    }

    // Weekly: the occurrences of one flagged weekday form a chain, 7N days apart, starting in
    // the anchor's week (in the configured week order).
    Day chainBase(int sunIdx) const { return weekStartA + placeOf(sunIdx, sundayFirst); }
    // The latest link of the weekday's chain on or before x, cut to the series' end as in
    // latest(). A link before the anchor does not count, although the chain's base may lie there:
    // the anchor's week can hold flagged days earlier than the anchor.
    std::optional<Day> chainLatest(int sunIdx, Day x) const
    {
        x = std::min(x, last);
        const Day w = chainBase(sunIdx);
        const Day o = w + weekStep() * floorDiv(x - w, weekStep());
        return o >= anchor && x >= anchor ? std::optional<Day>(o) : std::nullopt;
    }
    // With an anchor on Thursday 45351, n = 2 and weeks starting on Monday, Monday's base is
    // 45348, before the anchor, so its first occurrence is 45348 + 14 = 45362. Thursday's is the
    // anchor itself.
    Day chainFirst(int sunIdx) const
    {
        const Day w = chainBase(sunIdx);
        return w + weekStep() * ceilDiv(anchor - w, weekStep());
    }
    // Weekly: the anchor is an occurrence of its own when its weekday is not flagged.
    bool anchorOffPattern() const { return !flagged(weekDays, sundayIndex(anchor)); }

    Occurrence occurrenceOn(Day o) const
    {
        // Both times are added to the midnight of their own day, so each occurrence keeps the
        // row's times of day and its number of days.
        return {Moment::fromSerialDay(o).addMSecs(beginMs), Moment::fromSerialDay(o + span).addMSecs(endMs)};
    }
};

Series makeSeries(const RecurrenceRow &row, bool sundayFirst)
{
    const RecurrencePattern &p = row.pattern;
    Series s;
    // The two cases differ in effect: a malformed pattern still occurs once, on its begin, while
    // an unknown code occurs on no day.
    s.code = p.repeat == RepeatCode::Unknown ? RepeatCode::Unknown
        : p.isWellFormed() ? p.repeat : RepeatCode::Once;
    s.anchor = row.begin.serialDay();
    s.beginMs = row.begin.msOfDay();
    s.endMs = row.end.msOfDay();
    s.span = row.end.serialDay() - s.anchor;
    Day lastCovered = row.end.serialDay();
    // An end at midnight takes up nothing of that day. A row that begins and ends at the same
    // midnight is left alone, or it would cover no day.
    if (row.end != row.begin && row.end.isMidnight())
        --lastCovered;
    // An end before the begin counts as covering the begin's day.
    s.cover = std::max<Day>(0, lastCovered - s.anchor);
    if (s.code != RepeatCode::Once && p.perDate)
        s.last = p.perDate->serialDay();
    // Weekday and yearly patterns are well formed without an interval, so a 0 can arrive here; the
    // floor of 1 keeps the divisions defined.
    s.n = std::max(1, p.countVal);
    s.weekDays = p.weekDays;
    s.dayM = p.dayM;
    s.monthY = p.monthY;
    s.wNum = p.wNum;
    s.dow = p.dow;
    s.sundayFirst = sundayFirst;
    // Only a repeating code places occurrences by the anchor's week or month; a single
    // appointment, the most common row, skips the calendar arithmetic.
    if (s.code != RepeatCode::Once && s.code != RepeatCode::Unknown) {
        s.weekStartA = weekStartOf(s.anchor, sundayFirst);
        s.monthA = monthIndexOf(s.anchor);
    }
    return s;
}

// The latest occurrence of the series on or before x (any chain); none before the anchor.
std::optional<Day> latestOccurrence(const Series &s, Day x)
{
    if (s.code == RepeatCode::Unknown)
        return std::nullopt;
    if (s.code == RepeatCode::Once)
        return x >= s.anchor ? std::optional<Day>(s.anchor) : std::nullopt;
    if (!s.weekly())
        return s.latest(x);
    if (std::min(x, s.last) < s.anchor)
        return std::nullopt;
    // The anchor is the starting value because it is an occurrence even when its weekday is not
    // flagged; any later link of a flagged weekday's chain replaces it.
    Day best = s.anchor;
    for (int w = 0; w < 7; ++w)
        if (flagged(s.weekDays, w))
            if (const auto o = s.chainLatest(w, x))
                best = std::max(best, *o);
    return best;
}

// Pattern values for the dialog's operations: the first occurrence and the pattern with a
// weekly pattern lacking a flagged day answered with the begin's weekday.
struct DialogSeries
{
    Series s;
    Day first = 0;
    bool anchorOnly = false;
};

// The first flagged day on or after b: the rest of b's week is searched first, then the next
// active week, n weeks on, from its start. With Tuesday flagged, n = 2 and b a Thursday, weeks
// starting on Monday, that is the Tuesday at week start + 14 + 1. Without a flagged day it is b
// itself.
Day firstWeekly(quint8 weekDays, Day b, qint64 n, bool sundayFirst)
{
    const Day ws = weekStartOf(b, sundayFirst);
    for (int pl = placeOf(sundayIndex(b), sundayFirst); pl < 7; ++pl)
        if (flagged(weekDays, sunIndexOfPlace(pl, sundayFirst)))
            return ws + pl;
    for (int pl = 0; pl < 7; ++pl)
        if (flagged(weekDays, sunIndexOfPlace(pl, sundayFirst)))
            return ws + 7 * n + pl;
    return b;
}

// Moves b forward to the first date of the pattern and leaves it where it already fits. Daily
// intervals start on any day, so they keep b.
Day firstMatching(const Series &s, Day b)
{
    switch (s.code) {
    case RepeatCode::EveryWeekday: {
        const int w = sundayIndex(b);
        return w == 0 ? b + 1 : w == 6 ? b + 2 : b;
    }
    case RepeatCode::Weekly:
        return firstWeekly(s.weekDays, b, s.n, s.sundayFirst);
    case RepeatCode::MonthlyOnDay: {
        const qint64 idx = monthIndexOf(b);
        // dayM is compared before it is shortened to the month: for day 31 and a begin on 30
        // April, the date is 30 April itself. A day already past moves on by the whole interval,
        // so day 10 every 3 months from 20 January starts on 10 April.
        return dayInMonth(s.dayM < dayOfMonthOf(b) ? idx + s.n : idx, s.dayM);
    }
    case RepeatCode::MonthlyOnWeekday: {
        const qint64 idx = monthIndexOf(b);
        const Day o = s.inMonth(idx);
        // As for a day of the month, a date already past moves on by n months, not to the month
        // after.
        return o < b ? s.inMonth(idx + s.n) : o;
    }
    case RepeatCode::YearlyOnDay:
    case RepeatCode::YearlyOnWeekday: {
        const qint64 y = yearOf(b);
        const Day o = s.inYear(y);
        return o < b ? s.inYear(y + 1) : o;
    }
    default:
        return b;
    }
}

// The end date is dropped because the callers work out an end or a count themselves, and an old
// end must not limit them. Begin and end are the same midnight, so the series covers one day per
// occurrence.
DialogSeries dialogSeries(const RecurrencePattern &pattern, QDate begin, bool sundayFirst)
{
    RecurrencePattern p = pattern;
    p.perDate.reset();
    const Day b = toDay(begin);
    if (p.repeat == RepeatCode::Weekly && p.weekDays == 0)
        p.weekDays = RecurrencePattern::weekDayBit(sundayIndex(b) + 1);
    DialogSeries d;
    d.s = makeSeries({Moment::fromSerialDay(b), Moment::fromSerialDay(b), p}, sundayFirst);
    d.anchorOnly = d.s.code == RepeatCode::Once || d.s.code == RepeatCode::Unknown;
    d.first = d.anchorOnly ? b : firstMatching(d.s, b);
    return d;
}

} // namespace

// The comparison is exact, so empty text, blanks or a leading zero give Unknown, and such a row
// has no occurrences.
RepeatCode repeatCodeFromText(QStringView text)
{
    if (text == u"0") return RepeatCode::Once;
    if (text == u"11") return RepeatCode::EveryNDays;
    if (text == u"12") return RepeatCode::EveryWeekday;
    if (text == u"2") return RepeatCode::Weekly;
    if (text == u"31") return RepeatCode::MonthlyOnDay;
    if (text == u"32") return RepeatCode::MonthlyOnWeekday;
    if (text == u"41") return RepeatCode::YearlyOnDay;
    if (text == u"42") return RepeatCode::YearlyOnWeekday;
    return RepeatCode::Unknown;
}

QString repeatCodeText(RepeatCode code)
{
    switch (code) {
    case RepeatCode::Once: return QStringLiteral("0");
    case RepeatCode::EveryNDays: return QStringLiteral("11");
    case RepeatCode::EveryWeekday: return QStringLiteral("12");
    case RepeatCode::Weekly: return QStringLiteral("2");
    case RepeatCode::MonthlyOnDay: return QStringLiteral("31");
    case RepeatCode::MonthlyOnWeekday: return QStringLiteral("32");
    case RepeatCode::YearlyOnDay: return QStringLiteral("41");
    case RepeatCode::YearlyOnWeekday: return QStringLiteral("42");
    case RepeatCode::Unknown: break;
    }
    // Unknown has no text of its own. A caller that must keep an unrecognised code has to hold on
    // to the stored text.
    return QString();
}

// A missing number becomes 0, which isWellFormed refuses wherever the pattern needs that number.
// Values beyond int are held at its limits rather than wrapped: 5000000000 reads as 2147483647,
// not as some small interval.
int patternNumber(const std::optional<qint64> &v)
{
    return v ? int(std::clamp<qint64>(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) : 0;
}

RecurrencePattern StoredRecurrence::pattern() const
{
    RecurrencePattern p;
    p.repeat = repeatCodeFromText(repeat);
    p.countVal = patternNumber(countVal);
    p.weekDays = RecurrencePattern::weekDaysFromText(weekDays);
    p.dayM = patternNumber(dayM);
    p.monthY = patternNumber(monthY);
    p.wNum = patternNumber(wNum);
    p.dow = patternNumber(dow);
    p.perType = seriesEndFromText(perType);
    p.repeatCount = patternNumber(repeatCount);
    p.perDate = perDate;
    return p;
}

SeriesEnd seriesEndFromText(QStringView text)
{
    if (text == u"1") return SeriesEnd::AfterCount;
    if (text == u"2") return SeriesEnd::OnDate;
    // Any other text, empty included, reads as a series without an end.
    return SeriesEnd::Never;
}

QString seriesEndText(SeriesEnd end)
{
    switch (end) {
    case SeriesEnd::AfterCount: return QStringLiteral("1");
    case SeriesEnd::OnDate: return QStringLiteral("2");
    case SeriesEnd::Never: break;
    }
    return QStringLiteral("0");
}

// Character i sets bit i, Sunday first: "0100010" flags Monday and Friday and gives 34. Text
// shorter than seven characters flags nothing, which makes a weekly pattern malformed; characters
// after the seventh are ignored.
quint8 RecurrencePattern::weekDaysFromText(QStringView text)
{
    if (text.size() < 7)
        return 0;
    quint8 bits = 0;
    for (int i = 0; i < 7; ++i)
        if (text[i] == u'1')
            bits |= quint8(1u << i);
    return bits;
}

QString RecurrencePattern::weekDaysText(quint8 weekDays)
{
    QString text(7, u'0');
    for (int i = 0; i < 7; ++i)
        if (weekDays & (1u << i))
            text[i] = u'1';
    return text;
}

// Tests just the numbers the code in question uses, so leftovers in other fields do no harm.
// Yearly patterns ignore the interval. The arithmetic above relies on these ranges, for instance
// when a month number indexes the table of month lengths.
bool RecurrencePattern::isWellFormed() const
{
    const bool dayOk = dayM >= 1 && dayM <= 31;
    const bool monthOk = monthY >= 1 && monthY <= 12;
    const bool weekdayOk = wNum >= 1 && wNum <= 5 && dow >= 1 && dow <= 7;
    switch (repeat) {
    case RepeatCode::Once: return true;
    case RepeatCode::EveryNDays: return countVal >= 1;
    case RepeatCode::EveryWeekday: return true;
    case RepeatCode::Weekly: return countVal >= 1 && (weekDays & 0x7f) != 0;
    case RepeatCode::MonthlyOnDay: return countVal >= 1 && dayOk;
    case RepeatCode::MonthlyOnWeekday: return countVal >= 1 && weekdayOk;
    case RepeatCode::YearlyOnDay: return monthOk && dayOk;
    case RepeatCode::YearlyOnWeekday: return monthOk && weekdayOk;
    case RepeatCode::Unknown: return false;
    }
    return false;
}

const char *recurrenceMessageKey(RecurrenceMessage message)
{
    switch (message) {
    case RecurrenceMessage::PatternInvalid: return "Recurrence error message 1";
    case RecurrenceMessage::ShortMonths: return "Recurrence error message 2";
    case RecurrenceMessage::DurationTooLong: return "Recurrence error message 3";
    case RecurrenceMessage::ReminderTooEarly: return "Appointments error message #2";
    case RecurrenceMessage::None: break;
    }
    return "";
}

// The ShortMonths text is returned with its %d still in place; validateRecurrence gives the day
// belonging to that warning in warningDay. None gives an empty string, not a null pointer.
const char *recurrenceMessageEnglish(RecurrenceMessage message)
{
    switch (message) {
    case RecurrenceMessage::PatternInvalid:
        return "Recurrence pattern is not valid.";
    case RecurrenceMessage::ShortMonths:
        return "Some months have fewer than <%d> days. For these months, the occurrence will fall on "
               "the last day of the month.";
    case RecurrenceMessage::DurationTooLong:
        return "The duration of the task must be shorter than how frequently it occurs. Shorten the "
               "duration, or change the recurrence pattern in the Recurrence options dialog box.";
    case RecurrenceMessage::ReminderTooEarly:
        return "The reminder for an occurrence of the task cannot be set to appear before the "
               "previous occurrence. Shorten the reminder time or lengthen the recurrence period.";
    case RecurrenceMessage::None: break;
    }
    return "";
}

namespace {

std::optional<Occurrence> seriesOnDay(const Series &s, Day d)
{
    if (s.code == RepeatCode::Unknown || d < s.anchor)
        return std::nullopt;
    const auto covering = [&](std::optional<Day> o) -> std::optional<Occurrence> {
        // Callers pass an o on or before d, so reaching d is the one thing left to test.
        if (o && d <= *o + s.cover)
            return s.occurrenceOn(*o);
        return std::nullopt;
    };
    if (s.code == RepeatCode::Once)
        return covering(s.anchor);
    // One candidate is enough here: all occurrences are equally long, so if the latest one does
    // not reach d, no earlier one does.
    if (!s.weekly())
        return covering(s.latest(d));
    // Every flagged weekday has a chain of its own. Where occurrences overlap, the first weekday
    // counted from Sunday wins: with Monday and Tuesday flagged and a cover of 1, a Tuesday gives
    // Monday's occurrence.
    for (int w = 0; w < 7; ++w)
        if (flagged(s.weekDays, w))
            if (auto occ = covering(s.chainLatest(w, d)))
                return occ;
    // The chains hold flagged weekdays alone, so an anchor on another weekday is tested here. The
    // end must be tested too, since the chains' own cut does not apply to it.
    if (s.anchorOffPattern() && s.anchor <= s.last)
        return covering(s.anchor);
    return std::nullopt;
}

} // namespace

namespace RecurrenceRules {

std::optional<Occurrence> occursOnDay(const RecurrenceRow &row, QDate day, bool sundayFirst)
{
    return seriesOnDay(makeSeries(row, sundayFirst), toDay(day));
}

// Gives Series, which is local to this file, a type name in RecurrenceRules that a PreparedRow's
// shared pointer can hold.
struct PreparedSeries : Series
{
};

// Splits the day once, so that testing it against many prepared rows needs no further calendar
// arithmetic. The global functions are named with :: because members of the same names hide them.
DayParts::DayParts(QDate day) : serial(toDay(day))
{
    const Civil c = civilFromDays(serial);
    monthIndex = c.year * 12 + c.month - 1;
    sundayIndex = ::sundayIndex(serial);
    dayOfMonth = c.day;
    daysInMonth = ::daysInMonth(c.year, c.month);
    month = c.month;
}

PreparedRow::PreparedRow(const RecurrenceRow &row, bool sundayFirst)
{
    const Series s = makeSeries(row, sundayFirst);
    const bool repeating = s.code != RepeatCode::Once && s.code != RepeatCode::Unknown;
    // The compact form suits repeating rows whose occurrences stay within one day: whether a day
    // is covered then depends on that day alone. Longer ones, single appointments and unknown
    // codes keep the full Series.
    if (!repeating || s.cover != 0) {
        m_kind = Kind::General;
        m_series = std::make_shared<PreparedSeries>(PreparedSeries{s});
        return;
    }
    // A well-formed pattern's numbers are in range (isWellFormed); a begin is a day of the
    // calendar's years, and an occurrence inside one day ends by its next midnight.
    m_kind = Kind::SingleDay;
    m_code = s.code;
    m_anchor = qint32(s.anchor);
    // NoEnd does not fit into 32 bits; the largest 32-bit value still lies far behind every
    // calendar day.
    m_last = qint32(std::min<Day>(s.last, std::numeric_limits<qint32>::max()));
    // The base has two meanings by code: the serial day of the anchor's week start for weekly
    // patterns, else the anchor's month index. fitsPattern reads it accordingly.
    m_base = qint32(s.weekly() ? s.weekStartA : s.monthA);
    m_beginMs = qint32(s.beginMs);
    // Counted from the midnight of the begin's day, so an occurrence from 22:00 to the next
    // midnight ends at one full day (span 1, endMs 0), not at 0.
    m_endMs = qint32(s.span * Moment::MsPerDay + s.endMs);
    m_n = qint32(s.n);
    m_sundayFirst = sundayFirst;
    m_weekDays = s.weekDays;
    m_dayM = quint8(s.dayM);
    m_monthY = quint8(s.monthY);
    m_wNum = quint8(s.wNum);
    m_dow = quint8(s.dow);
}

// Whether a day after the anchor is a date of the pattern: its place in the week, month or year
// (as inMonth and the weekly chains place it), and its distance from the anchor in whole intervals.
bool PreparedRow::fitsPattern(const DayParts &day) const
{
    const auto fitsDayOfMonth = [&]() {
        // In a shorter month the last day stands in for a later dayM: 30 April fits day 31, as
        // dayInMonth would place it.
        return day.dayOfMonth == m_dayM || (day.dayOfMonth == day.daysInMonth && m_dayM > day.dayOfMonth);
    };
    // The wNum-th such weekday, or for 5 the month's last one (a fifth or else the fourth).
    const auto fitsWeekday = [&]() {
        // The 15th gives 14 / 7 + 1 = 3, a third such weekday. For 5, a day fits if a week later
        // is outside the month: 26 February 2024 does, since 26 + 7 is more than 29. This has to
        // agree with weekdayInMonth.
        return day.sundayIndex + 1 == m_dow
            && (m_wNum <= 4 ? (day.dayOfMonth - 1) / 7 + 1 == m_wNum : day.dayOfMonth + 7 > day.daysInMonth);
    };
    switch (m_code) {
    case RepeatCode::EveryNDays:
        return (day.serial - m_anchor) % m_n == 0;
    case RepeatCode::EveryWeekday:
        return day.sundayIndex >= 1 && day.sundayIndex <= 5;
    case RepeatCode::Weekly: {
        if (!flagged(m_weekDays, day.sundayIndex))
            return false;
        // Distances are measured between week starts, not days, because n counts calendar weeks in
        // the configured order. Both are week starts of that order, so the division by 7 leaves no
        // remainder.
        const Day weekStart = day.serial - placeOf(day.sundayIndex, m_sundayFirst);
        return (weekStart - m_base) / 7 % m_n == 0;
    }
    case RepeatCode::MonthlyOnDay:
        return (day.monthIndex - m_base) % m_n == 0 && fitsDayOfMonth();
    case RepeatCode::MonthlyOnWeekday:
        return (day.monthIndex - m_base) % m_n == 0 && fitsWeekday();
    case RepeatCode::YearlyOnDay:
        return day.month == m_monthY && fitsDayOfMonth();
    case RepeatCode::YearlyOnWeekday:
        return day.month == m_monthY && fitsWeekday();
    default:
        return false;
    }
}

std::optional<Occurrence> PreparedRow::generalOccursOnDay(qint64 serial) const
{
    return m_series ? seriesOnDay(*m_series, serial) : std::nullopt;
}

std::optional<Occurrence> PreparedRow::occursOnDay(QDate day) const
{
    // An invalid date has no usable serial day, so it is turned away before DayParts takes it
    // apart.
    if (m_kind == Kind::Null || !day.isValid())
        return std::nullopt;
    return occursOnDay(DayParts(day));
}

// Bit i of the result stands for the day first + i. Instead of asking for each day, it walks the
// occurrences that touch the range and marks the days they cover.
quint64 coveredDays(const RecurrenceRow &row, QDate first, int dayCount, bool sundayFirst)
{
    // The mask has 64 bits, so days past the 64th are left out, and a negative count reads as an
    // empty range.
    dayCount = std::clamp(dayCount, 0, 64);
    const Series s = makeSeries(row, sundayFirst);
    const Day f = toDay(first);
    const Day l = f + dayCount - 1;
    quint64 mask = 0;
    const auto mark = [&](Day lo, Day hi) {
        lo = std::max(lo, f);
        hi = std::min(hi, l);
        if (lo > hi)
            return;
        const int len = int(hi - lo + 1);
        // Shifting a 64-bit value by 64 is undefined in C++, hence the separate case for a full
        // range. Three days starting two days into the range give 7 shifted by 2, that is 28.
        const quint64 bits = len >= 64 ? ~quint64(0) : (quint64(1) << len) - 1;
        mask |= bits << (lo - f);
    };
    if (dayCount == 0 || s.code == RepeatCode::Unknown)
        return 0;
    if (s.code == RepeatCode::Once) {
        mark(s.anchor, s.anchor + s.cover);
        return mask;
    }
    if (s.anchor > s.last || s.anchor > l)
        return 0;
    if (!s.weekly()) {
        // Each occurrence is the latest one for the days up to the next occurrence.
        std::optional<Day> o = f > s.anchor ? s.latest(f) : std::optional<Day>(s.anchor);
        while (o && *o <= l) {
            const std::optional<Day> nx = s.next(*o);
            // Marking stops on the day before the next occurrence, which marks its own days. After
            // the last occurrence nothing cuts the cover, so it may run past the series' end date.
            mark(*o, nx ? std::min(*o + s.cover, *nx - 1) : *o + s.cover);
            o = nx;
        }
        return mask;
    }
    const Day step = s.weekStep();
    const Day stop = std::min(l, s.last);
    for (int w = 0; w < 7; ++w) {
        if (!flagged(s.weekDays, w))
            continue;
        // Starts with the occurrence before the range, whose cover may reach into it. If there is
        // none, because the range starts before the chain does, it starts with the chain's first
        // occurrence.
        const std::optional<Day> latest = s.chainLatest(w, f);
        for (Day o = latest ? *latest : s.chainFirst(w); o <= stop; o += step)
            mark(o, o + step <= s.last ? std::min(o + s.cover, o + step - 1) : o + s.cover);
    }
    // As in seriesOnDay, an anchor on a weekday that is not flagged belongs to no chain. That it
    // lies within the series' end and not after the range was checked above.
    if (s.anchorOffPattern())
        mark(s.anchor, s.anchor + s.cover);
    return mask;
}

Moment normalizeRecurrenceStart(const RecurrencePattern &pattern, Moment begin, bool sundayFirst)
{
    RecurrencePattern p = pattern;
    p.perDate.reset();
    const Series s = makeSeries({begin, begin, p}, sundayFirst);
    if (s.code == RepeatCode::Once || s.code == RepeatCode::Unknown)
        return begin;
    const Day b = begin.serialDay();
    // Whole days are added, so the time of day stays: a weekday pattern beginning on a Saturday at
    // 09:00 moves to Monday at 09:00.
    return begin.addDays(firstMatching(s, b) - b);
}

// Checks in a fixed order: first whether the pattern is well formed, then whether an occurrence is
// short enough not to run into the next one. An accepted pattern may still carry a warning, and
// its begin is moved to the first matching date.
RecurrenceCheck validateRecurrence(const RecurrencePattern &pattern, Moment begin, Moment end,
                                   bool sundayFirst)
{
    RecurrenceCheck check;
    check.begin = begin;
    const Day b = begin.serialDay();
    Day lastDay = end.serialDay();
    if (end != begin && end.isMidnight())
        --lastDay;
    // An end before the begin is treated as lying on the begin's day, so touched is at least 1.
    lastDay = std::max(lastDay, b);
    const qint64 touched = lastDay - b + 1;
    const qint64 n = pattern.countVal;

    const auto refuse = [&](RecurrenceMessage message, RecurrenceFocus focus) {
        check.accepted = false;
        check.error = message;
        check.focus = focus;
        check.begin = begin;
        return check;
    };
    RecurrenceFocus intervalFocus = RecurrenceFocus::None;
    switch (pattern.repeat) {
    case RepeatCode::EveryNDays: intervalFocus = RecurrenceFocus::DayInterval; break;
    case RepeatCode::Weekly: intervalFocus = RecurrenceFocus::FirstWeekday; break;
    case RepeatCode::MonthlyOnDay: intervalFocus = RecurrenceFocus::MonthDayInterval; break;
    case RepeatCode::MonthlyOnWeekday: intervalFocus = RecurrenceFocus::MonthWeekdayInterval; break;
    default: break;
    }
    if (!pattern.isWellFormed()) {
        // The field to focus is named when the interval or the weekly days are at fault. Other
        // malformed numbers, such as a month day out of range, get no focus.
        const bool intervalBad = n < 1 || (pattern.repeat == RepeatCode::Weekly && pattern.weekDays == 0);
        return refuse(RecurrenceMessage::PatternInvalid, intervalBad ? intervalFocus : RecurrenceFocus::None);
    }
    switch (pattern.repeat) {
    case RepeatCode::Once:
        check.accepted = true;
        return check;
    case RepeatCode::EveryNDays:
        // An occurrence may fill its interval completely: every 3 days allows three touched days
        // and refuses four.
        if (touched > n)
            return refuse(RecurrenceMessage::DurationTooLong, intervalFocus);
        break;
    case RepeatCode::EveryWeekday:
        if (lastDay != b)
            return refuse(RecurrenceMessage::DurationTooLong, RecurrenceFocus::EndDate);
        break;
    case RepeatCode::Weekly:
        if (touched > smallestGap(pattern.weekDays, n, sundayFirst))
            return refuse(RecurrenceMessage::DurationTooLong, intervalFocus);
        break;
    case RepeatCode::MonthlyOnDay:
    case RepeatCode::MonthlyOnWeekday:
        // Two neighbouring monthly dates are at least 28 days apart, so 28 * n days fit for any
        // month the series reaches.
        if (touched > 28 * n)
            return refuse(RecurrenceMessage::DurationTooLong, intervalFocus);
        break;
    case RepeatCode::YearlyOnDay:
    case RepeatCode::YearlyOnWeekday:
        if (lastDay - b > 335)
            return refuse(RecurrenceMessage::DurationTooLong, RecurrenceFocus::None);
        break;
    case RepeatCode::Unknown:
        // isWellFormed has already refused Unknown; the case completes the switch.
        return refuse(RecurrenceMessage::PatternInvalid, RecurrenceFocus::None);
    }
    check.accepted = true;
    // A notice, not a refusal: days 29 to 31 are missing from some months, where the last day is
    // used.
    if (pattern.repeat == RepeatCode::MonthlyOnDay && pattern.dayM > 28) {
        check.warning = RecurrenceMessage::ShortMonths;
        check.warningDay = pattern.dayM;
    }
    if (pattern.repeat != RepeatCode::EveryNDays)
        check.begin = normalizeRecurrenceStart(pattern, begin, sundayFirst);
    return check;
}

std::optional<QDate> nthOccurrenceDate(const RecurrencePattern &pattern, QDate begin, int n, bool sundayFirst)
{
    if (!begin.isValid() || toDay(begin) > LastDay || toDay(begin) < -LastDay)
        return std::nullopt;
    const DialogSeries d = dialogSeries(pattern, begin, sundayFirst);
    const Series &s = d.s;
    // The first occurrence is number 1; an n below that is read as 1.
    const qint64 steps = std::max(1, n) - 1;
    const Day f = d.first;
    // Each step count is checked against the last day before it is multiplied: an interval and
    // a count near the int range would overflow the day numbers.
    const auto within = [](Day day) { return day <= LastDay ? std::optional<QDate>(toDate(day)) : std::nullopt; };
    // Dividing the room by the stride, rather than multiplying count by stride, keeps the test
    // itself from overflowing.
    const auto stepsFit = [](qint64 count, qint64 stride, qint64 room) { return room >= 0 && count <= room / stride; };
    if (d.anchorOnly || f > LastDay)
        return within(f);
    switch (s.code) {
    case RepeatCode::EveryNDays:
        if (!stepsFit(steps, s.n, LastDay - f))
            return std::nullopt;
        return within(f + steps * s.n);
    case RepeatCode::EveryWeekday: {
        // f is a Monday to Friday here, because firstMatching moved it off the weekend. For f a
        // Thursday and n = 4, t is 3 + 3 = 6: one full week and one day from that week's Monday,
        // which is the next Tuesday.
        const qint64 t = (sundayIndex(f) + 6) % 7 + steps; // weekdays from the Monday of f's week
        return within(f - (sundayIndex(f) + 6) % 7 + 7 * (t / 5) + t % 5);
    }
    case RepeatCode::Weekly: {
        const Places p = flaggedPlaces(s.weekDays, sundayFirst);
        const int placeF = placeOf(sundayIndex(f), sundayFirst);
        int before = 0; // flagged days of f's week that lie before f
        while (before < p.count && p.place[size_t(before)] < placeF)
            ++before;
        // Numbers the flagged days from the start of f's week; the quotient by p.count picks the
        // active week and the remainder the day in it. With Monday and Friday flagged and f a
        // Friday, the third occurrence has index 1 + 2 = 3: one active week on, second place,
        // again a Friday.
        const qint64 index = before + steps;
        const Day weekStart = weekStartOf(f, sundayFirst);
        if (!stepsFit(index / p.count, s.weekStep(), LastDay - weekStart))
            return std::nullopt;
        return within(weekStart + s.weekStep() * (index / p.count) + p.place[size_t(index % p.count)]);
    }
    case RepeatCode::MonthlyOnDay:
    case RepeatCode::MonthlyOnWeekday:
        if (!stepsFit(steps, s.n, monthIndexOf(LastDay) - monthIndexOf(f)))
            return std::nullopt;
        // Each date is placed from its month index, not from the date before it, so day 31 does
        // not stay shortened after February: 31 January, 29 February, 31 March.
        return within(s.inMonth(monthIndexOf(f) + steps * s.n));
    case RepeatCode::YearlyOnDay:
    case RepeatCode::YearlyOnWeekday:
        if (yearOf(f) + steps > yearOf(LastDay))
            return std::nullopt;
        return within(s.inYear(yearOf(f) + steps));
    default:
        return within(f);
    }
}

// The counterpart of nthOccurrenceDate: how many occurrences fall on the days up to and including
// until. A date before the first occurrence is moved to it in the caller's variable, and the count
// is then 1.
int countOccurrencesUntil(const RecurrencePattern &pattern, QDate begin, QDate &until,
                          bool sundayFirst)
{
    const DialogSeries d = dialogSeries(pattern, begin, sundayFirst);
    const Series &s = d.s;
    const Day f = d.first;
    const Day u = toDay(until);
    if (u < f) {
        until = toDate(f);
        return 1;
    }
    qint64 count = 1;
    switch (d.anchorOnly ? RepeatCode::Once : s.code) {
    case RepeatCode::EveryNDays:
        // Both ends count: with n = 3 and seven days between them, the occurrences at 0, 3 and 6
        // give 7 / 3 + 1 = 3.
        count = (u - f) / s.n + 1;
        break;
    case RepeatCode::EveryWeekday: {
        const int fromMonday = (sundayIndex(f) + 6) % 7;
        const qint64 rel = u - (f - fromMonday);
        // Counts from the Monday of f's week, taking at most five days of the last week, and
        // subtracts the days before f. From a Wednesday to the next Tuesday rel is 8: 5 + 2 - 2 =
        // 5.
        count = 5 * (rel / 7) + std::min<qint64>(rel % 7 + 1, 5) - fromMonday;
        break;
    }
    case RepeatCode::Weekly: {
        const Places p = flaggedPlaces(s.weekDays, sundayFirst);
        const int placeF = placeOf(sundayIndex(f), sundayFirst);
        const qint64 rel = u - weekStartOf(f, sundayFirst);
        const qint64 block = rel / s.weekStep();
        const qint64 offset = rel % s.weekStep();
        const auto flaggedUpTo = [&](qint64 from, qint64 to) {
            int c = 0;
            for (int i = 0; i < p.count; ++i)
                c += p.place[size_t(i)] >= from && p.place[size_t(i)] <= to;
            return c;
        };
        // Adds up f's week from f on, the full active weeks between and the last one up to until.
        // With Monday and Friday flagged weekly, f a Friday and until the Monday ten days later,
        // that is 1 + 2 + 1 = 4. For n above 1 an offset beyond 6 lies in an idle week and counts
        // all flagged days of its block.
        count = block == 0 ? flaggedUpTo(placeF, offset)
                           : flaggedUpTo(placeF, 6) + (block - 1) * p.count + flaggedUpTo(0, offset);
        break;
    }
    case RepeatCode::MonthlyOnDay:
    case RepeatCode::MonthlyOnWeekday: {
        const qint64 mf = monthIndexOf(f);
        const qint64 k = (monthIndexOf(u) - mf) / s.n;
        // The date in the last active month counts only if until has reached it: for day 31 from
        // 31 January to 15 March, k is 2, but 31 March is still ahead, so the count is 2.
        count = k + (s.inMonth(mf + k * s.n) <= u ? 1 : 0);
        break;
    }
    case RepeatCode::YearlyOnDay:
    case RepeatCode::YearlyOnWeekday: {
        const qint64 yu = yearOf(u);
        count = yu - yearOf(f) + (s.inYear(yu) <= u ? 1 : 0);
        break;
    }
    default:
        break;
    }
    return int(std::clamp<qint64>(count, 1, std::numeric_limits<int>::max()));
}

// Finds the occurrence that belongs to date, then the pattern dates before and after it. The
// following one is not tested against the series' end; nextReminder does that itself.
std::optional<OccurrenceNeighbours> occurrenceNeighbours(const RecurrenceRow &row, QDate date,
                                                         bool sundayFirst)
{
    const Series s = makeSeries(row, sundayFirst);
    if (s.code == RepeatCode::Once || s.code == RepeatCode::Unknown)
        return std::nullopt;
    const Day d = toDay(date);
    Day o = 0, prev = 0, next = 0;
    switch (s.code) {
    case RepeatCode::EveryNDays:
        // With anchor 100, n = 7 and date 117 this gives 114, with 107 and 121 on either side.
        o = s.anchor + (d - s.anchor) / s.n * s.n;
        prev = o - s.n;
        next = o + s.n;
        break;
    case RepeatCode::EveryWeekday: {
        // The date is taken as the occurrence without a test, so it should be a day the series
        // occurs on; just its neighbours skip the weekend.
        o = d;
        prev = d - 1;
        while (sundayIndex(prev) == 0 || sundayIndex(prev) == 6)
            --prev;
        next = d + 1;
        while (sundayIndex(next) == 0 || sundayIndex(next) == 6)
            ++next;
        break;
    }
    case RepeatCode::Weekly: {
        std::optional<Day> found;
        for (int w = 0; w < 7 && !found; ++w) {
            if (!flagged(s.weekDays, w))
                continue;
            const Day base = s.chainBase(w);
            const Day c = base + s.weekStep() * ((d - base) / s.weekStep());
            if (c >= s.anchor && c <= s.last && c <= d && d <= c + s.cover)
                found = c;
        }
        // A day no occurrence covers: the latest occurrence before it, else the anchor.
        o = found ? *found : latestOccurrence(s, d).value_or(s.anchor);
        // Walks back day by day to the flagged weekday before o. Each step that leaves the first
        // day of a week crosses into an earlier active week, and for that n - 1 idle weeks are
        // added. With Monday and Thursday flagged, n = 2 and weeks starting on Monday, a Monday
        // finds Thursday after 4 steps and one crossing: 4 + 7 = 11 days back.
        const int at = sundayIndex(o);
        int k = 1, blocks = 0;
        for (; k <= 7; ++k) {
            const int from = int(floorMod(at - k + 1, 7));
            if (placeOf(from, sundayFirst) == 0)
                ++blocks;
            if (flagged(s.weekDays, int(floorMod(at - k, 7))))
                break;
        }
        prev = o - k - 7 * (s.n - 1) * blocks;
        // The same walk forwards, where leaving the last day of a week is the crossing. In that
        // example a Thursday reaches the next Monday after 4 + 7 = 11 days.
        k = 1, blocks = 0;
        for (; k <= 7; ++k) {
            const int from = int(floorMod(at + k - 1, 7));
            if (placeOf(from, sundayFirst) == 6)
                ++blocks;
            if (flagged(s.weekDays, int(floorMod(at + k, 7))))
                break;
        }
        next = o + k + 7 * (s.n - 1) * blocks;
        break;
    }
    case RepeatCode::MonthlyOnDay:
    case RepeatCode::MonthlyOnWeekday: {
        qint64 idx = s.monthA + (monthIndexOf(d) - s.monthA) / s.n * s.n;
        o = s.inMonth(idx);
        // idx is stepped back in place, because prev and next below are counted from the month
        // finally chosen.
        if (o > d)
            o = s.inMonth(idx -= s.n);
        prev = s.inMonth(idx - s.n);
        next = s.inMonth(idx + s.n);
        break;
    }
    case RepeatCode::YearlyOnDay:
    case RepeatCode::YearlyOnWeekday: {
        qint64 y = yearOf(d);
        o = s.inYear(y);
        if (o > d)
            o = s.inYear(--y);
        prev = s.inYear(y - 1);
        next = s.inYear(y + 1);
        break;
    }
    default:
        return std::nullopt;
    }
    // The anchor is an occurrence even on a day the pattern never yields (an imported row): it is
    // the latest occurrence up to the pattern's first date after it, and the one before that date.
    if (d >= s.anchor && o < s.anchor) {
        o = s.anchor;
        // The next date is looked up afresh, since the one worked out above was counted from a
        // date before the anchor.
        next = s.patternEarliest(s.anchor + 1);
    } else if (o > s.anchor) {
        prev = std::max(prev, s.anchor);
    }
    const Occurrence at = s.occurrenceOn(o);
    const Occurrence after = s.occurrenceOn(next);
    return OccurrenceNeighbours{at.begin, at.end, s.occurrenceOn(prev).begin, after.begin, after.end};
}

// Takes the amount off the begin and refuses a reminder that would reach the day of the previous
// occurrence or earlier. The limits match those validateRecurrence sets for an occurrence's
// length. Single appointments have no such limit, and an unknown unit leaves the reminder at the
// begin.
std::optional<Moment> computeReminderTime(Moment begin, int amount, int unit,
                                          const RecurrencePattern &pattern, bool sundayFirst)
{
    // The amount is a signed 16-bit value (the amount field's up-down control): anything wider
    // is saturated to it, so no amount can overflow the moment.
    const qint64 n = std::clamp<qint64>(amount, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    Moment r = begin;
    switch (unit) {
    case ReminderUnit::Minutes: r = begin.addMinutes(-n); break;
    case ReminderUnit::Hours: r = begin.addSecs(-n * 3600); break;
    case ReminderUnit::Days: r = begin.addDays(-n); break;
    case ReminderUnit::Weeks: r = begin.addDays(-7 * n); break;
    default: break;
    }
    // Counts calendar days crossed, not 24-hour spans: a reminder at 23:00 for a begin at 01:00 is
    // one day early, which a daily series refuses.
    const qint64 d = begin.serialDay() - r.serialDay();
    const qint64 interval = pattern.countVal;
    bool refused = false;
    switch (pattern.repeat) {
    case RepeatCode::EveryNDays: refused = d + 1 > interval; break;
    case RepeatCode::EveryWeekday: refused = d != 0; break;
    case RepeatCode::Weekly: refused = d + 1 > smallestGap(pattern.weekDays, interval, sundayFirst); break;
    case RepeatCode::MonthlyOnDay:
    case RepeatCode::MonthlyOnWeekday: refused = d + 1 > 28 * interval; break;
    case RepeatCode::YearlyOnDay:
    case RepeatCode::YearlyOnWeekday: refused = d > 335; break;
    default: break;
    }
    if (refused)
        return std::nullopt;
    return r;
}

QDate dueOccurrence(const RecurrenceRow &row, Moment remind, Moment now, bool sundayFirst)
{
    const Series s = makeSeries(row, sundayFirst);
    const qint64 lead = row.begin.msecs() - remind.msecs();
    // The latest day o with o + time - lead <= now.
    const Day latestDue = floorDiv(now.msecs() - s.beginMs + lead, Moment::MsPerDay);
    // The anchor stands in when nothing is due yet or the code is unknown, so the result is a date
    // in every case.
    return toDate(latestOccurrence(s, latestDue).value_or(s.anchor));
}

// A reminder that is not past is returned as it is. Otherwise the occurrence now due is found, and
// the reminder moves to the one after it with the same lead. None means that the row does not
// repeat or its series has run out.
std::optional<Moment> nextReminder(const RecurrenceRow &row, Moment remind, Moment now, bool sundayFirst)
{
    if (remind >= now)
        return remind;
    const std::optional<OccurrenceNeighbours> around =
        occurrenceNeighbours(row, dueOccurrence(row, remind, now, sundayFirst), sundayFirst);
    if (!around || around->nextBegin <= around->occurrenceBegin)
        return std::nullopt;
    const std::optional<Moment> &last = row.pattern.perDate;
    // An occurrence that begins on the end date itself still belongs to the series.
    if (row.pattern.perType != SeriesEnd::Never && last && around->nextBegin.serialDay() > last->serialDay())
        return std::nullopt;
    // The difference is the row's lead, negative for a reminder before the begin, so the new
    // reminder stands to the next begin as the old one stood to the first.
    return around->nextBegin.addMSecs(remind.msecs() - row.begin.msecs());
}

std::optional<Moment> importedReminder(const RecurrenceRow &row, Moment remind, Moment now, bool sundayFirst)
{
    if (!(remind < now))
        return remind;
    // A single appointment whose reminder is past gets none. A malformed repeating pattern passes
    // this test but ends the same way, since occurrenceNeighbours reads it as Once.
    if (row.pattern.repeat == RepeatCode::Once || row.pattern.repeat == RepeatCode::Unknown)
        return std::nullopt;
    return nextReminder(row, remind, now, sundayFirst);
}

} // namespace RecurrenceRules
