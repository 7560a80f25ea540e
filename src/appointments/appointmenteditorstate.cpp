/*
 * Builds what an appointment editor shows, from a stored row (`fromRecord`) or for a new
 * appointment (`newOnDay`), and changes it by the rules of its fields. The functions keep nothing
 * themselves: the caller owns the state and hands it in, and `moveBegin`, `placeOnDay`,
 * `chooseKind`, `setCompletion` and `markCompleted` alter it in place. What could not be
 * understood in a stored row is marked with -1 or a remembered substitute, so that saving can tell
 * it from a value the user chose.
 */
#include "appointments/appointmenteditorstate.h"

#include <QTime>

#include <algorithm>

int AppointmentEditorState::kind() const
{
    return AppointmentEditorRules::kindOfRepeat(recurrence.repeat);
}

namespace AppointmentEditorRules {

int kindOfRepeat(RepeatCode code)
{
    // Two codes can share one index, so the index cannot be turned back into the code:
    // `EveryNDays` and `EveryWeekday` both give 1.
    switch (code) {
    case RepeatCode::Once: return 0;
    case RepeatCode::EveryNDays:
    case RepeatCode::EveryWeekday: return 1;
    case RepeatCode::Weekly: return 2;
    case RepeatCode::MonthlyOnDay:
    case RepeatCode::MonthlyOnWeekday: return 3;
    case RepeatCode::YearlyOnDay:
    case RepeatCode::YearlyOnWeekday: return 4;
    case RepeatCode::Unknown: break;
    }
    return -1;
}

static int percent(qint64 value)
{
    // Limited while still 64 bits wide: 4294967297 gives 100, where narrowing first would give 1.
    return int(std::clamp<qint64>(value, 0, 100));
}

AppointmentEditorState fromRecord(const AppointmentRecord &record, const QString &defaultSoundFile,
                                  bool soundSwitchOn)
{
    AppointmentEditorState state;
    state.modeCaption = QString::fromLatin1(EditAppointmentCaption);
    state.recordId = record.id;
    state.title = record.task.value_or(QString());
    state.description = record.description.value_or(QByteArray());
    // A missing begin takes the end, and a missing end then takes this begin, so a row with
    // neither shows the same default moment twice.
    const Moment begin = record.bDate.value_or(record.endDate.value_or(Moment()));
    state.begin = begin;
    state.end = record.endDate.value_or(begin);
    if (record.loaded.damagedDates.contains(QLatin1String("B_Date")))
        state.damagedBeginShown = state.begin;
    if (record.loaded.damagedDates.contains(QLatin1String("End_Date")))
        state.damagedEndShown = state.end;
    state.completion = percent(record.completion.value_or(0));

    const QString priority = record.priority.value_or(QString());
    // Only the exact texts "0", "1" and "2" match. A missing priority or one like "01" stays -1,
    // and `rowToSave` then keeps the stored text.
    state.priority = -1;
    for (int i = 0; i < 3; ++i)
        if (priority == QString::number(i))
            state.priority = i;

    state.reminderBox = reminderBoxFromCheck(record.remindCheck);
    const ReminderSettings reminder = reminderSettingsForEditor(record, defaultSoundFile, soundSwitchOn);
    state.amount = std::clamp(reminder.amount, 0, 100);
    state.unit = reminder.unit;
    state.alarm = AlarmState::fromReminderSettings(reminder);

    const QString repeat = record.repeat.value_or(QString());
    state.recurrence = record.recurrencePattern();
    if (repeat.isEmpty())
        state.recurrence.repeat = RepeatCode::Once; // an empty `Repeat` never reached the kind box
    state.datesEnabled = state.recurrence.repeat == RepeatCode::Once;
    state.stored = record;
    return state;
}

AppointmentEditorState newOnDay(QDate day, Moment now, const NewAppointmentDefaults &defaults)
{
    AppointmentEditorState state;
    // Seconds are dropped: at 14:37:52 the appointment begins at 14:37:00.
    const QTime time = now.time();
    // A day outside the calendar starts at the clock's moment instead.
    state.begin = Moment::fromDateTime(day, QTime(time.hour(), time.minute())).value_or(now);
    // A begin at 23:45 on the last day ends at 23:59:59, not 00:15. The inner `max` keeps the end
    // from falling before a begin that is itself past the last field moment.
    state.end = std::min(state.begin.addMinutes(30), std::max(state.begin, lastFieldMoment()));
    state.reminderBox = defaults.reminder ? ReminderBox::Checked : ReminderBox::Unchecked;
    state.amount = std::clamp(defaults.amount, 0, 100);
    state.unit = std::clamp(defaults.unit, 0, 3);
    state.alarm.playSound = defaults.playSound ? QStringLiteral("Y") : QStringLiteral("N");
    state.alarm.soundFile = defaults.soundFile;
    state.alarm.alarmAction = QStringLiteral("0");
    return state;
}

Moment lastFieldMoment()
{
    static const Moment last = *Moment::fromDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    return last;
}

void moveBegin(AppointmentEditorState &state, Moment newBegin)
{
    // The date field ends with the year 9999: the end stops there rather than roll into a year
    // the field would show as an end before the begin.
    state.end = std::min(state.end.addMSecs(newBegin.msecs() - state.begin.msecs()), lastFieldMoment());
    // Set last, because the shift above is measured from the old begin: 10:00 to 11:00 moved to
    // 14:00 shifts by four hours and ends at 15:00.
    state.begin = newBegin;
}

void placeOnDay(AppointmentEditorState &state, QDate day, Moment start, Moment finish)
{
    state.begin = start;
    // A finish before the start gives an appointment of no length.
    state.end = std::max(finish, start);
    if (start.date() != day)
        moveBegin(state, Moment::fromDateTime(day, start.time()).value_or(start));
}

KindChoice chooseKind(AppointmentEditorState &state, int kind)
{
    if (state.end < state.begin)
        return KindChoice::EndBeforeBegin;
    // Tested before the presets, so picking the kind already shown keeps its details:
    // `EveryWeekday` is not reset to `EveryNDays`.
    if (kind == state.kind())
        return KindChoice::Unchanged;
    RecurrencePattern &p = state.recurrence;
    if (kind == 0) {
        // The other pattern fields keep their old values here; `writeRecurrence` ignores them for
        // a one-time appointment.
        p.repeat = RepeatCode::Once;
        state.datesEnabled = true;
        return KindChoice::OneTime;
    }
    const QDate day = state.begin.date();
    p.perType = SeriesEnd::Never;
    switch (kind) {
    case 1:
        p.repeat = RepeatCode::EveryNDays;
        p.countVal = 1;
        break;
    case 2:
        p.repeat = RepeatCode::Weekly;
        p.countVal = 1;
        // Qt counts Monday 1 to Sunday 7, while this passes Sunday as 1 to Saturday as 7:
        // Wednesday 3 becomes 4, and Sunday 7 becomes 1.
        p.weekDays = RecurrencePattern::weekDayBit(day.dayOfWeek() % 7 + 1);
        break;
    case 3:
        p.repeat = RepeatCode::MonthlyOnDay;
        p.countVal = 1;
        p.dayM = day.day();
        break;
    default:
        p.repeat = RepeatCode::YearlyOnDay;
        p.monthY = day.month();
        p.dayM = day.day();
        break;
    }
    return KindChoice::OpenDialog;
}

std::optional<int> percentFromText(const QString &text)
{
    bool ok = false;
    // "250" becomes 100 and "-5" becomes 0, but a number too long for 64 bits fails to parse and
    // gives none, as empty text does.
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return percent(value);
}

bool setCompletion(AppointmentEditorState &state, int value, bool shown)
{
    state.completion = std::clamp(value, 0, 100);
    if (state.completion == 100 && shown && state.reminderBox == ReminderBox::Checked) {
        state.reminderBox = ReminderBox::Unchecked;
        return true;
    }
    return false;
}

// The result speaks of the reminder box only: going from 40 to 100 with an unchecked box returns
// false.
bool markCompleted(AppointmentEditorState &state)
{
    bool changed = setCompletion(state, 100, true);
    if (state.reminderBox == ReminderBox::Checked) {
        state.reminderBox = ReminderBox::Unchecked;
        changed = true;
    }
    return changed;
}

} // namespace AppointmentEditorRules
