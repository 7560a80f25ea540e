/*
 * Runs the recurrence and alarm dialogs and turns their answers into values for the editor. Each
 * call builds its dialog on the stack, loads the current values, passes it to the virtual run()
 * and reads the result only after Accepted. The current values come in as const references, so a
 * cancelled dialog changes nothing.
 */
#include "appointments/ui/appointmentdialogs.h"

#include "appointments/ui/alarmoptionsdialog.h"
#include "appointments/ui/recurrencedialog.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

AppointmentDialogs::AppointmentDialogs(AppContext &context, const HelpService &help, SoundPlayer &sound)
    : m_context(context), m_help(help), m_sound(sound)
{
}

std::optional<RecurrenceEdit> AppointmentDialogs::editRecurrence(QWidget *editor, const RecurrenceEdit &current)
{
    // An end equal to the begin passes; only an earlier one is refused.
    if (current.end < current.begin) {
        // The editor refuses this itself; nothing is handed out either way.
        showMessage(editor, MessageKind::Warning,
                    uiText("Appointments error message #1", "The End Date is earlier than the Start Date."));
        return std::nullopt;
    }
    CalendarSettings calendar;
    // Only the clock's address is handed over here, so the context has to outlive the dialog.
    calendar.clock = &m_context.clock();
    calendar.sundayFirst = m_context.localeValues().sundayFirst;
    calendar.shortDayNames = m_context.localeValues().shortDayNames;
    calendar.todayPrefix = todayPrefixText();
    RecurrenceDialog dialog(m_help, calendar, editor);
    dialog.setUp(current);
    centreWindow(&dialog, editor);
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.handBack(current.pattern);
}

std::optional<AlarmState> AppointmentDialogs::editAlarm(QWidget *editor, const AlarmState &current)
{
    AlarmOptionsDialog dialog(m_help, m_sound, editor);
    dialog.fill(current);
    centreWindow(&dialog, editor);
    if (run(dialog) != QDialog::Accepted)
        return current;
    return dialog.written(current);
}

int AppointmentDialogs::run(QDialog &dialog)
{
    return dialog.exec();
}
