#include "appointments/dayoccurrences.h"

#include "appointments/appointmentrecord.h"
#include "data/appointmentqueries.h"
#include "data/database.h"

#include <algorithm>

std::optional<QList<DayRangeRow>> readDayRange(Database &db, QDate first, QDate last)
{
    // Open-ended series come on every day, so the listers read only what they show and what the
    // recurrence rules need; one day at a time, series that cannot fall on it stay out as well.
    static const QStringList columns = {
        QStringLiteral("ID"), QStringLiteral("Task"), QStringLiteral("Completion"), QStringLiteral("B_Date"),
        QStringLiteral("End_Date"), QStringLiteral("Repeat"), QStringLiteral("Count_Val"), QStringLiteral("Week_Days"),
        QStringLiteral("Day_M"), QStringLiteral("Month_Y"), QStringLiteral("W_NUM"), QStringLiteral("DOW"),
        QStringLiteral("Per_Type"), QStringLiteral("Repeat_Count"), QStringLiteral("Per_Date")};
    Cursor c = first == last ? queryDayCandidates(db, serialDayOf(first), columns)
                             : queryDayRange(db, serialDayOf(first), serialDayOf(last), columns);
    if (!c.isValid())
        return std::nullopt;
    QList<DayRangeRow> rows;
    while (c.next()) {
        const AppointmentRecord r = AppointmentRecord::fromRow(c.row());
        rows.append({r.id.value_or(0), r.task.value_or(QString()), r.completion.value_or(0), r.recurrenceRow()});
    }
    return rows;
}

QList<AgendaOccurrence> occurrencesOfDay(const QList<DayRangeRow> &rows, QDate day, bool sundayFirst,
                                         const QLocale &locale)
{
    QList<AgendaOccurrence> out;
    for (const DayRangeRow &row : rows) {
        const auto occurrence = RecurrenceRules::occursOnDay(row.recurrence, day, sundayFirst);
        if (!occurrence)
            continue;
        const QDate beginDay = occurrence->begin.date();
        const QString text = beginDay == day ? locale.toString(occurrence->begin.time(), QLocale::LongFormat)
                                             : locale.toString(beginDay, QLocale::ShortFormat);
        out.append({row.title, text, row.id, row.completion == 100, occurrence->begin});
    }
    std::sort(out.begin(), out.end(), [](const AgendaOccurrence &a, const AgendaOccurrence &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.id < b.id;
    });
    return out;
}

std::optional<QList<LinkPickerEntry>> appointmentsOfDate(Database &db, QDate date, bool sundayFirst)
{
    const auto rows = readDayRange(db, date, date);
    if (!rows)
        return std::nullopt;
    QList<LinkPickerEntry> out;
    for (const DayRangeRow &row : *rows)
        if (RecurrenceRules::occursOnDay(row.recurrence, date, sundayFirst))
            out.append({row.title, row.id});
    std::sort(out.begin(), out.end(), [](const LinkPickerEntry &a, const LinkPickerEntry &b) {
        int c = a.title.compare(b.title, Qt::CaseInsensitive);
        if (c == 0)
            c = a.title.localeAwareCompare(b.title);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    return out;
}
