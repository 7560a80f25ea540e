#include "data/appointmentqueries.h"

#include "data/database.h"
#include "data/schema.h"

Moment oldAppointmentsCutoff(Moment now, int amount, std::optional<AgeUnit> unit)
{
    if (!unit)
        return Moment();
    switch (*unit) {
    case AgeUnit::Years: return now.addMonths(-12 * amount);
    case AgeUnit::Months: return now.addMonths(-amount);
    case AgeUnit::Days: return now.addDays(-amount);
    }
    return Moment();
}

int deleteOldAppointments(Database &db, Moment cutoff)
{
    // "on or before the cutoff's day" is "before the day after it".
    const double dayAfter = double(cutoff.serialDay() + 1);
    int deleted = 0;
    if (!db.exec(QStringLiteral("DELETE FROM Tasks WHERE (Repeat = '0' AND End_Date < ?) "
                                "OR (Repeat <> '0' AND Per_Date IS NOT NULL AND Per_Date < ?)"),
                 {dayAfter, dayAfter}, &deleted))
        return -1;
    return deleted;
}

namespace {

// The column list of a Tasks query, checked against the schema; "*" for none.
std::optional<QString> taskColumns(Database &db, const QStringList &columns)
{
    QString list = QStringLiteral("*");
    if (!columns.isEmpty()) {
        const TableDef *tasks = findTable(QStringLiteral("Tasks"));
        QStringList names;
        for (const QString &c : columns) {
            if (c == QLatin1String(HasDescriptionColumn)) {
                // The length alone: a day view must not load every description.
                names << QStringLiteral("(ifnull(length(\"Description\"), 0) > 0) AS \"%1\"").arg(c);
                continue;
            }
            const ColumnDef *col = tasks->column(c);
            if (!col) {
                db.setLastError(QStringLiteral("Unknown column %1 of Tasks.").arg(c));
                return std::nullopt;
            }
            names << QLatin1Char('"') + QLatin1String(col->name) + QLatin1Char('"');
        }
        list = names.join(QStringLiteral(", "));
    }
    return list;
}

// Single appointments: an appointment that ends on or after the first day began at most the
// longest stored length before it, which bounds the begin from below so that an index range
// answers instead of a scan. The small margin covers rounding of the stored fractions.
const char *const singlesCondition =
    "Repeat = '0' AND B_Date < ? AND End_Date >= ? "
    "AND B_Date >= ? - (SELECT max(0, ifnull(max(End_Date - B_Date), 0)) FROM Tasks WHERE Repeat = '0') - 1e-6";

const char *const seriesCondition =
    "Repeat <> '0' AND B_Date < ? AND (Per_Date IS NULL OR Per_Date + (End_Date - B_Date) + 1 >= ?)";

} // namespace

Cursor queryDayRange(Database &db, qint64 firstDay, qint64 lastDay, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return Cursor();
    const QString sql = QStringLiteral("SELECT %1 FROM Tasks WHERE %2 UNION ALL SELECT %1 FROM Tasks WHERE %3")
                            .arg(*list, QLatin1String(singlesCondition), QLatin1String(seriesCondition));
    const double end = double(lastDay + 1);
    const double first = double(firstDay);
    return db.select(sql, {end, first, first, end, first});
}

Cursor querySingleAppointments(Database &db, qint64 firstDay, qint64 lastDay, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return Cursor();
    const double end = double(lastDay + 1);
    const double first = double(firstDay);
    return db.select(QStringLiteral("SELECT %1 FROM Tasks WHERE %2").arg(*list, QLatin1String(singlesCondition)),
                     {end, first, first});
}

Cursor queryAllSeries(Database &db, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return Cursor();
    return db.select(QStringLiteral("SELECT %1 FROM Tasks WHERE Repeat <> '0' AND B_Date IS NOT NULL").arg(*list));
}

Cursor queryDayCandidates(Database &db, qint64 day, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return Cursor();
    // For a series whose occurrence begins and ends on one date, an occurrence covers the day
    // only when it falls on it: the day's weekday, day of the month and month must fit. The
    // anchor day always passes: the anchor occurs even where it does not fit the pattern.
    static const QLatin1String pattern(
        "(CAST(End_Date AS INTEGER) <> CAST(B_Date AS INTEGER) OR B_Date < 0 OR End_Date IS NULL "
        "OR CAST(B_Date AS INTEGER) = ? "
        "OR (Repeat = '11' AND (Count_Val IS NULL OR Count_Val < 1 OR (? - CAST(B_Date AS INTEGER)) % Count_Val = 0)) "
        "OR (Repeat = '12' AND ?) "
        "OR (Repeat = '2' AND (length(Week_Days) IS NOT 7 OR substr(Week_Days, ?, 1) = '1')) "
        "OR (Repeat = '31' AND (Day_M IS NULL OR Day_M < 1 OR Day_M > 31 OR Day_M = ? OR (? AND Day_M > ?))) "
        "OR (Repeat = '32' AND (DOW IS NULL OR DOW < 1 OR DOW > 7 OR DOW = ?)) "
        "OR (Repeat IN ('41', '42') AND (Month_Y IS NULL OR Month_Y < 1 OR Month_Y > 12 OR Month_Y = ?)) "
        "OR Repeat NOT IN ('11', '12', '2', '31', '32', '41', '42'))");
    const QString sql = QStringLiteral("SELECT %1 FROM Tasks WHERE %2 UNION ALL SELECT %1 FROM Tasks WHERE %3 AND %4")
                            .arg(*list, QLatin1String(singlesCondition), QLatin1String(seriesCondition), pattern);
    const QDate date = dateOfSerialDay(day);
    const int sundayFirstWeekday = date.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
    const bool lastOfMonth = date.day() == date.daysInMonth();
    const double end = double(day + 1);
    const double first = double(day);
    return db.select(sql, {end, first, first, end, first, qint64(day), qint64(day), date.dayOfWeek() <= 5, sundayFirstWeekday,
                           date.day(), lastOfMonth, date.day(), sundayFirstWeekday, date.month()});
}
