#pragma once

#include "data/dataset.h"
#include "data/moment.h"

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
// appointments that overlap the range, and recurring series that begin before the range ends
// and have no end date or one that, plus an occurrence's length, reaches the range. The
// recurrence rules then decide which series occur. Rows come in no particular order.
Cursor queryDayRange(Database &db, qint64 firstDay, qint64 lastDay);
inline Cursor queryDay(Database &db, qint64 day) { return queryDayRange(db, day, day); }
