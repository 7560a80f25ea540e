/*
 * Turns the editor's state into a `Tasks` row and stores it by insert or update. `save` first
 * refuses an end before the begin or a reminder that cannot be computed, then narrows the list of
 * columns to write, and only then touches the database. A new series is stored first, then its
 * cancelled days are cut out and its added dates appended, all before one commit. Each failing
 * path returns without committing.
 */
#include "appointments/appointmentsave.h"

#include "appointments/seriessplit.h"
#include "data/database.h"
#include "platform/clock.h"

namespace AppointmentSave {

const QStringList &editorColumns()
{
    // The columns a save may touch. Owner, type, `Remind_Again` and the `S_` columns are not among
    // them, so an update leaves those as they are in the database, even if they changed while the
    // editor was open.
    static const QStringList columns{
        QStringLiteral("Task"),          QStringLiteral("Description"),  QStringLiteral("B_Date"),
        QStringLiteral("End_Date"),      QStringLiteral("Priority"),     QStringLiteral("Completion"),
        QStringLiteral("Remind"),        QStringLiteral("Remind_Check"), QStringLiteral("Remind_Before"),
        QStringLiteral("Remind_Before_Val"), QStringLiteral("Alarm_Action"), QStringLiteral("Alarm_Tasks"),
        QStringLiteral("Play_Sound"),    QStringLiteral("Sound_File"),   QStringLiteral("Repeat"),
        QStringLiteral("Count_Val"),     QStringLiteral("Week_Days"),    QStringLiteral("Day_M"),
        QStringLiteral("Month_Y"),       QStringLiteral("W_NUM"),        QStringLiteral("DOW"),
        QStringLiteral("Per_Type"),      QStringLiteral("Repeat_Count"), QStringLiteral("Per_Date"),
        QStringLiteral("Modified"),
    };
    return columns;
}

// `kind` has to be the index of `p.repeat` and not -1; `rowToSave` skips the call for an unknown
// code, which leaves the stored recurrence columns alone.
static void writeRecurrence(AppointmentRecord &r, const RecurrencePattern &p, int kind)
{
    const QString empty = QStringLiteral("");
    // Cleared up front, since each code below fills only the fields it uses: a series changed from
    // weekly to monthly would otherwise keep its old week days.
    r.weekDays = empty;
    r.dayM = 0;
    r.monthY = 0;
    r.wNum = 0;
    r.dow = 0;
    // Nothing is taken from the pattern here, because `chooseKind` leaves the former series'
    // numbers in it when the user goes back to one time.
    if (kind == 0) {
        r.repeat = QStringLiteral("0");
        r.perDate.reset();
        r.repeatCount = 0;
        r.perType = QStringLiteral("0");
        r.countVal = 0;
        return;
    }
    r.perType = seriesEndText(p.perType);
    // End date and count are stored together for either sort of end; a series without an end
    // stores neither, whatever the pattern still holds.
    if (p.perType != SeriesEnd::Never) {
        r.perDate = p.perDate;
        r.repeatCount = p.repeatCount;
    } else {
        r.perDate.reset();
        r.repeatCount = 0;
    }
    r.repeat = repeatCodeText(p.repeat);
    switch (p.repeat) {
    case RepeatCode::EveryNDays: r.countVal = p.countVal; break;
    case RepeatCode::EveryWeekday: r.countVal = 0; break;
    case RepeatCode::Weekly:
        r.countVal = p.countVal;
        r.weekDays = RecurrencePattern::weekDaysText(p.weekDays);
        break;
    case RepeatCode::MonthlyOnDay:
        r.countVal = p.countVal;
        r.dayM = p.dayM;
        break;
    case RepeatCode::MonthlyOnWeekday:
        r.countVal = p.countVal;
        r.wNum = p.wNum;
        r.dow = p.dow;
        break;
    // Yearly codes store no interval. A series preset from 24 December gets month 12, day 24 and a
    // count of 0.
    case RepeatCode::YearlyOnDay:
        r.countVal = 0;
        r.monthY = p.monthY;
        r.dayM = p.dayM;
        break;
    case RepeatCode::YearlyOnWeekday:
        r.countVal = 0;
        r.wNum = p.wNum;
        r.dow = p.dow;
        r.monthY = p.monthY;
        break;
    case RepeatCode::Once:
    case RepeatCode::Unknown: break;
    }
}

// Compares what the reminder moment is computed from: begin, lead and recurrence. The end is left
// out on purpose of the rule, so a longer appointment keeps its armed reminder. A stored "Y"
// without a moment does not count as armed.
static bool keepsArmedReminder(const AppointmentRecord &saved, const AppointmentRecord &current)
{
    return current.remindCheck == QStringLiteral("Y") && current.remind && saved.bDate == current.bDate
        && saved.remindBefore == current.remindBefore && saved.remindBeforeVal == current.remindBeforeVal
        && saved.repeat == current.repeat && saved.countVal == current.countVal && saved.weekDays == current.weekDays
        && saved.dayM == current.dayM && saved.monthY == current.monthY && saved.wNum == current.wNum
        && saved.dow == current.dow && saved.perType == current.perType && saved.repeatCount == current.repeatCount
        && saved.perDate == current.perDate;
}

// `given` must point to a bool, as it is written unconditionally. It tells the two empty results
// apart: false when no reminder could be computed, true when an imported one has nothing left to
// remind of.
std::optional<Moment> reminderToSave(const AppointmentEditorState &state, Moment now, bool sundayFirst, bool *given)
{
    *given = false;
    // An unknown unit (-1) is reckoned as minutes for the computation only; the stored text is
    // kept by `rowToSave`.
    const std::optional<Moment> remind = RecurrenceRules::computeReminderTime(
        state.begin, state.amount, std::max(state.unit, 0), state.recurrence, sundayFirst);
    if (!remind || !state.remindsAsImported)
        return remind;
    const std::optional<Moment> kept =
        RecurrenceRules::importedReminder({state.begin, state.end, state.recurrence}, *remind, now, sundayFirst);
    *given = !kept;
    return kept;
}

AppointmentEditorState addedOccurrenceState(const AppointmentEditorState &series,
                                            const AppointmentEditorState::AddedOccurrence &added)
{
    AppointmentEditorState one = series;
    one.begin = added.begin;
    // With a series from 09:00 to 10:30, an added begin at 14:00 without an end of its own ends at
    // 15:30.
    one.end = added.end.value_or(added.begin.addMSecs(series.end.msecs() - series.begin.msecs()));
    if (!added.title.isEmpty())
        one.title = added.title;
    if (added.description)
        one.description = *added.description;
    if (added.priority)
        one.priority = *added.priority;
    // The series' rule must not stay in the copy, or each added date would be stored as another
    // series.
    one.recurrence = RecurrencePattern();
    one.cancelledDays.clear();
    one.addedOccurrences.clear();
    // A grayed box is checked again too: that the series' reminder was given says nothing about
    // this date, so the imported-reminder rule decides afresh.
    if (one.reminderBox != ReminderBox::Unchecked) {
        one.reminderBox = ReminderBox::Checked;
        one.remindsAsImported = true;
    }
    return one;
}

AppointmentRecord rowToSave(const AppointmentEditorState &state, const QByteArray &description, Moment now,
                            bool sundayFirst, bool *reminderRefused)
{
    // Starting from the stored row keeps the values the editor does not understand; a new
    // appointment starts from an empty record.
    AppointmentRecord r = state.stored.value_or(AppointmentRecord{});
    if (reminderRefused)
        *reminderRefused = false;
    r.task = state.title;
    r.description = description;
    r.bDate = state.begin;
    r.endDate = state.end;

    std::optional<Moment> remind;
    // A local copy, since a given reminder is stored as grayed while the state stays unchanged. If
    // the moment is missing for the other reason, the row is still returned, and the caller has to
    // look at `reminderRefused` before storing it.
    ReminderBox box = state.reminderBox;
    if (box == ReminderBox::Checked) {
        bool given = false;
        remind = reminderToSave(state, now, sundayFirst, &given);
        if (given)
            box = ReminderBox::Grayed;
        else if (!remind && reminderRefused)
            *reminderRefused = true;
    }
    ReminderSettings settings;
    settings.amount = state.amount;
    settings.unit = state.unit;
    state.alarm.writeTo(settings);
    // Fetched before `applyReminderOnSave` overwrites it. A stored unit "7" shows as -1, would be
    // saved as an empty text, and is put back as "7" below.
    const std::optional<QString> storedUnit = r.remindBeforeVal;
    applyReminderOnSave(r, box, settings, remind);
    if (state.unit < 0 && state.reminderBox != ReminderBox::Unchecked && state.stored)
        r.remindBeforeVal = storedUnit;

    r.completion = state.completion;
    // An unknown priority leaves the stored text in place. With no stored row to fall back on, -1
    // is saved as "0".
    if (state.priority >= 0 || !state.stored)
        r.priority = QString::number(std::max(state.priority, 0));
    const int kind = state.kind();
    if (kind >= 0)
        writeRecurrence(r, state.recurrence, kind);
    r.modified = now;
    return r;
}

namespace {

// The save's moment for every row it writes.
class SaveClock final : public Clock
{
public:
    explicit SaveClock(Moment now) : m_now(now) {}
    Moment now() const override { return m_now; }

private:
    Moment m_now;
};

// Takes the cancelled days out of the series just stored as `id`, each as "Delete this
// occurrence" does: a later day ends the series there and goes on in a continuation row, which
// the next day then cuts. A day that is no occurrence (the dates were changed in the editor)
// cancels nothing, and the row the editor shows is never deleted. False on a database failure.
bool cancelOccurrences(Database &db, qint64 id, const QList<QDate> &days, Moment now, bool sundayFirst)
{
    const SaveClock clock(now);
    qint64 series = id;
    for (const QDate day : days) {
        // Read anew for each day, because the previous cut has changed the row or moved on to
        // another one. A row that is missing here counts as a failure.
        const ReadResult<std::optional<AppointmentRecord>> row = AppointmentStore::read(db, series);
        if (row.failed() || !row->has_value())
            return false;
        const SeriesSplitPlan plan = planSeriesSplit(**row, SplitRequest{day, true, false}, sundayFirst);
        if (plan.writesNothing() || plan.deleteSeries)
            continue;
        const SplitResult result = applySeriesSplitInTransaction(db, plan, clock);
        if (result.status != SplitStatus::Done)
            return false;
        // This is why the days must come in date order. After the 5th is cut from a weekly series,
        // the 12th lies in the continuation row; an earlier day would be sought in the wrong row.
        if (plan.actOn == SeriesSplitPlan::ActOn::Continuation && result.actOnId)
            series = *result.actOnId;
    }
    return true;
}

// Whether the series as saved (before its cancelled days are taken out) begins an occurrence at
// `begin` on a day it keeps.
bool seriesHas(const AppointmentEditorState &state, Moment begin, bool sundayFirst)
{
    if (state.recurrence.repeat == RepeatCode::Once)
        return begin == state.begin;
    // An added date on a cancelled day is therefore stored, as for an occurrence moved from 09:00
    // to 15:00 of the same day.
    if (state.cancelledDays.contains(begin.date()))
        return false;
    const std::optional<Occurrence> o =
        RecurrenceRules::occursOnDay({state.begin, state.end, state.recurrence}, begin.date(), sundayFirst);
    // The time counts as well as the day: an added 15:00 beside a series occurrence at 09:00 is an
    // appointment of its own.
    return o && o->begin == begin;
}

// Stores the series' added dates as one-time rows beside it. Each reminds as an imported
// appointment does (one already past arrives given), unless the series' reminder is off. False
// on a database failure.
bool appendAddedOccurrences(Database &db, const AppointmentEditorState &state, const QByteArray &description,
                            Moment now, bool sundayFirst)
{
    for (const AppointmentEditorState::AddedOccurrence &added : state.addedOccurrences) {
        if (seriesHas(state, added.begin, sundayFirst))
            continue;
        // `rowToSave` stores its description argument, not the one in the state, so the
        // occurrence's own text has to be chosen here as well.
        const AppointmentRecord row =
            rowToSave(addedOccurrenceState(state, added), added.description.value_or(description), now, sundayFirst,
                      nullptr);
        if (!db.append(QLatin1String(AppointmentStore::TableName), row.columnValues(editorColumns())))
            return false;
    }
    return true;
}

} // namespace

AppointmentSaveResult save(Database &db, const AppointmentEditorState &state, const QByteArray &description,
                           Moment now, bool sundayFirst, bool asNew)
{
    AppointmentSaveResult result;
    if (state.end < state.begin) {
        result.outcome = AppointmentSaveResult::EndBeforeBegin;
        return result;
    }
    bool refused = false;
    const AppointmentRecord row = rowToSave(state, description, now, sundayFirst, &refused);
    if (refused) {
        result.outcome = AppointmentSaveResult::ReminderTooEarly;
        return result;
    }
    QStringList columns = editorColumns();
    // Without a record ID, even an editor in edit mode stores a new row.
    const bool update = !asNew && state.isEditMode() && state.recordId;
    if (state.reminderBox == ReminderBox::Grayed && update)
        columns.removeOne(QStringLiteral("Remind")); // a grayed box leaves `Remind` as stored
    // A damaged stored date is written only once the user has changed its field.
    if (!asNew && state.damagedBeginShown == state.begin)
        columns.removeOne(QStringLiteral("B_Date"));
    // An undamaged date has no substitute, and an empty optional equals no moment, so its column
    // stays in the list. A row stored as new gets the date shown.
    if (!asNew && state.damagedEndShown == state.end)
        columns.removeOne(QStringLiteral("End_Date"));
    const QString table = QLatin1String(AppointmentStore::TableName);

    // Opened before the current row is read, so that the check of the armed reminder and the
    // update belong to one transaction.
    Transaction transaction(db);
    if (update && state.reminderBox == ReminderBox::Checked) {
        // An armed reminder whose begin, lead and recurrence stay as they are keeps its moment: a
        // snooze given while the editor was open is not recomputed into the past.
        const ReadResult<std::optional<AppointmentRecord>> current = AppointmentStore::read(db, *state.recordId);
        // A failed or empty read is not reported here: `Remind` is simply written, and the update
        // itself tells whether the row is gone.
        if (!current.failed() && current->has_value() && keepsArmedReminder(row, **current))
            columns.removeOne(QStringLiteral("Remind"));
    }
    const RowValues values = row.columnValues(columns);
    if (asNew || !state.isEditMode() || !state.recordId) {
        const std::optional<qint64> id = db.append(table, values);
        // The order matters: the cuts need the new ID, and the commit comes last, so it is not
        // reached once a step has failed.
        if (!id || !cancelOccurrences(db, *id, state.cancelledDays, now, sundayFirst)
            || !appendAddedOccurrences(db, state, description, now, sundayFirst) || !transaction.commit()) {
            result.error = db.lastError();
            return result;
        }
        result.outcome = AppointmentSaveResult::Saved;
        result.id = *id;
        return result;
    }
    // Cancelled days and added dates play no part in an update; they are applied to new rows only.
    switch (db.updateById(table, *state.recordId, values)) {
    case WriteResult::Ok:
        // A failed commit leaves the switch and shares the error exit below with a failed update.
        if (!transaction.commit())
            break;
        result.outcome = AppointmentSaveResult::Saved;
        result.id = *state.recordId;
        return result;
    case WriteResult::NoSuchRow:
        result.outcome = AppointmentSaveResult::RowGone;
        return result;
    case WriteResult::Failed: break;
    }
    result.error = db.lastError();
    return result;
}

} // namespace AppointmentSave
