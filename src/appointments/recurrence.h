#pragma once

// The recurrence engine: the one place that says on which days a `Tasks` row occurs.
//
// A recurring appointment is stored as one row whose `B_Date` and `End_Date` are its first
// remaining occurrence (the anchor). Every occurrence repeats the anchor's time of day and
// length. Nothing here touches the database, a widget or a global: each function is a pure
// function of its arguments, and the week start (`SundayFirst`) is always passed in.
//
// Terms used throughout:
// - the anchor day A is the date of the row's begin;
// - an occurrence on day o begins at o + (time of the begin) and ends at
//   o + (days from the begin's date to the end's date) + (time of the end);
// - coverage: an occurrence covers every day from o to its last covered day, which is the date of
//   its end, or the day before when the end differs from the begin and lies at exactly 00:00:00
//   (a 22:00-00:00 appointment belongs to its first day only). An occurrence always covers o;
// - the occurrences of a series are its anchor and every date of the pattern after it, up to and
//   including the date of `Per_Date` when it is set (the count end, `Per_Type` "1", is kept in
//   step with `Per_Date` by the recurrence dialog and not read here);
// - a day shows the latest occurrence beginning on or before it, when that occurrence covers it.
//   A weekly series has one such latest occurrence per flagged weekday, and the first (from
//   Sunday) that covers the day is shown;
// - a malformed pattern (interval below 1, a weekly pattern with no flagged day or a short
//   `Week_Days`, `W_NUM`, `DOW`, `Month_Y` or `Day_M` out of range) occurs at its anchor only,
//   like a one-time appointment. An unknown `Repeat` code never occurs.
//
// All computation is in closed form per code: no walk over the occurrences of a series.

#include "data/moment.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

// `Repeat` of a `Tasks` row.
enum class RepeatCode : quint8 {
    Once,             // "0"
    EveryNDays,       // "11": every `Count_Val` days
    EveryWeekday,     // "12": Monday to Friday
    Weekly,           // "2": every `Count_Val` weeks on the days flagged in `Week_Days`
    MonthlyOnDay,     // "31": day `Day_M` of every `Count_Val` months
    MonthlyOnWeekday, // "32": the `W_NUM`-th weekday `DOW` of every `Count_Val` months
    YearlyOnDay,      // "41": day `Day_M` of month `Month_Y` every year
    YearlyOnWeekday,  // "42": the `W_NUM`-th weekday `DOW` of month `Month_Y` every year
    Unknown,          // any other stored text: never occurs
};

RepeatCode repeatCodeFromText(QStringView text);
QString repeatCodeText(RepeatCode code); // empty for Unknown

// `Per_Type` of a `Tasks` row.
enum class SeriesEnd : quint8 {
    Never,      // "0"
    AfterCount, // "1": after `Repeat_Count` occurrences
    OnDate,     // "2": on `Per_Date`
};

SeriesEnd seriesEndFromText(QStringView text); // anything but "1" and "2" reads as Never
QString seriesEndText(SeriesEnd end);

// The recurrence columns of a `Tasks` row as one value.
struct RecurrencePattern
{
    RepeatCode repeat = RepeatCode::Once;
    int countVal = 0;     // `Count_Val`: interval of "11" (days), "2" (weeks), "31" and "32" (months)
    quint8 weekDays = 0;  // `Week_Days` as bits: bit 0 Sunday ... bit 6 Saturday
    int dayM = 0;         // `Day_M`: 1..31; beyond a month's length means its last day
    int monthY = 0;       // `Month_Y`: 1..12
    int wNum = 0;         // `W_NUM`: 1..4, or 5 for the fifth such weekday (else the fourth)
    int dow = 0;          // `DOW`: 1 Sunday .. 7 Saturday
    SeriesEnd perType = SeriesEnd::Never;
    int repeatCount = 0;  // `Repeat_Count`
    std::optional<Moment> perDate; // `Per_Date`: last day on which an occurrence may begin

    // `Week_Days` text: seven "0"/"1" characters, position 1 Sunday. A text shorter than seven
    // characters reads as no flagged day (a malformed weekly pattern).
    static quint8 weekDaysFromText(QStringView text);
    static QString weekDaysText(quint8 weekDays);
    static constexpr quint8 weekDayBit(int dow) { return quint8(1u << (dow - 1)); } // dow 1..7

    // False for the malformed patterns described at the top of this file.
    bool isWellFormed() const;

    friend bool operator==(const RecurrencePattern &, const RecurrencePattern &) = default;
};

// A stored whole number as the recurrence rules take it: NULL (or damaged) as 0, beyond the
// range of int as its nearest end (either end is far outside every pattern value's range).
int patternNumber(const std::optional<qint64> &value);

// The recurrence columns of a stored `Tasks` row (or of one about to be written), NULL as none,
// as each reader finds them; pattern() is the one reading of them into the rules' value: codes
// as written, numbers by patternNumber.
struct StoredRecurrence
{
    QString repeat;   // `Repeat`
    QString weekDays; // `Week_Days`
    QString perType;  // `Per_Type`
    std::optional<qint64> countVal, dayM, monthY, wNum, dow, repeatCount;
    std::optional<Moment> perDate;

    RecurrencePattern pattern() const;
};

// What the rules need of a row: its first remaining occurrence and its pattern.
struct RecurrenceRow
{
    Moment begin; // `B_Date`
    Moment end;   // `End_Date`
    RecurrencePattern pattern;
};

struct Occurrence
{
    Moment begin;
    Moment end;
    friend bool operator==(const Occurrence &, const Occurrence &) = default;
};

// The located occurrence of a series at a day and the occurrences either side of it.
struct OccurrenceNeighbours
{
    Moment occurrenceBegin;
    Moment occurrenceEnd;
    Moment previousBegin;
    Moment nextBegin;
    Moment nextEnd;
};

// Controls of the recurrence dialog that a refused pattern puts the focus on.
enum class RecurrenceFocus : quint8 {
    None,
    DayInterval,          // the interval of days ("11")
    EndDate,              // the end date ("12")
    FirstWeekday,         // the first weekday box ("2")
    MonthDayInterval,     // the interval of months of "31"
    MonthWeekdayInterval, // the interval of months of "32"
};

// Messages of the recurrence rules, returned as data: this library shows nothing. The caller
// switches on the value and shows uiText("Recurrence error message 1", "Recurrence pattern is not
// valid.") and so on with the literals below (recurrenceMessageKey / recurrenceMessageEnglish
// return the same texts for logs and tests); ShortMonths is filled with
// fillPlaceholders(text, {{"<%d>", QString::number(check.warningDay)}}).
enum class RecurrenceMessage : quint8 {
    None,
    PatternInvalid,     // "Recurrence error message 1": "Recurrence pattern is not valid."
    ShortMonths,        // "Recurrence error message 2": "Some months have fewer than <%d> days. ..."
                        //   (a warning; "<%d>" is replaced by `Day_M`)
    DurationTooLong,    // "Recurrence error message 3": "The duration of the task must be shorter ..."
    ReminderTooEarly,   // "Appointments error message #2": "The reminder for an occurrence ..."
};

const char *recurrenceMessageKey(RecurrenceMessage message);
const char *recurrenceMessageEnglish(RecurrenceMessage message);

struct RecurrenceCheck
{
    bool accepted = false;
    Moment begin;                   // when accepted: the begin moved to the first matching date
    RecurrenceMessage error = RecurrenceMessage::None;   // when refused
    RecurrenceFocus focus = RecurrenceFocus::None;       // when refused
    RecurrenceMessage warning = RecurrenceMessage::None; // ShortMonths after an accepted "31"
    int warningDay = 0;                                  // the `Day_M` for "<%d>"
};

// Reminder lead units (`Remind_Before_Val`).
enum ReminderUnit : int { Minutes = 0, Hours = 1, Days = 2, Weeks = 3 };

namespace RecurrenceRules {

// Whether an occurrence of the row covers the day, and that occurrence's begin and end.
std::optional<Occurrence> occursOnDay(const RecurrenceRow &row, QDate day, bool sundayFirst);

// What the prepared rules read of a day, worked out once for the day rather than per series.
struct DayParts
{
    explicit DayParts(QDate day); // a valid date
    qint64 serial = 0;     // Moment::serialDay
    qint64 monthIndex = 0; // year * 12 + month - 1
    int sundayIndex = 0;   // 0 Sunday .. 6 Saturday
    int dayOfMonth = 0;
    int daysInMonth = 0;
    int month = 0;
};

// The rules of one row worked out once, for a reader that asks occursOnDay of it day after day.
struct PreparedSeries;
class PreparedRow
{
public:
    PreparedRow() = default;
    PreparedRow(const RecurrenceRow &row, bool sundayFirst);
    bool isNull() const { return m_kind == Kind::Null; }
    // occursOnDay(row, day, sundayFirst) of the row it was made of; none on an invalid date.
    std::optional<Occurrence> occursOnDay(QDate day) const;
    std::optional<Occurrence> occursOnDay(const DayParts &day) const
    {
        if (m_kind != Kind::SingleDay)
            return generalOccursOnDay(day.serial);
        // An occurrence covers its own day only; the anchor is one whether it fits the pattern or not.
        const qint64 d = day.serial;
        if (d < m_anchor || d > m_last || (d != m_anchor && !fitsPattern(day)))
            return std::nullopt;
        const qint64 dayStart = d * Moment::MsPerDay;
        return Occurrence{Moment::fromMSecs(dayStart + m_beginMs), Moment::fromMSecs(dayStart + m_endMs)};
    }

private:
    // Most series repeat a well-formed pattern with occurrences inside one day: whether one falls
    // on a day is then a few comparisons with the day's parts, and the general rules decide the rest.
    enum class Kind : quint8 { Null, SingleDay, General };
    bool fitsPattern(const DayParts &day) const;
    std::optional<Occurrence> generalOccursOnDay(qint64 serial) const;
    // Serial days of the calendar's years, times within a day and a pattern's interval fit 32
    // bits: a day's series then take one line of memory each.
    qint32 m_anchor = 0;
    qint32 m_last = 0;     // no end: the largest, beyond every day of the calendar
    qint32 m_base = 0;     // the anchor's week start (weekly) or month index (monthly)
    qint32 m_beginMs = 0;  // of an occurrence, from its day's start
    qint32 m_endMs = 0;
    qint32 m_n = 1;
    Kind m_kind = Kind::Null;
    RepeatCode m_code = RepeatCode::Unknown;
    bool m_sundayFirst = false;
    quint8 m_weekDays = 0;
    quint8 m_dayM = 0;
    quint8 m_monthY = 0;
    quint8 m_wNum = 0;
    quint8 m_dow = 0;
    std::shared_ptr<const PreparedSeries> m_series; // General only
};

// The days covered by occurrences of the row among dayCount (1..64) days from first: bit i is
// first + i. Exactly the days for which occursOnDay answers yes; cost grows with the occurrences
// that begin inside the range only. For the busy-day marks of the month calendar.
quint64 coveredDays(const RecurrenceRow &row, QDate first, int dayCount, bool sundayFirst);

// The first date at or after the begin's date that matches the pattern, at the begin's time of
// day; the begin itself when it matches or the pattern is malformed. End fields are not read.
Moment normalizeRecurrenceStart(const RecurrencePattern &pattern, Moment begin, bool sundayFirst);

// Checks the appointment's duration against the pattern. Pass the appointment's begin and end as
// they are (end not before begin): the duration is the days touched under the coverage rule.
// When accepted, check.begin is normalizeRecurrenceStart's result (the begin itself for "11").
RecurrenceCheck validateRecurrence(const RecurrencePattern &pattern, Moment begin, Moment end,
                                   bool sundayFirst);

// The n-th (1-based) occurrence of a series whose first occurrence is the first date at or after
// the begin's date matching the pattern. A weekly pattern with no flagged day uses the begin's
// weekday. End fields are not read. No date for an invalid begin or when the occurrence lies
// after 9999-12-31 (a huge interval or count): the caller refuses rather than store it.
std::optional<QDate> nthOccurrenceDate(const RecurrencePattern &pattern, QDate begin, int n, bool sundayFirst);

// Counts the occurrences (as for nthOccurrenceDate) from the first one up to and including until.
// When until lies before the first occurrence, until becomes the first occurrence and the count
// is 1: the result is at least 1 and until never ends before the first occurrence.
int countOccurrencesUntil(const RecurrencePattern &pattern, QDate begin, QDate &until,
                          bool sundayFirst);

// The occurrence of a series at date (for "11", "31", "32", "41", "42" the latest that begins on
// or before it; for "12" the one on date itself; for "2" the one that covers it), the begin of
// the occurrence before it and the occurrence after it. Whether the next occurrence is still
// within `Per_Date` is the caller's to check. The anchor counts as an occurrence as occursOnDay
// counts it, on the pattern or not, so a later occurrence's previous one is never before the
// anchor. No value for "0", unknown codes and malformed patterns (they have no neighbours).
std::optional<OccurrenceNeighbours> occurrenceNeighbours(const RecurrenceRow &row, QDate date,
                                                         bool sundayFirst);

// The reminder moment for a lead of amount units before the begin, or no value when the lead
// would reach back to the previous occurrence (message ReminderTooEarly). Weekly patterns use
// the smallest gap between flagged days in the user's week order. The amount is saturated to a
// signed 16-bit value, the range of the amount field.
std::optional<Moment> computeReminderTime(Moment begin, int amount, int unit,
                                          const RecurrencePattern &pattern, bool sundayFirst);

// The day of the occurrence whose reminder is due at now: the latest occurrence day o of the
// series (anchor <= o, o <= `Per_Date`) with o + (time of the begin) - lead <= now, the lead
// being begin - remind. The anchor when no later occurrence qualifies.
QDate dueOccurrence(const RecurrenceRow &row, Moment remind, Moment now, bool sundayFirst);

// The reminder moment of the first occurrence whose reminder is not before now (remind being the
// anchor's, at the same lead); remind itself when it is not past. None when the series ends
// (`Per_Date`) before such an occurrence or the pattern has none.
std::optional<Moment> nextReminder(const RecurrenceRow &row, Moment remind, Moment now, bool sundayFirst);

// The reminder an appointment brought in from outside arrives with, its reminder `remind` being
// armed: `remind` when not past; for a series still going on, the reminder of its next occurrence
// after `now` (at the same lead); none when it arrives given (a past one-time appointment, a
// series ended). An imported weekly meeting keeps reminding; an old one does not fire the moment
// it lands.
std::optional<Moment> importedReminder(const RecurrenceRow &row, Moment remind, Moment now, bool sundayFirst);

} // namespace RecurrenceRules
