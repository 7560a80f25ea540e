#pragma once

#include "appointments/seriessplit.h"

#include "data/moment.h"

#include <optional>

class Clock;
class Database;

struct DetachResult
{
    enum class Status {
        Detached,     // the due occurrence is a row of its own now: remindId
        NotRecurring, // nothing to split (unknown code, malformed pattern): remind the row itself
        NotDue,       // the row has no reminder at or before now; nothing was written
        NoSuchRow,
        Failed,       // rolled back; error says why
    };
    Status status = Status::Failed;
    std::optional<qint64> remindId; // the row the reminder window fires for
    QString error;
};

// Gives the due occurrence of a recurring row a row of its own: the latest occurrence, within the
// series' end, whose reminder moment (its begin less the series' stored lead) is not after now.
// The split runs in its reminder variant: the part of the series before the occurrence counts as
// reminded, the rest is re-armed at its next occurrence. One transaction.
DetachResult detachDueOccurrence(Database &db, qint64 seriesId, Moment now, bool sundayFirst, const Clock &clock);
