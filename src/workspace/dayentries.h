#pragma once

// The rows of the day list: one per occurrence covering the listed day.

#include "appointments/dayoccurrences.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

// How the day list shows an occurrence's begin and end (`BeginType`, `EndType`).
enum class DayTimeDisplay { Automatic = 0, Date = 1, Time = 2, DateAndTime = 3 };

DayTimeDisplay dayTimeDisplayFromIndex(int index); // anything unknown reads as Automatic

struct DayViewOptions
{
    DayTimeDisplay begin = DayTimeDisplay::Automatic;
    DayTimeDisplay end = DayTimeDisplay::Automatic;
    bool sundayFirst = true;
};

struct DayEntry
{
    qint64 id = 0;
    QString title;
    Moment begin;
    Moment end;
    QString beginText;
    QString endText;
    QString priority; // as stored: "0" high, "1" normal, "2" low
    qint64 completion = 0;
    bool reminder = false; // `Remind_Check` "Y"
    bool recurring = false;
    bool hasDescription = false;

    friend bool operator==(const DayEntry &, const DayEntry &) = default;
};

// The begin and end texts of occurrences listed on one day, as buildDayEntries makes them. Each
// text is formatted once for a locale and its formats and looked up after.
class DayTimeTexts
{
public:
    DayTimeTexts() = default;
    DayTimeTexts(QDate day, const DayViewOptions &options, const QLocale &locale = QLocale());
    QString begin(Moment begin) const;
    QString end(Moment begin, Moment end) const;

private:
    std::shared_ptr<struct DayTextFormats> m_formats;
    qint64 m_day = 0;
    DayTimeDisplay m_begin = DayTimeDisplay::Automatic;
    DayTimeDisplay m_end = DayTimeDisplay::Automatic;
};

// The occurrences covering day among rows read for it, in the rows' order.
QList<DayEntry> buildDayEntries(const QList<DayRangeRow> &rows, QDate day, const DayViewOptions &options,
                                const QLocale &locale = QLocale());
