#include "data/appointmentqueries.h"

#include "data/database.h"
#include "data/databasefaulttext.h"
#include "data/schema.h"

#include <algorithm>
#include <cmath>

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
                db.setLastError(unknownColumnText(c, QStringLiteral("Tasks")));
                return std::nullopt;
            }
            names << QLatin1Char('"') + QLatin1String(col->name) + QLatin1Char('"');
        }
        list = names.join(QStringLiteral(", "));
    }
    return list;
}

// The SQL below only narrows: the recurrence rules decide on every row it returns, reading the
// stored numbers by the StoredNumber rule. So a condition may drop a row only where SQL reads
// its numbers as that rule does; a row whose numbers are damaged or foreign (a fraction where a
// whole number belongs, text or an absurd serial where a moment belongs) is let through and left
// to the rules. Day numbers taken with CAST match the rules' days except a hair before midnight,
// where the rules' rounding to the millisecond gives the next day; such values are let through.
QString storedMoment(const char *column)
{
    return QStringLiteral("(typeof(%1) IN ('integer', 'real') AND %1 >= %2 AND %1 < %3)")
        .arg(QLatin1String(column), QString::number(StoredNumber::MinSerial, 'f', 0),
             QString::number(StoredNumber::EndSerial, 'f', 0));
}
QString nearMidnight(const char *column)
{
    return QStringLiteral("(%1 - CAST(%1 AS INTEGER) > 0.999999)").arg(QLatin1String(column));
}

// Single appointments in three parts. Most are short: one up to a day long that reaches the first
// day began at most a day before it, which an index range on the begin answers. One over a day
// long and at most ShortWindowDays long began at most that long before: a second range walks the
// begins of those alone, through the index of multi-day rows. The few longer ones (a semester, a
// contract, a mistyped end year) come through the index on the length, so that one of them does
// not widen every day's range into a scan. The parts split at the begin and never give a row twice.
// A single appointment occurs on its begin day even when its end is missing, damaged or before
// the begin.
constexpr double ShortWindowDays = 31;
// Rounding of stored fractions by the rules: an end a hair before the first day may be read as
// its midnight.
constexpr double Margin = 1e-6;

// A moment before 1899-12-30 is stored as its (negative) day with the time of day as the
// fraction: -5.25 is 06:00 on day -5, below the day's own serial -5. Compared with a day's start,
// such a value counts by its day number, the whole part toward zero.
// A window that starts at day 0 or later holds no negative begin, and its rows then pass the plain
// comparisons exactly when they pass these (a negative end is before any such day either way):
// the first flag picks the plain test, which costs the index walk over the window half as much.
// There a stored length is the true one; before, the day's part walks the whole window and the
// multi-day part none.
const char *const shortSinglesCondition =
    "Repeat = '0' AND B_Date >= ? AND B_Date < ? "
    "AND (? AND (End_Date >= ? OR B_Date >= ?) "
    "OR ? AND (CASE WHEN B_Date < 0 THEN CAST(B_Date AS INTEGER) ELSE B_Date END) < ? AND ("
    "(CASE WHEN End_Date < 0 THEN CAST(End_Date AS INTEGER) ELSE End_Date END) >= ? "
    "OR (CASE WHEN B_Date < 0 THEN CAST(B_Date AS INTEGER) ELSE B_Date END) >= ?))";
// Its begins end before the first day, so the end alone decides. The length test matches the
// index's condition word for word and is not written as a length: SQLite would match the long
// rows' bound length against it and prepare the statement anew at every read.
const char *const multiDaySinglesCondition =
    "Repeat = '0' AND End_Date > B_Date + 1 AND B_Date >= ? AND B_Date < ? AND End_Date >= ?";
// The begin's "+" keeps the planner on the length index: by the begin, the few long rows would
// cost a walk over every earlier appointment.
const char *const longSinglesCondition =
    "Repeat = '0' AND End_Date - B_Date > ? AND +B_Date < ? "
    "AND (CASE WHEN End_Date < 0 THEN CAST(End_Date AS INTEGER) ELSE End_Date END) >= ?";

// Any window finds every row: one that began before the window and reaches the first day is
// longer than the window less one day, so it comes through the length index. One up to a day
// long that reaches the first day (less the margin) began a day and the margin before it at the
// earliest; one that began earlier is over a day long.
QVariantList singlesValues(double first, double end, double windowDays = ShortWindowDays)
{
    const double windowStart = first - windowDays;
    const int plain = windowStart >= 0 ? 1 : 0;
    const double dayStart = plain ? std::max(windowStart, first - 1 - Margin) : windowStart;
    return {dayStart, end, plain, first - Margin, first, 1 - plain, end, first - Margin, first,
            windowStart, dayStart, first - Margin,
            windowDays - 1, windowStart, first - Margin};
}

// A series may occur in the range when it begins before the range ends and its last occurrence
// (Per_Date), with an occurrence's length, reaches the range. The rules read a missing or
// damaged Per_Date as no end and a damaged End_Date as no length: such rows are let through.
const QString &seriesCondition()
{
    static const QString sql =
        QStringLiteral("Repeat <> '0' AND B_Date < ? AND (NOT %1 OR NOT %2 OR Per_Date + max(0, End_Date - B_Date) + 1 >= ?)")
            .arg(storedMoment("Per_Date"), storedMoment("End_Date"));
    return sql;
}

QVariantList seriesValues(double first, double end) { return {end, first - Margin}; }

QString singlesStatement(const QString &list)
{
    return QStringLiteral("SELECT %1 FROM Tasks WHERE %2 UNION ALL SELECT %1 FROM Tasks WHERE %3 "
                          "UNION ALL SELECT %1 FROM Tasks WHERE %4")
        .arg(list, QLatin1String(shortSinglesCondition), QLatin1String(multiDaySinglesCondition),
             QLatin1String(longSinglesCondition));
}

QString singlesAndSeries(const QString &list, const QString &seriesExtra = QString())
{
    return QStringLiteral("%1 UNION ALL SELECT %2 FROM Tasks WHERE %3%4")
        .arg(singlesStatement(list), list, seriesCondition(), seriesExtra);
}

} // namespace

Cursor queryDayRange(Database &db, qint64 firstDay, qint64 lastDay, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return Cursor();
    const double first = double(firstDay), end = double(lastDay + 1);
    return db.select(singlesAndSeries(*list), singlesValues(first, end) + seriesValues(first, end));
}

std::optional<QString> singleAppointmentsStatement(Database &db, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return std::nullopt;
    return singlesStatement(*list);
}

QVariantList singleAppointmentsValues(qint64 firstDay, qint64 lastDay)
{
    return singlesValues(double(firstDay), double(lastDay + 1));
}

QVariantList singleAppointmentsValues(qint64 firstDay, qint64 lastDay, int windowDays)
{
    return singlesValues(double(firstDay), double(lastDay + 1), std::clamp(double(windowDays), 1.0, ShortWindowDays));
}

std::optional<int> singlesWindowDays(Database &db)
{
    // The rows the default window leaves to the length index are those over 30 days; a window of
    // the longest shorter row plus two leaves no others. One step down the length index.
    std::optional<double> longest;
    const bool ok = db.readEach(QStringLiteral("SELECT End_Date - B_Date FROM Tasks WHERE Repeat = '0' "
                                               "AND End_Date - B_Date <= ? ORDER BY End_Date - B_Date DESC LIMIT 1"),
                                {ShortWindowDays - 1}, [&longest](const QVariantList &values) {
                                    bool number = false;
                                    const double length = values.value(0).toDouble(&number);
                                    if (number)
                                        longest = length;
                                });
    if (!ok)
        return std::nullopt;
    if (!longest)
        return 2;
    return int(std::clamp(std::floor(*longest) + 2, 2.0, ShortWindowDays));
}

Cursor querySingleAppointments(Database &db, qint64 firstDay, qint64 lastDay, const QStringList &columns)
{
    const std::optional<QString> sql = singleAppointmentsStatement(db, columns);
    if (!sql)
        return Cursor();
    return db.select(*sql, singleAppointmentsValues(firstDay, lastDay));
}

std::optional<QString> appointmentByIdStatement(Database &db, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return std::nullopt;
    return QStringLiteral("SELECT %1 FROM Tasks WHERE ID = ?").arg(*list);
}

std::optional<QString> allSeriesStatement(Database &db, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return std::nullopt;
    return QStringLiteral("SELECT %1 FROM Tasks WHERE Repeat <> '0' AND B_Date IS NOT NULL").arg(*list);
}

Cursor queryAllSeries(Database &db, const QStringList &columns)
{
    const std::optional<QString> sql = allSeriesStatement(db, columns);
    if (!sql)
        return Cursor();
    return db.select(*sql);
}

Cursor queryDayCandidates(Database &db, qint64 day, const QStringList &columns)
{
    const std::optional<QString> list = taskColumns(db, columns);
    if (!list)
        return Cursor();
    // For a series whose occurrence begins and ends on one date, an occurrence covers the day
    // only when it falls on it: the day's weekday, day of the month and month must fit. The
    // anchor day always passes: the anchor occurs even where it does not fit the pattern.
    static const QString pattern = QStringLiteral(
        "(CAST(End_Date AS INTEGER) <> CAST(B_Date AS INTEGER) OR B_Date < 0 OR NOT %1 OR %2 OR %3 "
        "OR CAST(B_Date AS INTEGER) = ? "
        "OR (Repeat = '11' AND (typeof(Count_Val) <> 'integer' OR Count_Val < 1 "
        "OR (? - CAST(B_Date AS INTEGER)) % Count_Val = 0)) "
        "OR (Repeat = '12' AND ?) "
        "OR (Repeat = '2' AND (length(Week_Days) IS NOT 7 OR substr(Week_Days, ?, 1) = '1')) "
        "OR (Repeat = '31' AND (typeof(Day_M) <> 'integer' OR Day_M < 1 OR Day_M > 31 OR Day_M = ? "
        "OR (? AND Day_M > ?))) "
        "OR (Repeat = '32' AND (typeof(DOW) <> 'integer' OR DOW < 1 OR DOW > 7 OR DOW = ?)) "
        "OR (Repeat IN ('41', '42') AND (typeof(Month_Y) <> 'integer' OR Month_Y < 1 OR Month_Y > 12 "
        "OR Month_Y = ?)) "
        "OR Repeat NOT IN ('11', '12', '2', '31', '32', '41', '42'))")
        .arg(storedMoment("End_Date"), nearMidnight("B_Date"), nearMidnight("End_Date"));
    const QDate date = dateOfSerialDay(day);
    const int sundayFirstWeekday = date.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
    const bool lastOfMonth = date.day() == date.daysInMonth();
    const double first = double(day), end = double(day + 1);
    return db.select(singlesAndSeries(*list, QStringLiteral(" AND ") + pattern),
                     singlesValues(first, end) + seriesValues(first, end)
                         + QVariantList{qint64(day), qint64(day), date.dayOfWeek() <= 5, sundayFirstWeekday, date.day(),
                                        lastOfMonth, date.day(), sundayFirstWeekday, date.month()});
}
