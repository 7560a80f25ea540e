#include "appointments/dayoccurrences.h"

#include "appointments/appointmentrecord.h"
#include "data/appointmentqueries.h"
#include "data/database.h"

#include <algorithm>

namespace {

// What the listers show and the recurrence rules need.
const QStringList &dayColumns()
{
    static const QStringList columns = {
        QStringLiteral("ID"), QStringLiteral("Task"), QStringLiteral("Completion"), QStringLiteral("B_Date"),
        QStringLiteral("End_Date"), QStringLiteral("Repeat"), QStringLiteral("Count_Val"), QStringLiteral("Week_Days"),
        QStringLiteral("Day_M"), QStringLiteral("Month_Y"), QStringLiteral("W_NUM"), QStringLiteral("DOW"),
        QStringLiteral("Per_Type"), QStringLiteral("Repeat_Count"), QStringLiteral("Per_Date")};
    return columns;
}

bool appendRows(Cursor &c, QList<DayRangeRow> &rows)
{
    if (!c.isValid())
        return false;
    while (c.next()) {
        const AppointmentRecord r = AppointmentRecord::fromRow(c.row());
        rows.append({r.id.value_or(0), r.task.value_or(QString()), r.completion.value_or(0), r.recurrenceRow()});
    }
    return true;
}

} // namespace

std::optional<QList<DayRangeRow>> readDayRange(Database &db, QDate first, QDate last)
{
    // Open-ended series come on every day, so only the needed columns are read; one day at a
    // time, series that cannot fall on it stay out as well.
    Cursor c = first == last ? queryDayCandidates(db, serialDayOf(first), dayColumns())
                             : queryDayRange(db, serialDayOf(first), serialDayOf(last), dayColumns());
    QList<DayRangeRow> rows;
    if (!appendRows(c, rows))
        return std::nullopt;
    return rows;
}

bool DayReader::refreshSeries()
{
    const std::optional<Database::ChangeStamp> stamp = m_db.changeStamp();
    if (!stamp)
        return false;
    if (stamp == m_stamp)
        return true;
    QList<DayRangeRow> series;
    Cursor c = queryAllSeries(m_db, dayColumns());
    if (!appendRows(c, series))
        return false;
    m_series = std::move(series);
    m_stamp = stamp;
    return true;
}

std::optional<QList<DayRangeRow>> DayReader::read(QDate first, QDate last)
{
    const std::optional<Moment> rangeStart = Moment::fromDate(first);
    const std::optional<Moment> lastDay = Moment::fromDate(last);
    if (!rangeStart || !lastDay)
        return QList<DayRangeRow>(); // no days, no rows
    const Moment rangeEnd = lastDay->addDays(1);
    if (!refreshSeries())
        return std::nullopt;
    QList<DayRangeRow> rows;
    Cursor singles = querySingleAppointments(m_db, serialDayOf(first), serialDayOf(last), dayColumns());
    if (!appendRows(singles, rows))
        return std::nullopt;
    // The series condition of the range query: begun before the range ends, and not ended (with
    // one occurrence's length) before it starts.
    for (const DayRangeRow &s : std::as_const(m_series)) {
        const RecurrenceRow &r = s.recurrence;
        if (r.begin >= rangeEnd)
            continue;
        if (r.pattern.perDate && r.pattern.perDate->addMSecs(r.end.msecs() - r.begin.msecs()).addDays(1) < *rangeStart)
            continue;
        rows.append(s);
    }
    return rows;
}

QList<AgendaOccurrence> occurrencesOfDay(const QList<DayRangeRow> &rows, QDate day, bool sundayFirst,
                                         const QLocale &locale)
{
    QList<AgendaOccurrence> out;
    const QString timeFormat = naiveTimeFormat(locale, QLocale::LongFormat);
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    for (const DayRangeRow &row : rows) {
        const auto occurrence = RecurrenceRules::occursOnDay(row.recurrence, day, sundayFirst);
        if (!occurrence)
            continue;
        const QDate beginDay = occurrence->begin.date();
        const QString text = beginDay == day ? locale.toString(occurrence->begin.time(), timeFormat)
                                             : locale.toString(beginDay, dateFormat);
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
