#pragma once

#include "appointments/appointmenteditorstate.h"
#include "data/moment.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <optional>

// A moment of the program (a naive local time) in `zone` for an absolute time; none when it lies
// outside the moments a file can hold.
std::optional<Moment> utcToLocal(const QDateTime &utc, const QTimeZone &zone);

// A vCalendar date-time value: yyyymmdd, "T" (or a one-digit day followed by "T"), hhmmss, then a
// "Z" for UTC. `tzid` names the zone of a time without "Z" (unknown or empty: `zone`'s own time).
// None when a group is missing or not a number or the date or time does not exist.
std::optional<Moment> readCalendarMoment(const QString &value, const QByteArray &tzid, const QTimeZone &zone);

// The events of a vCalendar file, each one VEVENT or VTODO block (the calendar's own lines when
// it has no such block), in file order, in new-appointment editors made with `defaults`: title,
// description (plain UTF-8 text, one line a paragraph), begin and end in `zone`, priority;
// "One time", completion 0. Empty when the file is refused: no frame "BEGIN:VCALENDAR" ...
// "END:VCALENDAR", too large, an event without a begin or end, or a date-time that does not read.
QList<AppointmentEditorState> readVCalendar(const QByteArray &bytes, const QTimeZone &zone,
                                            const NewAppointmentDefaults &defaults = {});
