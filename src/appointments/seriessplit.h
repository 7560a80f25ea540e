#pragma once

// Cutting a recurring series at one occurrence, so that the occurrence can be opened, moved,
// completed, reminded or removed on its own while the series keeps every other occurrence.
//
// The split is planned as a pure function of the series row and then applied in one transaction:
// it lands whole or not at all. A day on which the series has no occurrence is refused with
// nothing written; the plan never guesses a neighbouring occurrence.

#include "appointments/appointmentrecord.h"

#include <QDate>
#include <QString>

#include <optional>

class Clock;
class Database;

// The recurrence columns of a one-time appointment (a split-off occurrence, a paste).
void setPlainRecurrence(AppointmentRecord &r);

struct SplitRequest
{
    QDate date;                // the day the user picked: the occurrence that covers it is split off
    bool deleteMode = false;   // drop the occurrence instead of keeping it as a row of its own
    bool fromReminder = false; // the occurrence is due for its reminder
};

enum class SplitCase {
    NotRecurring,     // one-time row, unknown code or malformed pattern: nothing to split
    NotAnOccurrence,  // no occurrence of the series covers the day: nothing is written
    FirstMovedOn,     // the first occurrence: the series moves on to the next one
    FirstTurnedPlain, // the only remaining occurrence, kept: the series row becomes a plain row
    FirstDeleted,     // the only remaining occurrence, dropped: the series row is deleted
    LaterEnded,       // a later occurrence: the series ends at the one before it
};

struct SeriesSplitPlan
{
    enum class ActOn { Nothing, Series, Continuation, PlainRow };

    SplitCase kind = SplitCase::NotRecurring;
    AppointmentRecord series;                    // the series row as read
    std::optional<AppointmentRecord> seriesAfter; // the series row as it is to be stored
    bool deleteSeries = false;
    std::optional<AppointmentRecord> continuation; // the rest of the series after the occurrence
    std::optional<AppointmentRecord> plainRow;     // the occurrence as an appointment of its own
    ActOn actOn = ActOn::Nothing;                  // the row the caller goes on to work with

    bool writesNothing() const { return kind == SplitCase::NotRecurring || kind == SplitCase::NotAnOccurrence; }
};

// The lead of a series' reminder (its `Remind` set): the stored amount and unit, else what the row's
// own reminder shows.
qint64 seriesReminderLeadMs(const AppointmentRecord &series);

// The split of the series row at request.date. New rows carry no ID and no `Modified`; the
// executor stamps `Modified` at each write.
SeriesSplitPlan planSeriesSplit(const AppointmentRecord &series, const SplitRequest &request, bool sundayFirst);

enum class SplitStatus {
    Done,
    NotRecurring,
    NotAnOccurrence,
    NoSuchRow, // the series row is gone; nothing was written
    Failed,    // a database failure; everything was rolled back (error says why)
};

struct SplitResult
{
    SplitStatus status = SplitStatus::Failed;
    std::optional<qint64> actOnId; // the plain row, the series row or the continuation; none when deleted
    QString error;
};

// Applies a plan in one transaction: the series row is updated by its ID (the changed columns
// only) or deleted, then the continuation and the plain row are inserted, in that order.
SplitResult applySeriesSplit(Database &db, const SeriesSplitPlan &plan, const Clock &clock);

// The same writes inside a transaction the caller holds and rolls back unless every write
// succeeded (Status Done).
SplitResult applySeriesSplitInTransaction(Database &db, const SeriesSplitPlan &plan, const Clock &clock);

// Reads the series row, plans and applies the split, all inside one transaction.
SplitResult splitRecurringSeries(Database &db, qint64 seriesId, const SplitRequest &request, bool sundayFirst,
                                 const Clock &clock);
