#pragma once

// The save behind OK and Apply of the appointment editor: the row built from the editor's state,
// checked, and written by ID. Nothing here shows a message; the editor does, by the outcome.

#include "appointments/appointmenteditorstate.h"

#include <QByteArray>
#include <QString>

class Database;

struct AppointmentSaveResult
{
    enum Outcome {
        Saved,
        EndBeforeBegin,   // message #1, focus on the end date; nothing written
        ReminderTooEarly, // message #2, focus on the amount; nothing written
        RowGone,          // edit mode and the row was deleted meanwhile; nothing written
        Failed,           // the database refused; nothing written, `error` says why
    };
    Outcome outcome = Failed;
    qint64 id = 0; // the saved row's ID
    QString error;
};

namespace AppointmentSave {

// The columns the editor owns; it never writes `OwnerID`, `Type`, `Remind_Again` or the sticker
// columns.
const QStringList &editorColumns();

// The row to store: the stored row (edit mode) with the editor's columns set from the state.
// `description` is what goes into `Description`. Unknown stored values (priority, unit, `Repeat`)
// are kept as read. Sets *reminderRefused when the reminder lead reaches the previous occurrence.
AppointmentRecord rowToSave(const AppointmentEditorState &state, const QByteArray &description, Moment now,
                            bool sundayFirst, bool *reminderRefused = nullptr);

// The reminder a ticked box saves: the lead before the begin, taken by the imported-reminder
// rule when `state.remindsAsImported`. None when no reminder can be computed, or when it arrives
// given (*given set).
std::optional<Moment> reminderToSave(const AppointmentEditorState &state, Moment now, bool sundayFirst, bool *given);

// The one-time appointment an added date of the series saves as: the series' fields on the
// date, its reminder (unless off) by the imported-reminder rule.
AppointmentEditorState addedOccurrenceState(const AppointmentEditorState &series,
                                            const AppointmentEditorState::AddedOccurrence &added);

// Checks and writes: add mode (or `asNew`) inserts, with the series' cancelled days taken out
// and its added dates stored beside it; edit mode updates the editor's columns of the row
// `state.recordId` only.
AppointmentSaveResult save(Database &db, const AppointmentEditorState &state, const QByteArray &description,
                           Moment now, bool sundayFirst, bool asNew = false);

} // namespace AppointmentSave
