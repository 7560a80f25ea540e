#include "appointments/duedetach.h"

#include "data/database.h"
#include "platform/clock.h"

DetachResult detachDueOccurrence(Database &db, qint64 seriesId, Moment now, bool sundayFirst, const Clock &clock)
{
    using Status = DetachResult::Status;
    Transaction tx(db);
    if (!tx.isActive())
        return {Status::Failed, std::nullopt, QStringLiteral("No transaction could be started.")};
    const auto read = AppointmentStore::read(db, seriesId);
    if (read.failed())
        return {Status::Failed, std::nullopt, read.error()};
    if (!*read)
        return {Status::NoSuchRow, std::nullopt, {}};
    const AppointmentRecord &series = **read;
    if (!series.remind || *series.remind > now)
        return {Status::NotDue, std::nullopt, {}};

    const RecurrenceRow row = series.recurrenceRow();
    // A series armed at a later occurrence than its first (one brought in while its earlier
    // reminders were past) is due from that occurrence on, at the series' lead.
    const QDate due = std::max(RecurrenceRules::dueOccurrence(row, *series.remind, now, sundayFirst),
                               RecurrenceRules::dueOccurrence(row, row.begin.addMSecs(-seriesReminderLeadMs(series)),
                                                              now, sundayFirst));
    const SeriesSplitPlan plan = planSeriesSplit(series, SplitRequest{due, false, true}, sundayFirst);
    // A row the rules cannot split (an import's malformed pattern) is reminded as it stands, so
    // the reminder pass always goes on.
    if (plan.writesNothing())
        return {Status::NotRecurring, seriesId, {}};

    const SplitResult split = applySeriesSplitInTransaction(db, plan, clock);
    switch (split.status) {
    case SplitStatus::Done: break;
    case SplitStatus::NoSuchRow: return {Status::NoSuchRow, std::nullopt, {}};
    default: return {Status::Failed, std::nullopt, split.error};
    }
    if (!tx.commit())
        return {Status::Failed, std::nullopt, db.lastError()};
    return {Status::Detached, split.actOnId, {}};
}
