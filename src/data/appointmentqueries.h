#pragma once

#include "data/dataset.h"
#include "data/moment.h"

#include <QStringList>

#include <optional>

class Database;

// The unit of "Delete entries after:", by its index in the options.
enum class AgeUnit { Years = 0, Months = 1, Days = 2 };

// The moment before which old appointments go: now less n days, n calendar months or n years
// (the day clamped to the target month, the time kept); day 0 when no unit is chosen.
Moment oldAppointmentsCutoff(Moment now, int amount, std::optional<AgeUnit> unit);

// Deletes single appointments whose end falls on or before the cutoff's day and recurring series
// whose end date (Per_Date) does; series without an end date are kept. Returns the number of
// rows deleted, or -1 on failure (Database::lastError).
int deleteOldAppointments(Database &db, Moment cutoff);

// The Tasks rows that may show on the days firstDay to lastDay (serial days): single
// appointments that overlap the range or begin in it, and recurring series that begin before the
// range ends and have no end date or one that, plus an occurrence's length, reaches the range.
// The recurrence rules then decide which rows occur; rows whose stored numbers SQL cannot read as
// the rules do (StoredNumber) always come. Rows come in no particular order.
// `columns` names the Tasks columns to read (all when empty); every recurring series comes on
// every day, so a view that reads only what it shows stays fast with many series.
// A computed column a Tasks query may name among its columns: 1 when `Description` holds
// anything, else 0.
inline constexpr char HasDescriptionColumn[] = "HasDescription";

Cursor queryDayRange(Database &db, qint64 firstDay, qint64 lastDay, const QStringList &columns = {});
// The two halves of queryDayRange: single appointments overlapping the days, and every recurring
// series that has a begin (whatever its dates), for a reader that keeps the series in memory.
Cursor querySingleAppointments(Database &db, qint64 firstDay, qint64 lastDay, const QStringList &columns = {});
Cursor queryAllSeries(Database &db, const QStringList &columns = {});
// queryAllSeries as a statement (none on an unknown column).
std::optional<QString> allSeriesStatement(Database &db, const QStringList &columns = {});
// The Tasks row of one ID (the statement's one parameter), for Database::readEachId. None on an
// unknown column.
std::optional<QString> appointmentByIdStatement(Database &db, const QStringList &columns);
// querySingleAppointments for a reader that prepares it once and binds the days of each read:
// the statement (none on an unknown column), and its values for the days.
std::optional<QString> singleAppointmentsStatement(Database &db, const QStringList &columns = {});
QVariantList singleAppointmentsValues(qint64 firstDay, qint64 lastDay);
// The same values with a window of begins fitted to the file (singlesWindowDays): any window
// finds every row, a narrow one walks fewer begins.
QVariantList singleAppointmentsValues(qint64 firstDay, qint64 lastDay, int windowDays);
// The narrowest window of begins for singleAppointmentsValues that leaves the longer rows as few
// as the default window does: two days past the longest single appointment up to 30 days long,
// at most 31. None on a database failure (Database::lastError).
std::optional<int> singlesWindowDays(Database &db);

inline Cursor queryDay(Database &db, qint64 day, const QStringList &columns = {})
{
    return queryDayRange(db, day, day, columns);
}

// The rows of queryDay less the recurring series that cannot occur on the day: a series whose
// occurrences lie within one date occurs only on a day of its pattern (its weekday, day of the
// month, month of the year or day interval), which this tests; series spanning several dates and
// rows with unusual pattern values always come. Every row that the recurrence rules find on the
// day is among the result, so a view that applies the rules to each row may use it instead.
Cursor queryDayCandidates(Database &db, qint64 day, const QStringList &columns = {});
