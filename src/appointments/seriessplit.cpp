/*
 * Cuts a recurring appointment at one occurrence in two stages. planSeriesSplit touches no
 * database: from the row as read it works out which row to change or delete and which rows to add.
 * applySeriesSplitInTransaction then writes that plan and turns its choice of row into an ID. The
 * two outer functions differ in where the transaction starts: applySeriesSplit opens it around the
 * writes of a finished plan, while splitRecurringSeries opens it before reading the row. Both
 * commit only after status Done.
 */
#include "appointments/seriessplit.h"

#include "data/database.h"
#include "platform/clock.h"

// Overwrites the same ten columns that setSeriesRecurrence copies. A recurrence column added to
// one belongs in the other, or a plain row would keep a remnant of its series.
void setPlainRecurrence(AppointmentRecord &r)
{
    r.repeat = QStringLiteral("0");
    r.perDate = std::nullopt;
    r.repeatCount = 0;
    r.perType = QStringLiteral("0");
    r.countVal = 0;
    r.weekDays = QString(QLatin1String(""));
    r.dayM = 0;
    r.monthY = 0;
    r.wNum = 0;
    r.dow = 0;
}

// The lead of the series' reminder: the stored amount and unit. A unit the editor never stores,
// or an amount whose lead reaches beyond the calendar (a damaged row), falls back to the lead the
// row's own reminder shows.
qint64 seriesReminderLeadMs(const AppointmentRecord &series)
{
    // Longer than the calendar holds (0001 to 9999), and far from overflowing a moment.
    constexpr qint64 MaxLeadMs = 3700000 * Moment::MsPerDay;
    // A missing amount counts as 0, which with a known unit puts the reminder at the begin itself.
    const qint64 n = series.remindBefore.value_or(0);
    const QString unit = series.remindBeforeVal.value_or(QString());
    qint64 unitMs = 0;
    if (unit == QLatin1String("0"))
        unitMs = 60000;
    else if (unit == QLatin1String("1"))
        unitMs = 3600000;
    else if (unit == QLatin1String("2"))
        unitMs = Moment::MsPerDay;
    else if (unit == QLatin1String("3"))
        unitMs = 7 * Moment::MsPerDay;
    qint64 lead = 0;
    // An amount of 2 with unit "1" gives 2 * 3600000 = 7200000 ms. unitMs still 0 marks an unknown
    // unit, and the overflow test comes first because the range test needs a valid product.
    // Negative leads pass within the same bound.
    if (unitMs && !__builtin_mul_overflow(n, unitMs, &lead) && lead >= -MaxLeadMs && lead <= MaxLeadMs)
        return lead;
    // Reads the reminder without testing it, so callers must have it set. A begin at 10:00 with a
    // reminder at 09:45 gives 900000 ms.
    return series.bDate.value_or(Moment()).msecs() - series.remind->msecs();
}

namespace {

// The columns every new row takes from the series.
AppointmentRecord copiedColumns(const AppointmentRecord &s)
{
    // Begin, end, reminder moment and recurrence are not set here; planSeriesSplit fills them in
    // for each new row.
    AppointmentRecord r;
    r.type = s.type;
    r.task = s.task;
    r.priority = s.priority;
    r.completion = s.completion.value_or(0);
    r.remindCheck = s.remindCheck;
    r.remindBefore = s.remindBefore.value_or(0);
    r.remindBeforeVal = s.remindBeforeVal;
    r.alarmAction = s.alarmAction;
    r.alarmTasks = normalizedAlarmTasks(s.alarmTasks);
    r.playSound = s.playSound;
    r.soundFile = s.soundFile;
    r.description = s.description;
    // A new row never has an open sticker.
    r.sVisible = QStringLiteral("N");
    r.sColor = s.sColor;
    r.sLeft = s.sLeft;
    r.sTop = s.sTop;
    r.sWidth = s.sWidth;
    r.sHeight = s.sHeight;
    r.sOnTop = s.sOnTop;
    r.sTransparency = s.sTransparency;
    return r;
}

// The end date is copied too, so pass the series as it was read, not the shortened copy: the
// continuation must run to the original end.
void setSeriesRecurrence(AppointmentRecord &r, const AppointmentRecord &s)
{
    r.repeat = s.repeat;
    r.repeatCount = s.repeatCount;
    r.perDate = s.perDate;
    r.perType = s.perType;
    r.countVal = s.countVal;
    r.weekDays = s.weekDays;
    r.dayM = s.dayM;
    r.monthY = s.monthY;
    r.wNum = s.wNum;
    r.dow = s.dow;
}

// Call this straight after the failing operation, while lastError() still describes it.
SplitResult failed(Database &db) { return {SplitStatus::Failed, std::nullopt, db.lastError()}; }

SplitResult noTransaction(Database &db)
{
    return {SplitStatus::Failed, std::nullopt,
            db.isOpen() ? db.lastError() : QStringLiteral("The database is not open.")};
}

} // namespace

SplitResult applySeriesSplitInTransaction(Database &db, const SeriesSplitPlan &plan, const Clock &clock)
{
    // These refusals return before the database is touched, which lets applySeriesSplit pass such
    // plans on without a transaction.
    if (plan.kind == SplitCase::NotRecurring)
        return {SplitStatus::NotRecurring, std::nullopt, {}};
    if (plan.kind == SplitCase::NotAnOccurrence)
        return {SplitStatus::NotAnOccurrence, std::nullopt, {}};
    if (!plan.series.id)
        return {SplitStatus::NoSuchRow, std::nullopt, {}};
    const qint64 seriesId = *plan.series.id;
    const QString table = QLatin1String(AppointmentStore::TableName);

    // An empty result means carry on; otherwise it holds what the caller is to return. A vanished
    // row is kept apart from a database failure.
    const auto checked = [&](WriteResult r) -> std::optional<SplitResult> {
        if (r == WriteResult::NoSuchRow)
            return SplitResult{SplitStatus::NoSuchRow, std::nullopt, {}};
        if (r == WriteResult::Failed)
            return failed(db);
        return std::nullopt;
    };
    // The series row goes first: if it is gone, the function returns before any new row is
    // inserted.
    if (plan.deleteSeries) {
        if (auto bad = checked(db.deleteById(table, seriesId)))
            return *bad;
    } else if (plan.seriesAfter) {
        AppointmentRecord after = *plan.seriesAfter;
        // Stamped before the comparison with the row as read, so that the new time counts among
        // the changes.
        after.modified = clock.now();
        if (auto bad = checked(db.updateById(table, seriesId, after.changesFrom(plan.series))))
            return *bad;
    }
    // Takes the row by value, so the stamp goes on a copy and the plan stays as it was.
    const auto insert = [&](AppointmentRecord row) {
        row.modified = clock.now();
        return AppointmentStore::insert(db, row);
    };
    std::optional<qint64> continuationId, plainId;
    // The assignment keeps the new ID for the result below, and the test asks whether there is
    // one, not whether it is zero.
    if (plan.continuation && !(continuationId = insert(*plan.continuation)))
        return failed(db);
    if (plan.plainRow && !(plainId = insert(*plan.plainRow)))
        return failed(db);

    SplitResult result{SplitStatus::Done, std::nullopt, {}};
    switch (plan.actOn) {
    case SeriesSplitPlan::ActOn::Series: result.actOnId = seriesId; break;
    case SeriesSplitPlan::ActOn::Continuation: result.actOnId = continuationId; break;
    case SeriesSplitPlan::ActOn::PlainRow: result.actOnId = plainId; break;
    case SeriesSplitPlan::ActOn::Nothing: break;
    }
    return result;
}

// For a weekly series on the 1st, 8th, 15th and 22nd, picking the 15th ends the series on the 8th,
// makes a plain row for the 15th unless deleteMode is set, and starts a continuation on the 22nd.
// The early returns rely on plan.kind already holding the right refusal.
SeriesSplitPlan planSeriesSplit(const AppointmentRecord &series, const SplitRequest &request, bool sundayFirst)
{
    SeriesSplitPlan plan;
    plan.series = series;
    const RecurrenceRow row = series.recurrenceRow();
    const RepeatCode code = row.pattern.repeat;
    if (code == RepeatCode::Once || code == RepeatCode::Unknown || !row.pattern.isWellFormed())
        return plan;

    plan.kind = SplitCase::NotAnOccurrence;
    // The occurrence that covers the picked day, located again at its own begin day so that the
    // neighbours belong to it (an occurrence may cover a day after the one it begins on).
    const auto occurrence = RecurrenceRules::occursOnDay(row, request.date, sundayFirst);
    if (!occurrence)
        return plan;
    const auto around = RecurrenceRules::occurrenceNeighbours(row, occurrence->begin.date(), sundayFirst);
    // The neighbours are used only if they were found around the very occurrence that covers the
    // picked day; otherwise the split is refused.
    if (!around || around->occurrenceBegin != occurrence->begin)
        return plan;

    const Moment anchor = row.begin;
    const bool first = occurrence->begin == anchor;
    // The end date is inclusive and compared by day alone: with an end on the 22nd, a next
    // occurrence at 09:00 on the 22nd still remains. Without an end date there is always a next
    // one.
    const bool nextRemains = !series.perDate || around->nextBegin.serialDay() <= series.perDate->serialDay();
    const std::optional<qint64> lead = series.remind ? std::optional<qint64>(seriesReminderLeadMs(series)) : std::nullopt;
    const auto reminderFor = [&](Moment begin) -> std::optional<Moment> {
        return lead ? std::optional<Moment>(begin.addMSecs(-*lead)) : std::nullopt;
    };

    // Built before the case is known; the case of a sole remaining occurrence takes it out again.
    if (!request.deleteMode) {
        AppointmentRecord plain = copiedColumns(series);
        plain.bDate = occurrence->begin;
        plain.endDate = occurrence->end;
        plain.remind = reminderFor(occurrence->begin);
        setPlainRecurrence(plain);
        plan.plainRow = plain;
        plan.actOn = SeriesSplitPlan::ActOn::PlainRow;
    }

    if (first) {
        // Nothing lies before the first occurrence, so the series row itself moves on and no
        // continuation is needed.
        if (nextRemains) {
            plan.kind = SplitCase::FirstMovedOn;
            AppointmentRecord after = series;
            after.bDate = around->nextBegin;
            after.endDate = around->nextEnd;
            if (lead)
                after.remind = reminderFor(around->nextBegin);
            plan.seriesAfter = after;
            if (request.deleteMode)
                plan.actOn = SeriesSplitPlan::ActOn::Series;
        } else if (request.deleteMode) {
            plan.kind = SplitCase::FirstDeleted;
            plan.deleteSeries = true;
            plan.actOn = SeriesSplitPlan::ActOn::Nothing;
        } else {
            // The row already describes this occurrence; it only stops recurring.
            plan.kind = SplitCase::FirstTurnedPlain;
            AppointmentRecord after = series;
            setPlainRecurrence(after);
            plan.seriesAfter = after;
            // The series row now stands for the occurrence, so a separate plain row would store it
            // twice.
            plan.plainRow = std::nullopt;
            plan.actOn = SeriesSplitPlan::ActOn::Series;
        }
        return plan;
    }

    plan.kind = SplitCase::LaterEnded;
    AppointmentRecord after = series;
    // The end date is inclusive, so the day of the previous occurrence keeps that one and shuts
    // out the picked one.
    after.perDate = Moment::fromSerialDay(around->previousBegin.serialDay());
    if (!series.perDate)
        after.perType = QStringLiteral("2");
    if (request.fromReminder) {
        // Every occurrence left in this part lies before the due one.
        after.remindCheck = QStringLiteral("G");
        after.remind = std::nullopt;
    }
    plan.seriesAfter = after;
    if (nextRemains) {
        // Copied from the series as read, so the reminder changes made to the ended part above do
        // not reach the continuation.
        AppointmentRecord rest = copiedColumns(series);
        rest.bDate = around->nextBegin;
        rest.endDate = around->nextEnd;
        rest.remind = reminderFor(around->nextBegin);
        setSeriesRecurrence(rest, series);
        plan.continuation = rest;
        if (request.deleteMode)
            plan.actOn = SeriesSplitPlan::ActOn::Continuation;
    } else if (request.deleteMode) {
        // No later part exists, so the shortened series is the only row left to work with.
        plan.actOn = SeriesSplitPlan::ActOn::Series;
    }
    return plan;
}

SplitResult applySeriesSplit(Database &db, const SeriesSplitPlan &plan, const Clock &clock)
{
    if (plan.writesNothing())
        return applySeriesSplitInTransaction(db, plan, clock);
    Transaction tx(db);
    if (!tx.isActive())
        return noTransaction(db);
    SplitResult result = applySeriesSplitInTransaction(db, plan, clock);
    if (result.status != SplitStatus::Done)
        return result; // the guard rolls back whatever was written
    if (!tx.commit())
        return failed(db);
    return result;
}

SplitResult splitRecurringSeries(Database &db, qint64 seriesId, const SplitRequest &request, bool sundayFirst,
                                 const Clock &clock)
{
    // Opened before the read, so that the row planned from and the row written belong to one
    // transaction.
    Transaction tx(db);
    if (!tx.isActive())
        return noTransaction(db);
    const auto series = AppointmentStore::read(db, seriesId);
    // The read has three outcomes: an error, no row, or a row. Both checks must come before the
    // double dereference below.
    if (series.failed())
        return {SplitStatus::Failed, std::nullopt, series.error()};
    if (!*series)
        return {SplitStatus::NoSuchRow, std::nullopt, {}};
    SplitResult result = applySeriesSplitInTransaction(db, planSeriesSplit(**series, request, sundayFirst), clock);
    if (result.status != SplitStatus::Done)
        return result;
    if (!tx.commit())
        return failed(db);
    return result;
}
