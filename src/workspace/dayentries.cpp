#include "workspace/dayentries.h"

#include <QHash>

DayTimeDisplay dayTimeDisplayFromIndex(int index)
{
    return index >= 0 && index <= 3 ? DayTimeDisplay(index) : DayTimeDisplay::Automatic;
}

namespace {

// A day shows many rows at few distinct times and dates, and formatting through the locale costs
// far more than a lookup: each text is made once per list.
struct Formats
{
    QLocale locale;
    QString date;
    QString time;
    mutable QHash<qint64, QString> dates;
    mutable QHash<qint64, QString> times;

    QString dateText(QDate d) const
    {
        auto it = dates.constFind(d.toJulianDay());
        if (it == dates.cend())
            it = dates.insert(d.toJulianDay(), locale.toString(d, date));
        return *it;
    }
    QString timeText(Moment m) const
    {
        auto it = times.constFind(m.msOfDay());
        if (it == times.cend())
            it = times.insert(m.msOfDay(), locale.toString(m.time(), time));
        return *it;
    }
};

QString beginText(const Formats &f, Moment begin, QDate day, DayTimeDisplay display)
{
    switch (display) {
    case DayTimeDisplay::Automatic:
        return begin.date() != day ? f.dateText(begin.date()) : f.timeText(begin);
    case DayTimeDisplay::Date:
        return f.dateText(begin.date());
    case DayTimeDisplay::Time:
        return f.timeText(begin);
    case DayTimeDisplay::DateAndTime:
        break;
    }
    return f.dateText(begin.date()) + QLatin1Char(' ') + f.timeText(begin);
}

QString endText(const Formats &f, Moment begin, Moment end, QDate day, DayTimeDisplay display)
{
    // An end at midnight belongs to the day before, except where the time is shown beside it.
    const QDate endDay = end != begin && end.isMidnight() ? end.date().addDays(-1) : end.date();
    switch (display) {
    case DayTimeDisplay::Automatic:
        return endDay != day ? f.dateText(endDay) : f.timeText(end);
    case DayTimeDisplay::Date:
        return f.dateText(endDay);
    case DayTimeDisplay::Time:
        return f.timeText(end);
    case DayTimeDisplay::DateAndTime:
        break;
    }
    return f.dateText(end.date()) + QLatin1Char(' ') + f.timeText(end);
}

} // namespace

QList<DayEntry> buildDayEntries(const QList<DayRangeRow> &rows, QDate day, const DayViewOptions &options,
                                const QLocale &locale)
{
    const Formats formats{locale, locale.dateFormat(QLocale::ShortFormat),
                          naiveTimeFormat(locale, QLocale::ShortFormat), {}, {}};
    QList<DayEntry> out;
    for (const DayRangeRow &row : rows) {
        const auto occurrence = RecurrenceRules::occursOnDay(row.recurrence, day, options.sundayFirst);
        if (!occurrence)
            continue;
        DayEntry e;
        e.id = row.id;
        e.title = row.title;
        e.begin = occurrence->begin;
        e.end = occurrence->end;
        e.beginText = beginText(formats, e.begin, day, options.begin);
        e.endText = endText(formats, e.begin, e.end, day, options.end);
        e.priority = row.priority;
        e.completion = row.completion;
        e.reminder = row.remindCheck == QLatin1String("Y");
        e.recurring = row.recurrence.pattern.repeat != RepeatCode::Once;
        e.hasDescription = row.hasDescription;
        out.append(std::move(e));
    }
    return out;
}
