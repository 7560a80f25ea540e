#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// What a date or time field is reading a typed text for.
struct TypedReadingField
{
    QLocale locale;
    // The field's display format: it gives the order of the sections and which there are.
    QString format;
    // The value the field holds: its year stands in for a year not typed, its half of the day for
    // an hour of a 12-hour clock typed without AM or PM.
    QDateTime shown;
    // Today's year, for a two-digit year.
    int currentYear = 0;
    // The field's range; a value beyond it is refused.
    QDateTime minimum;
    QDateTime maximum;
};

// Why a typed text names no value the field can take.
enum class TypedRefusal {
    None,
    DateShape,   // not a date in the field's order ("like" holds an example)
    TimeShape,   // not a time ("like" holds an example)
    YearDigits,  // a year of one or three digits
    MonthRange,  // a month past 12 or 0
    DayZero,     // day 0
    DaysInMonth, // a day the month does not have ("month", "year" and "days" say which)
    HourRange,   // an hour past 23
    HourRange12, // an hour past 12 with AM or PM, or 0
    MinuteRange, // minutes past 59
    SecondRange, // seconds past 59
    OutOfRange,  // beyond the field's range ("from" and "to" shown as the field shows them)
};

// A typed text read whole: the date and time it names (the parts the field shows), or why it names
// none.
struct TypedReading
{
    std::optional<QDate> date;
    std::optional<QTime> time;
    TypedRefusal refusal = TypedRefusal::None;
    int month = 0;
    int year = 0;
    int days = 0;
    QString like;
    QString from;
    QString to;

    bool ok() const { return refusal == TypedRefusal::None; }
    // The field's value with the parts read put in.
    QDateTime applied(QDateTime value) const
    {
        if (date)
            value.setDate(*date);
        if (time)
            value.setTime(*time);
        return value;
    }
};

// Reads the whole text typed into a date or time field, in the order of the field's sections, with
// the short forms people type: one or two digits a section, a date without its year (the year
// shown), a year of two digits (wholeTypedYear), digits without separators, an hour alone (:00),
// "a"/"p" or the locale's AM/PM text, a month's name where the field shows names. A text naming
// no real date or time (31 April, 24:00) is refused with its reason; it is never read as another.
TypedReading readTypedText(const TypedReadingField &field, const QString &text);

// The four-digit year a two-digit year names: the one from 80 years before `currentYear` to 19
// after it ("87" is 1987 and "27" is 2027 in 2026).
int wholeTypedYear(int twoDigits, int currentYear);
