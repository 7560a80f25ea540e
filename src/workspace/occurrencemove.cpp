/*
 * Writes a changed or moved appointment occurrence back to the database and reports the outcome.
 * The public functions first deal with an open editor or an unchanged time, then pass a callback
 * that edits the record to writeOccurrence(). That function reads the row, splits a series where
 * needed, applies the callback and saves, all before one commit. Events go out only after the
 * commit has succeeded.
 */
#include "workspace/occurrencemove.h"

#include "appointments/appointmentrecord.h"
#include "appointments/seriessplit.h"
#include "data/database.h"
#include "data/recordkind.h"
#include "platform/clock.h"
#include "shell/appcontext.h"

namespace {

OccurrenceMove failed(Database &db) { return {OccurrenceMove::Failed, 0, false, db.lastError()}; }

bool raiseOpenEditor(AppContext &context, qint64 id)
{
    for (RecordWindow *editor : context.windows().openAppointmentEditors()) {
        if (editor->recordId() == id) {
            editor->restoreAndRaise();
            return true;
        }
    }
    return false;
}

// Everything after the editor check; the caller has checked the editors.
OccurrenceMove writeOccurrence(AppContext &context, qint64 id, QDate shownDay,
                               const std::function<void(AppointmentRecord &)> &change)
{
    Database *db = context.database();
    if (!db)
        return {OccurrenceMove::Failed, 0, false, QStringLiteral("The database is not open.")};

    // Opened before the first read, so the row that is planned from, the split and the update
    // belong to one transaction. The early returns below leave without a commit, so a split whose
    // update fails is not kept.
    Transaction transaction(*db);
    if (!transaction.isActive())
        return failed(*db);
    const auto read = AppointmentStore::read(*db, id);
    if (read.failed())
        return {OccurrenceMove::Failed, 0, false, read.error()};
    if (!read->has_value())
        return {OccurrenceMove::Gone, id, false, {}};

    qint64 target = id;
    bool split = false;
    const AppointmentRecord &row = **read;
    // Only a stored "0" skips the planner. A missing value goes through it too, and a NotRecurring
    // answer then leads to the same plain update, with no split.
    if (row.repeat.value_or(QString()) != QLatin1String("0")) {
        const SeriesSplitPlan plan = planSeriesSplit(row, SplitRequest{shownDay, false, false},
                                                     context.localeValues().sundayFirst);
        if (plan.kind == SplitCase::NotAnOccurrence)
            return {OccurrenceMove::Gone, id, false, {}};
        if (plan.kind != SplitCase::NotRecurring) {
            const SplitResult result = applySeriesSplitInTransaction(*db, plan, context.clock());
            if (result.status == SplitStatus::NoSuchRow)
                return {OccurrenceMove::Gone, id, false, {}};
            if (result.status != SplitStatus::Done || !result.actOnId)
                return {OccurrenceMove::Failed, 0, false, result.error};
            // From here on the change goes to the row the split names, which may or may not have
            // the ID passed in.
            target = *result.actOnId;
            split = true;
        }
    }

    // After a split the row is read again: even where it keeps its ID it stopped recurring.
    std::optional<AppointmentRecord> current;
    if (!split) {
        current = row;
    } else {
        auto reread = AppointmentStore::read(*db, target);
        if (reread.failed())
            return {OccurrenceMove::Failed, 0, false, reread.error()};
        current = *reread;
        if (!current)
            return failed(*db);
    }
    AppointmentRecord after = *current;
    change(after);
    // Stamped after the callback, so whatever the callback puts in this field is replaced.
    after.modified = context.clock().now();
    const WriteResult written = AppointmentStore::update(*db, after);
    if (written == WriteResult::NoSuchRow)
        return {OccurrenceMove::Gone, id, false, {}};
    // The commit is tried only after a successful update; either failure ends here, before
    // anything is announced.
    if (written != WriteResult::Ok || !transaction.commit())
        return failed(*db);

    context.setMarksDirty(true);
    DataEvents &events = context.events();
    // When the occurrence got a row of its own, two records changed: the series it left and the
    // new row. With the same ID, one event covers both.
    if (split && target != id)
        emit events.recordChanged(RecordKind::Appointment, id);
    emit events.recordChanged(RecordKind::Appointment, target);
    emit events.remindersChanged(RecordKind::Appointment);
    return {OccurrenceMove::Moved, target, split, {}};
}

} // namespace

OccurrenceMove changeOccurrence(AppContext &context, qint64 id, QDate shownDay,
                                const std::function<void(AppointmentRecord &)> &change)
{
    if (raiseOpenEditor(context, id))
        return {OccurrenceMove::EditorOpen, id, false, {}};
    return writeOccurrence(context, id, shownDay, change);
}

OccurrenceMove moveOccurrence(AppContext &context, qint64 id, Moment oldStart, Moment oldFinish, Moment newStart,
                              Moment newFinish, QDate shownDay)
{
    // Checked before the times are compared, so an open editor comes forward even when the event
    // was dropped where it was.
    if (raiseOpenEditor(context, id))
        return {OccurrenceMove::EditorOpen, id, false, {}};
    // Compared with the event's own times, not the row's: an occurrence dropped where it was
    // leaves its series whole.
    if (newStart == oldStart && newFinish == oldFinish)
        return {OccurrenceMove::Unchanged, id, false, {}};
    return writeOccurrence(context, id, shownDay, [newStart, newFinish](AppointmentRecord &row) {
        if (row.remind) {
            // The lead must be worked out before bDate is overwritten below. A begin at 10:00 with
            // a reminder at 9:45 gives 15 minutes, so a new begin at 14:00 puts the reminder at
            // 13:45.
            const qint64 lead = row.bDate.value_or(Moment()).msecs() - row.remind->msecs();
            row.remind = newStart.addMSecs(-lead);
        }
        row.bDate = newStart;
        row.endDate = newFinish;
    });
}

OccurrenceMove moveOccurrenceToDay(AppContext &context, qint64 id, QDate shownDay, QDate day)
{
    // Counted from the day shown, not from the row's begin: an appointment from the 10th to the
    // 12th, dragged from the 11th to the 13th, moves by 2 days and begins on the 12th. An earlier
    // target gives a negative count. An invalid date gives 0, and so Unchanged.
    const qint64 days = shownDay.daysTo(day);
    if (days == 0)
        return {OccurrenceMove::Unchanged, id, false, {}};
    return changeOccurrence(context, id, shownDay, [days](AppointmentRecord &row) {
        for (std::optional<Moment> *value : {&row.bDate, &row.endDate, &row.remind})
            if (*value)
                **value = (*value)->addDays(days);
    });
}
