#pragma once

// The values of the recurrence dialog and the rules between them, apart from its widgets: the
// pattern shown (kind, variant and fields of each page), the end of the series (never, after a
// count, on a date) and the begin and end of the first occurrence. The dialog shows this state
// and calls these rules; the editor's copy of the pattern changes only through handBack().
//
// Weekday boxes and weekday lists follow the user's week: with `SundayFirst` box k (list item
// k - 1) is weekday k counted from Sunday, otherwise counted from Monday.

#include "appointments/recurrence.h"
#include "data/moment.h"

#include <QDate>

#include <array>

namespace WeekOrder {
// `DOW` (1 Sunday .. 7 Saturday) to the weekday list's index, and back.
int listIndexOfDow(int dow, bool sundayFirst);
int dowOfListIndex(int index, bool sundayFirst);
// `Week_Days` position (1 Sunday .. 7 Saturday) to weekday box (1 .. 7), and back.
int boxOfPosition(int position, bool sundayFirst);
int positionOfBox(int box, bool sundayFirst);
// The weekday list index of a date (its box is the index + 1).
int listIndexOfDate(QDate date, bool sundayFirst);
} // namespace WeekOrder

enum class RecurrenceKind : quint8 { Daily, Weekly, Monthly, Annually };
enum class RecurrenceEnd : quint8 { Never, AfterCount, OnDate };

class RecurrenceDraft
{
public:
    static constexpr int MaxInterval = 100; // days, weeks and months fields
    static constexpr int MaxCount = 999;    // "Ends after:"
    static constexpr int InitialCount = 10;

    // The week of the month a day falls in, as the week list's index: the 29th to the 31st are
    // "Last" (4).
    static int weekIndexOfDay(QDate date) { return (date.day() - 1) / 7; }
    // The largest day of the yearly "Every" row for a month index (0 January): February allows 29.
    static int dayBoundOfMonth(int monthIndex);

    struct Daily
    {
        bool everyWeekday = false;
        int days = 1;
    };
    struct Weekly
    {
        int weeks = 1;
        std::array<bool, 7> boxes{}; // in the user's week order
    };
    struct Monthly
    {
        bool onWeekday = false; // "The" row rather than "Day"
        int day = 1;
        int dayMonths = 1;
        int week = 0;     // list index: "1st" .. "Last"
        int weekday = 0;  // list index in the user's week
        int weekdayMonths = 1;
    };
    struct Yearly
    {
        bool onWeekday = false; // "The" row rather than "Every"
        int month = 0;          // list index, January 0
        int day = 1;
        int week = 0;
        int weekday = 0;
        int weekdayMonth = 0;
    };

    // The opening: the initial settings (daily every day, does not end, count 10), then the
    // editor's pattern, then the end of the series, counted on the pattern just set. Stored
    // values outside their lists or bounds leave the kind's default or take the nearer bound.
    static RecurrenceDraft open(const RecurrencePattern &state, Moment begin, Moment end, bool sundayFirst);

    bool sundayFirst() const { return m_sundayFirst; }
    Moment begin() const { return m_begin; }
    Moment end() const { return m_end; }

    // The page fields, written by the dialog as the user edits them (within their bounds).
    RecurrenceKind kind = RecurrenceKind::Daily;
    Daily daily;
    Weekly weekly;
    Monthly monthly;
    Yearly yearly;
    RecurrenceEnd endChoice = RecurrenceEnd::Never;
    int count = InitialCount;
    QDate endDate; // the "Ends on" date

    // The pattern the fields show, without end fields: what the counting and Save use.
    RecurrencePattern pattern() const;

    // A kind picked: its page takes the defaults from the begin; then the end is synchronised.
    void chooseKind(RecurrenceKind kind);
    // A variant picked on the daily, monthly or yearly page; then the end is synchronised.
    void chooseDailyEveryWeekday(bool everyWeekday);
    void chooseMonthlyOnWeekday(bool onWeekday);
    void chooseYearlyOnWeekday(bool onWeekday);
    // The month of the yearly "Every" row: the day's upper bound follows it.
    void setYearlyMonth(int monthIndex);
    int yearlyDayBound() const { return dayBoundOfMonth(yearly.month); }
    // An end of series picked: "Does not end" resets the count to 10, each keeps the other value
    // in step.
    void chooseEnd(RecurrenceEnd choice);

    // Count and date in step: the date follows the count, or under "Ends on" the count the date.
    void syncRecurrenceEnd();
    // The count field was left: the date follows it.
    void countLeft();
    // The "Ends on" field was left. False when its day lies before the begin's: it then shows the
    // begin's day and the count waits.
    bool endDateLeft();

    // The begin moved (date or time): the end keeps its distance, an "Ends on" before the new
    // begin's day moves up to it. Nothing is counted again.
    void setBegin(Moment begin);
    void setEnd(Moment end);

    struct SaveResult
    {
        enum Status { Accepted, EndBeforeBegin, EndsOnBeforeBegin, Refused } status = Accepted;
        RecurrenceMessage error = RecurrenceMessage::None; // Refused
        RecurrenceFocus focus = RecurrenceFocus::None;     // Refused
        RecurrenceMessage warning = RecurrenceMessage::None; // Accepted: shown, Save goes on
        int warningDay = 0;
    };
    // Save's checks; on acceptance the begin (and with it the end) has moved to the first date of
    // the pattern and the count and date are in step.
    SaveResult save();

    // The editor's pattern after Save: the members of the shown kind and the end of the series
    // are written, the others keep their values.
    RecurrencePattern handBack(RecurrencePattern state) const;

private:
    explicit RecurrenceDraft(bool sundayFirst) : m_sundayFirst(sundayFirst) {}
    void setKindDefaults(RecurrenceKind kind);
    void applyEnd(RecurrenceEnd choice);
    QDate nth(int n) const;
    int countUntil(QDate &until) const;

    bool m_sundayFirst;
    Moment m_begin;
    Moment m_end;
};
