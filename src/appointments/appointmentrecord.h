#pragma once

// One `Tasks` row as a value: every column, with NULL (no value) kept apart from an empty value.

#include "appointments/recurrence.h"
#include "data/database.h"
#include "data/moment.h"
#include "data/rowappender.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>


struct AppointmentRecord
{
    std::optional<qint64> id; // assigned by the database; none for a row not stored yet
    std::optional<QString> ownerId;
    std::optional<QString> type;
    std::optional<QString> task;
    std::optional<QByteArray> description;
    std::optional<Moment> bDate;
    std::optional<Moment> endDate;
    std::optional<QString> priority;
    std::optional<qint64> completion;
    std::optional<Moment> remind;
    std::optional<QString> remindCheck;
    std::optional<QString> remindAgain;
    std::optional<qint64> remindBefore;
    std::optional<QString> remindBeforeVal;
    std::optional<QString> alarmAction;
    std::optional<QString> alarmTasks;
    std::optional<QString> playSound;
    std::optional<QString> soundFile;
    std::optional<QString> repeat;
    std::optional<qint64> countVal;
    std::optional<QString> weekDays;
    std::optional<qint64> dayM;
    std::optional<qint64> monthY;
    std::optional<qint64> wNum;
    std::optional<qint64> dow;
    std::optional<QString> perType;
    std::optional<qint64> repeatCount;
    std::optional<Moment> perDate;
    std::optional<Moment> modified;
    std::optional<QString> sVisible;
    std::optional<qint64> sColor;
    std::optional<qint64> sLeft;
    std::optional<qint64> sTop;
    std::optional<qint64> sWidth;
    std::optional<qint64> sHeight;
    std::optional<QString> sOnTop;
    std::optional<qint64> sTransparency;

    // The columns as they were read, so that an update writes only what its caller changed since:
    // a sticker may have moved or recoloured the row meanwhile. Set by fromRow; never compared.
    struct LoadedColumns
    {
        std::shared_ptr<const AppointmentRecord> record;
        // Date columns that hold a value but no readable date (out of range, or not a number):
        // they read as none, and only a change by the user writes them.
        QStringList damagedDates;
        friend bool operator==(const LoadedColumns &, const LoadedColumns &) { return true; }
    };
    LoadedColumns loaded;

    // Reads every column of the row; a column the row lacks reads as NULL. Keeps what it read
    // in loaded.
    static AppointmentRecord fromRow(const Row &row);
    // Every column but ID, NULLs written as NULL: a whole row to insert or to store.
    RowValues toRowValues() const;
    // The columns whose value differs from before's: what an update of this row has to write.
    RowValues changesFrom(const AppointmentRecord &before) const;
    // Only the named columns, NULLs written as NULL.
    RowValues columnValues(const QStringList &columns) const;

    // The row as the recurrence rules read it (NULL numbers as 0, a NULL begin as day 0, a NULL end
    // as the begin).
    RecurrencePattern recurrencePattern() const;
    RecurrenceRow recurrenceRow() const;
    // A series as the recurrence rules see it: a known code other than "0" with a well-formed
    // pattern. NULL, unknown and malformed patterns occur at their anchor only, or never.
    bool isRecurring() const;

    friend bool operator==(const AppointmentRecord &, const AppointmentRecord &) = default;
};

namespace AppointmentStore {

inline constexpr const char *TableName = "Tasks";

// The row with this ID, none when it is gone; a failed read says why.
ReadResult<std::optional<AppointmentRecord>> read(Database &db, qint64 id);
// Stores a new row and returns the ID the database gave it.
std::optional<qint64> insert(Database &db, const AppointmentRecord &record);
// The same through the caller's appender (of the table `Tasks`): for many rows in one
// transaction, one prepared statement for them all.
std::optional<qint64> insert(RowAppender &appender, const AppointmentRecord &record);
// Stores the record over the row with its ID: the columns that differ from those it was read
// with, or every column of a record that was not read. NoSuchRow when the row is gone (no other
// row is touched) or the record has no ID.
WriteResult update(Database &db, const AppointmentRecord &record);

} // namespace AppointmentStore

// The three-state "Remind before:" box and the stored reminder state `Remind_Check`.
enum class ReminderBox { Unchecked, Checked, Grayed };

// "Y" checked, "G" grayed, anything else unchecked.
ReminderBox reminderBoxFromCheck(const std::optional<QString> &remindCheck);
// Checked "Y", grayed "G", unchecked "N".
QString remindCheckFromBox(ReminderBox box);
// A click never grays the box: grayed and unchecked become checked, checked unchecked.
ReminderBox clickedReminderBox(ReminderBox box);

// The reminder fields the editor shows and stores.
struct ReminderSettings
{
    int amount = 15;    // `Remind_Before`
    int unit = 0;       // index of `Remind_Before_Val`: 0 minutes .. 3 weeks; -1 none
    QString alarmAction = QStringLiteral("0");
    QString alarmTasks; // lines, each ended by CR LF
    QString playSound = QStringLiteral("N");
    QString soundFile;

    friend bool operator==(const ReminderSettings &, const ReminderSettings &) = default;
};

// The fields an opened editor fills from a row: the stored ones for a checked or grayed box (the
// default sound file when no sound is chosen), the defaults for an unchecked box.
ReminderSettings reminderSettingsForEditor(const AppointmentRecord &record, const QString &defaultSoundFile,
                                           bool soundSwitchOn);

// Writes the reminder columns for the box on saving. remindMoment is the moment the reminder
// rule computed; it is stored for a checked box only. A grayed box leaves `Remind` as it is.
void applyReminderOnSave(AppointmentRecord &record, ReminderBox box, const ReminderSettings &settings,
                         std::optional<Moment> remindMoment);

// `Alarm_Tasks` as the copies of a row store it: split at CR LF, CR or LF, each line followed by
// CR LF. NULL and the empty value stay as they are.
std::optional<QString> normalizedAlarmTasks(const std::optional<QString> &value);
