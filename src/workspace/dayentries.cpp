#include "workspace/dayentries.h"

#include <QHash>

#include <optional>
#include <vector>

DayTimeDisplay dayTimeDisplayFromIndex(int index)
{
    return index >= 0 && index <= 3 ? DayTimeDisplay(index) : DayTimeDisplay::Automatic;
}

// A day shows many rows at few distinct times and dates, and formatting through the locale costs
// far more than a lookup: each text is made once. Times on whole minutes, nearly all of them, are
// found by their minute without hashing.
struct DayTextFormats
{
    DayTextFormats(const QLocale &locale, const QString &date, const QString &time) : locale(locale), date(date), time(time) {}
    // The texts made for the last lists stay for the next ones of the same locale and formats:
    // days share their times, and a switch to another day formats only what it shows new.
    static const std::shared_ptr<DayTextFormats> &of(const QLocale &locale)
    {
        static thread_local std::shared_ptr<DayTextFormats> kept;
        const QString date = locale.dateFormat(QLocale::ShortFormat);
        const QString time = naiveTimeFormat(locale, QLocale::ShortFormat);
        if (!kept || kept->locale != locale || kept->date != date || kept->time != time || kept->dates.size() > 4096
            || kept->times.size() > 4096)
            kept = std::make_shared<DayTextFormats>(locale, date, time);
        return kept;
    }
    QLocale locale;
    QString date;
    QString time;
    QHash<qint64, QString> dates;
    QHash<qint64, QString> times;
    std::vector<QString> minutes = std::vector<QString>(24 * 60);

    const QString &dateText(qint64 serialDay)
    {
        auto it = dates.constFind(serialDay);
        if (it == dates.cend())
            it = dates.insert(serialDay, locale.toString(dateOfSerialDay(serialDay), date));
        return *it;
    }
    const QString &timeText(Moment m)
    {
        const qint64 ms = m.msOfDay();
        if (ms % 60000 == 0) {
            QString &text = minutes[size_t(ms / 60000)];
            if (text.isNull())
                text = locale.toString(m.time(), time);
            return text;
        }
        auto it = times.constFind(ms);
        if (it == times.cend())
            it = times.insert(ms, locale.toString(m.time(), time));
        return *it;
    }
};

namespace {

using Formats = DayTextFormats;

QString beginText(Formats &f, Moment begin, qint64 day, DayTimeDisplay display)
{
    switch (display) {
    case DayTimeDisplay::Automatic:
        return begin.serialDay() != day ? f.dateText(begin.serialDay()) : f.timeText(begin);
    case DayTimeDisplay::Date:
        return f.dateText(begin.serialDay());
    case DayTimeDisplay::Time:
        return f.timeText(begin);
    case DayTimeDisplay::DateAndTime:
        break;
    }
    return f.dateText(begin.serialDay()) + QLatin1Char(' ') + f.timeText(begin);
}

QString endText(Formats &f, Moment begin, Moment end, qint64 day, DayTimeDisplay display)
{
    // An end at midnight belongs to the day before, except where the time is shown beside it.
    const qint64 endDay = end != begin && end.isMidnight() ? end.serialDay() - 1 : end.serialDay();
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
    return f.dateText(end.serialDay()) + QLatin1Char(' ') + f.timeText(end);
}

} // namespace

DayTimeTexts::DayTimeTexts(QDate day, const DayViewOptions &options, const QLocale &locale)
    : m_formats(DayTextFormats::of(locale)), m_day(serialDayOf(day)), m_begin(options.begin), m_end(options.end)
{
}

QString DayTimeTexts::begin(Moment begin) const
{
    return m_formats ? beginText(*m_formats, begin, m_day, m_begin) : QString();
}

QString DayTimeTexts::end(Moment begin, Moment end) const
{
    return m_formats ? endText(*m_formats, begin, end, m_day, m_end) : QString();
}

QList<DayEntry> buildDayEntries(const QList<DayRangeRow> &rows, QDate day, const DayViewOptions &options,
                                const QLocale &locale)
{
    Formats &formats = *Formats::of(locale);
    const qint64 serialDay = serialDayOf(day);
    QList<DayEntry> out;
    out.reserve(rows.size());
    for (const DayRangeRow &row : rows) {
        const auto occurrence = RecurrenceRules::occursOnDay(row.recurrence, day, options.sundayFirst);
        if (!occurrence)
            continue;
        DayEntry &e = out.emplaceBack();
        e.id = row.id;
        e.title = row.title;
        e.begin = occurrence->begin;
        e.end = occurrence->end;
        e.beginText = beginText(formats, e.begin, serialDay, options.begin);
        e.endText = endText(formats, e.begin, e.end, serialDay, options.end);
        e.priority = row.priority;
        e.completion = row.completion;
        e.reminder = row.remindCheck == QLatin1String("Y");
        e.recurring = row.recurrence.pattern.repeat != RepeatCode::Once;
        e.hasDescription = row.hasDescription;
    }
    return out;
}
