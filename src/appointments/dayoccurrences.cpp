#include "appointments/dayoccurrences.h"

#include "appointments/appointmentrecord.h"
#include "data/appointmentqueries.h"
#include "data/database.h"
#include "data/shownline.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// What the listers show and the recurrence rules need, in the order appendRows reads them.
enum DayColumn { IdCol, TaskCol, CompletionCol, BeginCol, EndCol, RepeatCol, CountCol, WeekDaysCol, DayMCol,
                 MonthCol, WNumCol, DowCol, PerDateCol, PriorityCol, RemindCheckCol, HasDescriptionCol };
const QStringList &dayColumns()
{
    static const QStringList columns = {
        QStringLiteral("ID"), QStringLiteral("Task"), QStringLiteral("Completion"), QStringLiteral("B_Date"),
        QStringLiteral("End_Date"), QStringLiteral("Repeat"), QStringLiteral("Count_Val"), QStringLiteral("Week_Days"),
        QStringLiteral("Day_M"), QStringLiteral("Month_Y"), QStringLiteral("W_NUM"), QStringLiteral("DOW"),
        QStringLiteral("Per_Date"), QStringLiteral("Priority"), QStringLiteral("Remind_Check"),
        QLatin1String(HasDescriptionColumn)};
    return columns;
}

// Reads the day columns by position into rows: a month view reads thousands of them, and a row
// by name (every column, looked up by name, then a whole record) costs more than the query.
// The values take the conversions of a whole record (StoredNumber, patternNumber,
// AppointmentRecord::recurrenceRow); the series-end count and kind are not read by the rules.
bool appendRows(QSqlQuery &q, QList<DayRangeRow> &rows)
{
    const auto number = [&q](int column) { return StoredNumber::whole(q.value(column)); };
    while (q.next()) {
        const std::optional<Moment> begin = StoredNumber::moment(q.value(BeginCol));
        if (!begin)
            continue; // without a begin the row never occurs
        DayRangeRow &row = rows.emplaceBack();
        row.id = number(IdCol).value_or(0);
        row.title = shownLine(q.value(TaskCol).toString());
        row.completion = number(CompletionCol).value_or(0);
        row.priority = q.value(PriorityCol).toString();
        row.remindCheck = q.value(RemindCheckCol).toString();
        row.hasDescription = q.value(HasDescriptionCol).toInt() != 0;
        RecurrenceRow &r = row.recurrence;
        r.begin = *begin;
        r.end = StoredNumber::moment(q.value(EndCol)).value_or(*begin);
        RecurrencePattern &p = r.pattern;
        p.repeat = repeatCodeFromText(q.value(RepeatCol).toString());
        p.countVal = patternNumber(number(CountCol));
        p.weekDays = RecurrencePattern::weekDaysFromText(q.value(WeekDaysCol).toString());
        p.dayM = patternNumber(number(DayMCol));
        p.monthY = patternNumber(number(MonthCol));
        p.wNum = patternNumber(number(WNumCol));
        p.dow = patternNumber(number(DowCol));
        p.perDate = StoredNumber::moment(q.value(PerDateCol));
    }
    return true;
}

bool appendRows(Cursor &c, QList<DayRangeRow> &rows)
{
    return c.isValid() && appendRows(c.query(), rows);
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
    // Rows read inside a transaction may yet be rolled back, which leaves the change stamp as it
    // is: they serve this read only, and the next read reads again.
    std::optional<Database::ChangeStamp> stamp;
    if (!m_db.inTransaction()) {
        stamp = m_db.changeStamp();
        if (!stamp)
            return false;
        if (stamp == m_stamp)
            return true;
    }
    QList<DayRangeRow> series;
    Cursor c = queryAllSeries(m_db, dayColumns());
    if (!appendRows(c, series))
        return false;
    m_series = std::move(series);
    m_stamp = stamp;
    ++m_seriesReads;
    return true;
}

bool DayReader::appendSingles(QDate first, QDate last, QList<DayRangeRow> &rows)
{
    // Prepared once: a day switch would otherwise parse the statement again every time.
    const quint64 opening = m_db.opening();
    if (opening == 0) {
        m_db.setLastError(QStringLiteral("The database is not open."));
        return false;
    }
    if (m_singlesOpening != opening) {
        const std::optional<QString> sql = singleAppointmentsStatement(m_db, dayColumns());
        if (!sql)
            return false;
        QSqlQuery q = m_db.query();
        q.setForwardOnly(true);
        if (!q.prepare(*sql)) {
            m_db.setLastError(q.lastError().text());
            return false;
        }
        m_singles = std::move(q);
        m_singlesOpening = opening;
    }
    const QVariantList values = singleAppointmentsValues(serialDayOf(first), serialDayOf(last));
    for (qsizetype i = 0; i < values.size(); ++i)
        m_singles.bindValue(int(i), values.at(i));
    bool ok = m_singles.exec() && appendRows(m_singles, rows);
    if (ok && m_singles.lastError().isValid())
        ok = false;
    if (!ok)
        m_db.setLastError(m_singles.lastError().text());
    // Nothing stays open between reads.
    m_singles.finish();
    return ok;
}

std::optional<QList<DayRangeRow>> DayReader::read(QDate first, QDate last)
{
    if (!Moment::fromDate(first) || !Moment::fromDate(last))
        return QList<DayRangeRow>(); // no days, no rows
    if (!refreshSeries())
        return std::nullopt;
    QList<DayRangeRow> rows;
    if (!appendSingles(first, last, rows))
        return std::nullopt;
    // A day view asks one day at a time: only the series that can fall on it come along, so a
    // day costs what it shows rather than every series kept.
    if (first == last)
        appendSeriesOfDay(first, rows);
    else
        appendSeries(first, last, rows);
    return rows;
}

std::optional<QList<DayRangeRow>> DayReader::readSpans(QDate first, QDate last)
{
    if (!Moment::fromDate(first) || !Moment::fromDate(last))
        return QList<DayRangeRow>(); // no days, no rows
    if (!refreshSeries())
        return std::nullopt;
    const QString begin = QStringLiteral("B_Date");
    const QString end = QStringLiteral("End_Date");
    Cursor singles = querySingleAppointments(m_db, serialDayOf(first), serialDayOf(last), {begin, end});
    if (!singles.isValid())
        return std::nullopt;
    QList<DayRangeRow> rows;
    while (singles.next()) {
        DayRangeRow row;
        row.recurrence.begin = singles.moment(begin);
        row.recurrence.end = singles.moment(end);
        rows.append(std::move(row));
    }
    appendSeries(first, last, rows);
    return rows;
}

void DayReader::appendSeries(QDate first, QDate last, QList<DayRangeRow> &rows) const
{
    const std::optional<Moment> rangeStart = Moment::fromDate(first);
    const std::optional<Moment> lastDay = Moment::fromDate(last);
    if (!rangeStart || !lastDay)
        return;
    const Moment rangeEnd = lastDay->addDays(1);
    // The series condition of the range query: begun before the range ends, and not ended (with
    // one occurrence's length) before it starts.
    for (const DayRangeRow &s : std::as_const(m_series)) {
        const RecurrenceRow &r = s.recurrence;
        if (r.begin >= rangeEnd)
            continue;
        const qint64 length = std::max<qint64>(0, r.end.msecs() - r.begin.msecs());
        if (r.pattern.perDate && r.pattern.perDate->addMSecs(length).addDays(1) < *rangeStart)
            continue;
        rows.append(s);
    }
}

bool seriesMayCoverDay(const RecurrenceRow &row, QDate day)
{
    const std::optional<Moment> start = Moment::fromDate(day);
    if (!start)
        return false;
    const qint64 d = start->serialDay();
    const qint64 anchor = row.begin.serialDay();
    // The days an occurrence covers past its begin, as the rules count them.
    qint64 lastCovered = row.end.serialDay();
    if (row.end != row.begin && row.end.isMidnight())
        --lastCovered;
    const qint64 cover = std::max<qint64>(0, lastCovered - anchor);
    if (cover > 0 || d == anchor)
        return true;
    const RecurrencePattern &p = row.pattern;
    if (!p.isWellFormed())
        return true; // the rules decide: the anchor alone, or nothing
    // From here an occurrence covers only the day it begins on, so the day must fit the pattern.
    const int weekday = day.dayOfWeek(); // 1 Monday .. 7 Sunday
    const int sundayFirstWeekday = weekday % 7 + 1; // 1 Sunday .. 7 Saturday
    const auto fitsDayOfMonth = [&day](int dayM) {
        return day.day() == dayM || (day.day() == day.daysInMonth() && dayM > day.day());
    };
    switch (p.repeat) {
    case RepeatCode::Once: return false; // the anchor only
    case RepeatCode::EveryNDays: return (d - anchor) % p.countVal == 0;
    case RepeatCode::EveryWeekday: return weekday <= 5;
    case RepeatCode::Weekly: return (p.weekDays & RecurrencePattern::weekDayBit(sundayFirstWeekday)) != 0;
    case RepeatCode::MonthlyOnDay: return fitsDayOfMonth(p.dayM);
    case RepeatCode::MonthlyOnWeekday: return p.dow == sundayFirstWeekday;
    case RepeatCode::YearlyOnDay: return p.monthY == day.month() && fitsDayOfMonth(p.dayM);
    case RepeatCode::YearlyOnWeekday: return p.monthY == day.month() && p.dow == sundayFirstWeekday;
    case RepeatCode::Unknown: return false; // never occurs
    }
    return true;
}

void DayReader::appendSeriesOfDay(QDate day, QList<DayRangeRow> &rows) const
{
    const std::optional<Moment> dayStart = Moment::fromDate(day);
    if (!dayStart)
        return;
    const Moment dayEnd = dayStart->addDays(1);
    for (const DayRangeRow &s : std::as_const(m_series)) {
        const RecurrenceRow &r = s.recurrence;
        if (r.begin >= dayEnd)
            continue;
        const qint64 length = std::max<qint64>(0, r.end.msecs() - r.begin.msecs());
        if (r.pattern.perDate && r.pattern.perDate->addMSecs(length).addDays(1) < *dayStart)
            continue;
        if (seriesMayCoverDay(r, day))
            rows.append(s);
    }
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
