#pragma once

// The new appointment that a contact, password or note dropped on a day of the calendar opens:
// nothing is stored until the user saves it.

#include "appointments/appointmenteditorstate.h"
#include "data/recordkind.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// "This record is linked to: <title>." with the title as a link "AmbrDB-<kind>-<id>", in one
// paragraph, as stored bytes.
QByteArray linkedDescription(RecordKind kind, qint64 id, const QString &title, const QString &leadText);

// Titled as the record, on day at now's hour and minute for 30 minutes, one time, normal
// priority, not started, reminded the editor's first amount of minutes before; the sound as the
// options set it for new appointments, no alarm action.
AppointmentEditorState linkedAppointment(RecordKind kind, qint64 id, const QString &title, QDate day, Moment now,
                                         bool playSound, const QString &soundFile, const QString &leadText);
