#pragma once

// The two option dialogs of the appointment editor, as a hook the editor calls. The editor works
// without them (the defaults answer "nothing changed"); the program installs the real dialogs.
//
// Contract for an implementation:
// - Both calls are modal and run on the GUI thread; `editor` is the calling editor window (the
//   dialogs centre on it). Neither call writes to the database.
// - editRecurrence: `current` holds the editor's begin, end and recurrence state as they are
//   now (the preset of the recurrence kind box is already in the pattern). Return the new
//   begin, end and pattern when the user saves, nothing when the dialog is cancelled. The
//   editor then takes all three, shows the kind of the pattern's `Repeat`, disables its six date
//   and time controls and enables Apply; on nothing it restores what it had before the preset.
// - editAlarm: `current` is the editor's alarm state; return the new one on OK, nothing on
//   Cancel. A returned state enables Apply.

#include "appointments/alarmstate.h"
#include "appointments/recurrence.h"
#include "data/moment.h"

#include <optional>

class QWidget;

struct RecurrenceEdit
{
    Moment begin;
    Moment end;
    RecurrencePattern pattern;

    friend bool operator==(const RecurrenceEdit &, const RecurrenceEdit &) = default;
};

class AppointmentEditorDialogs
{
public:
    virtual ~AppointmentEditorDialogs() = default;

    virtual std::optional<RecurrenceEdit> editRecurrence(QWidget *editor, const RecurrenceEdit &current)
    {
        Q_UNUSED(editor);
        Q_UNUSED(current);
        return std::nullopt;
    }

    virtual std::optional<AlarmState> editAlarm(QWidget *editor, const AlarmState &current)
    {
        Q_UNUSED(editor);
        Q_UNUSED(current);
        return std::nullopt;
    }
};
