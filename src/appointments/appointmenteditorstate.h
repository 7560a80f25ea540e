#pragma once

// What one appointment editor holds while the user edits, and the rules of its fields, apart from
// any widget: the window shows this state and calls these rules.

#include "appointments/alarmstate.h"
#include "appointments/appointmentrecord.h"
#include "appointments/recurrence.h"
#include "data/moment.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The English mode captions: they decide between adding and updating, whatever the window shows.
inline constexpr const char *AddAppointmentCaption = "Appointments - add new appointment";
inline constexpr const char *EditAppointmentCaption = "Appointments - edit appointment";

// The defaults of a new appointment from the options.
struct NewAppointmentDefaults
{
    bool reminder = true;  // the default-reminder switch
    int amount = 15;
    int unit = ReminderUnit::Minutes;
    bool playSound = false;
    QString soundFile;
};

struct AppointmentEditorState
{
    QString modeCaption = QString::fromLatin1(AddAppointmentCaption);
    std::optional<qint64> recordId;
    QString title;
    QByteArray description;   // the stored bytes the editor was filled with
    Moment begin;             // `OriginalBegin`
    Moment end;               // `OriginalEnd`
    ReminderBox reminderBox = ReminderBox::Checked;
    int amount = 15;          // 0..100
    int unit = ReminderUnit::Minutes; // -1: the stored unit is unknown
    int priority = 1;         // 0 High, 1 Normal, 2 Low; -1: the stored value is unknown
    int completion = 0;       // 0..100
    RecurrencePattern recurrence; // `RecurrenceState`
    AlarmState alarm;
    bool datesEnabled = true; // the six date and time controls
    // What the editor shows in place of a damaged stored begin or end: while the field still
    // shows it, the save leaves the stored value alone.
    std::optional<Moment> damagedBeginShown;
    std::optional<Moment> damagedEndShown;
    // The row as it was read (edit mode): unknown values are written back from it.
    std::optional<AppointmentRecord> stored;
    // An appointment brought in from outside: its ticked reminder saves by the imported-reminder
    // rule (RecurrenceRules::importedReminder): a series whose reminder is past reminds at its
    // next occurrence rather than at once, and a past reminder with no occurrence left arrives given.
    bool remindsAsImported = false;
    // A series brought in from outside without some of its occurrences (a calendar file's
    // cancelled dates): saved as a new row, each one is taken out of it as "Delete this
    // occurrence" does, in the same transaction. In date order; each cut may store a row.
    QList<QDate> cancelledDays;
    static constexpr int MaxCancelledDays = 100;
    // Dates the series also falls on outside its rule (a calendar file's RDATE and its moved
    // occurrences): saved as new rows of their own, one-time appointments with the title,
    // description and priority (unless ones of their own) and reminder the save gives the series,
    // in the same transaction. A date the saved series already has is not stored again. In begin order.
    struct AddedOccurrence
    {
        Moment begin;
        std::optional<Moment> end; // none: as long as the series' own
        QString title;             // empty: the series' own (a moved occurrence has its own)
        // None: the series' own. A moved occurrence's own, in the form `description` has.
        std::optional<QByteArray> description;
        std::optional<int> priority; // none: the series' own; as `priority` counts
        friend bool operator==(const AddedOccurrence &, const AddedOccurrence &) = default;
    };
    QList<AddedOccurrence> addedOccurrences;
    static constexpr int MaxAddedOccurrences = 1000;

    bool isEditMode() const { return modeCaption == QLatin1String(EditAppointmentCaption); }
    bool hasDamagedDate() const { return damagedBeginShown || damagedEndShown; }
    // The recurrence kind box's index for `Repeat`: 0 one time .. 4 yearly, -1 unknown.
    int kind() const;
    bool reminderControlsEnabled() const { return reminderBox == ReminderBox::Checked; }

    friend bool operator==(const AppointmentEditorState &, const AppointmentEditorState &) = default;
};

namespace AppointmentEditorRules {

// The kind box index of a `Repeat` code (-1 for an unknown code).
int kindOfRepeat(RepeatCode code);

// An editor filled from a stored row (the opener's duties): edit mode on its ID. Numbers out of
// range show the nearer bound; a missing begin or end takes the other.
AppointmentEditorState fromRecord(const AppointmentRecord &record, const QString &defaultSoundFile,
                                  bool soundSwitchOn);

// A new appointment on `day`, beginning at `now`'s hour and minute, 30 minutes long, with the
// options' reminder and sound.
AppointmentEditorState newOnDay(QDate day, Moment now, const NewAppointmentDefaults &defaults);

// The last moment the editor's date and time fields hold: 31 Dec 9999 23:59:59.
Moment lastFieldMoment();
// The begin moved: the end keeps its distance, up to the last moment the fields hold.
void moveBegin(AppointmentEditorState &state, Moment newBegin);

// A new appointment from the time grid's selected range [start, finish): on `day` at the range's
// time of day when the range lies on another day, keeping its length (a range up to midnight
// ends at the next midnight).
void placeOnDay(AppointmentEditorState &state, QDate day, Moment start, Moment finish);

enum class KindChoice {
    EndBeforeBegin, // refused: message #1, focus on the end date, nothing changed
    Unchanged,      // the code's own kind: nothing happens
    OneTime,        // `Repeat` "0", dates enabled; editor changed
    OpenDialog,     // the preset is in the state; the recurrence dialog follows
};
// A recurrence kind picked in the box: the preset for the begin day.
KindChoice chooseKind(AppointmentEditorState &state, int kind);

// A numeric field's text: the value limited to 0..100, or none when it is not a number.
std::optional<int> percentFromText(const QString &text);

// The completion takes a value (limited to 0..100): reaching 100 in a shown editor unchecks a
// checked reminder (a grayed one stays). Returns whether the reminder box changed.
bool setCompletion(AppointmentEditorState &state, int value, bool shown);
// "Mark as completed": completion 100 and the reminder unchecked (unless grayed).
bool markCompleted(AppointmentEditorState &state);

} // namespace AppointmentEditorRules
