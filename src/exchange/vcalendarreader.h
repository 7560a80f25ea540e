#pragma once

#include "appointments/appointmenteditorstate.h"
#include "data/moment.h"
#include "exchange/propertylines.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// A moment of the program (a naive local time) in `zone` for an absolute time; none when it lies
// outside the moments a file can hold.
std::optional<Moment> utcToLocal(const QDateTime &utc, const QTimeZone &zone);

// The time zones a calendar file defines itself (VTIMEZONE blocks), by their TZID: calendar
// servers and mail programs name them freely ("Eastern Time (US & Canada)"), so only the file's
// offsets and change rules say what the name means.
class CalendarZones
{
public:
    struct Observance
    {
        QDateTime start;        // DTSTART, in the local time before the change
        int offsetFrom = 0;     // seconds east of UTC before the change
        int offsetTo = 0;       // and after it
        // A yearly rule (RRULE FREQ=YEARLY): in `month`, the `week`-th `weekday` (1 Monday .. 7
        // Sunday; week -1 the last), or the first such weekday on or after `monthDay`, or day
        // `monthDay` itself when no weekday is given. month 0: no rule.
        int month = 0, week = 0, weekday = 0, monthDay = 0;
        std::optional<QDate> until;
        QList<QDateTime> dates; // RDATE
    };

    void add(const QByteArray &tzid, QList<Observance> observances);
    bool contains(const QByteArray &tzid) const { return m_zones.contains(tzid); }
    // The offset from UTC (seconds east) of a local time in the zone; none for an unknown zone or
    // one without usable observances.
    std::optional<int> offsetAt(const QByteArray &tzid, const QDateTime &local) const;

private:
    QHash<QByteArray, QList<Observance>> m_zones;
};

// A vCalendar date-time value: yyyymmdd, "T" (or a one-digit day followed by "T"), hhmmss, then a
// "Z" for UTC. `tzid` names the zone of a time without "Z": a zone of the system's zone database,
// a Windows zone name ("Eastern Standard Time"), or one that `fileZones` defines; otherwise (or empty) the
// time is `zone`'s own, and *readAsLocal is set when a name was given. None when a group is
// missing or not a number or the date or time does not exist.
std::optional<Moment> readCalendarMoment(const QString &value, const QByteArray &tzid, const QTimeZone &zone,
                                         const CalendarZones *fileZones = nullptr, bool *readAsLocal = nullptr);

// What a calendar file gave.
struct CalendarFile
{
    QList<AppointmentEditorState> events; // the events read, in file order
    // Entries counted but not read: tasks, journal entries and the like, events that do not read
    // (no begin, a date that does not read), and the events after the limit.
    int notRead = 0;
    EntryFileRefusal refusal = EntryFileRefusal::None; // why no event was read
    int repetitionsNotKept = 0;      // of the events read: a repetition the program cannot repeat
    QStringList zonesReadAsLocal;    // of the events read: zone names neither known nor defined
    // Of the events read: cancelled occurrences (EXDATE) beyond those a series can be cut into.
    int cancellationsNotKept = 0;
    // Of the events read: added dates (RDATE) that do not read, or beyond those an event adds.
    int addedDatesNotKept = 0;
    // Of the events read: base64 values that do not decode, left out.
    int valuesNotDecoded = 0;
    // Of the events read: cancelled dates (EXDATE) that do not read; those occurrences stay.
    int cancelledDatesNotRead = 0;
    // Of the events read: the names of other values that do not read, each once, left out
    // (DTEND and DURATION: the event keeps its default end; PRIORITY: Normal).
    QStringList valuesNotRead;
    // Of the events read: moved occurrences (RECURRENCE-ID) that could not be kept, each by its
    // title and the time it was moved from.
    QStringList overridesNotKept;
    // Of the events read: the names of values longer than the editor holds, cut to their first part.
    QStringList valuesCut;
    // Events left out because EXDATE cancels every occurrence of their series.
    int seriesEveryOccurrenceCancelled = 0;
    // Of the events read: the zones of series that the program repeats in local time although
    // the zone changes to or from summer time on other dates than the local one ("UTC" for a
    // series given in UTC).
    QStringList seriesZonesOffLocal;
};

// The events of a vCalendar file, each one VEVENT block (the calendar's own lines when it has no
// entry block), in file order, up to `limit` events (negative: all; an event that does not read
// takes no place, the entries after the limit are only counted), in new-appointment editors made with `defaults`: title, description (plain UTF-8
// text, one line a paragraph), begin and end in `zone`, priority, the repetition where the
// program can repeat it so (weeks start on Monday for the file's rules unless `sundayFirst`),
// with the days of its cancelled occurrences (EXDATE) for the save to take out and its added dates
// (RDATE, one-time rows beside it; those the series or EXDATE already decides are left out),
// completion 0. A date without a time is a whole-day appointment. A missing end is the begin (a
// whole day for a date); DURATION gives the end when DTEND is missing.
CalendarFile readVCalendarFile(const QByteArray &bytes, const QTimeZone &zone,
                               const NewAppointmentDefaults &defaults = {}, int limit = -1,
                               bool sundayFirst = false);
// Every event of the file that reads; empty when it is refused.
QList<AppointmentEditorState> readVCalendar(const QByteArray &bytes, const QTimeZone &zone,
                                            const NewAppointmentDefaults &defaults = {});
