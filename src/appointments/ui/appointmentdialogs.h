#pragma once

#include "appointments/ui/appointmenteditordialogs.h"

class AppContext;
class HelpService;
class QDialog;
class SoundPlayer;

// The appointment editor's recurrence and alarm options dialogs. Each call creates its dialog,
// centres it on the editor, shows it modally and releases it.
class AppointmentDialogs : public AppointmentEditorDialogs
{
public:
    // All three must outlive this object.
    AppointmentDialogs(AppContext &context, const HelpService &help, SoundPlayer &sound);

    // Save: the dialog's begin, end and pattern; Cancel or the close box: nothing.
    std::optional<RecurrenceEdit> editRecurrence(QWidget *editor, const RecurrenceEdit &current) override;
    // Save: the new alarm state. Cancel hands the state back unchanged, since either answer marks
    // the editor changed.
    std::optional<AlarmState> editAlarm(QWidget *editor, const AlarmState &current) override;

protected:
    // Shows a dialog modally and returns its result (tests drive the dialog here instead).
    virtual int run(QDialog &dialog);

private:
    AppContext &m_context;
    const HelpService &m_help;
    SoundPlayer &m_sound;
};
