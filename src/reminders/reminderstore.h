#pragma once

#include "data/moment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;
class Database;

// `Remind_Check` of a reminder a window lists and nobody has answered yet. It keeps its `Remind`
// and is out of the queue, so it is listed once; Dismiss, Snooze, Mark as completed or the
// snooze at closing end that state. A program that ends without them (killed, crashed, a power
// cut) leaves the rows so, and the next start arms them again (rearmUnansweredReminders).
inline constexpr QLatin1String ListedRemindCheck("L");

// Arms again every reminder of both tables left listed and unanswered by an earlier run, so the
// next wave lists it. For the start, before the first wave; one transaction.
bool rearmUnansweredReminders(Database &db);
// Whether any row is listed and not answered, run at every start: ListedRemindCheck bound twice.
QString unansweredRemindersQuery();

// One appointment listed in the reminder window.
struct ListedReminder
{
    qint64 id = 0;
    QString title;
    friend bool operator==(const ListedReminder &, const ListedReminder &) = default;
};

// What one fill took over.
struct ReminderFill
{
    QList<ListedReminder> listed;   // in the order of their reminders
    QString sound;                  // the first existing sound file of the listed rows, or empty
    QStringList filesToOpen;        // `Alarm_Tasks` lines of rows with the action "1"
    QList<int> alarmActions;        // codes 2-4 of rows at most 5 minutes late
    QStringList errors;             // rows that could not be written; they are not listed
};

// The reminder columns of `Tasks` as the appointment reminder window reads and writes them.
// Every moment comes from the clock; nothing here emits change events, the caller does.
class AppointmentReminderStore
{
public:
    using FileTest = std::function<bool(const QString &)>;

    // `fileExists` decides which sound files count as present (tests inject it).
    AppointmentReminderStore(Database &db, const Clock &clock, bool sundayFirst, FileTest fileExists = {});

    // Takes over every reminder due now: a due occurrence of a series is detached first; each
    // listed row is marked listed (ListedRemindCheck, `Remind` kept), not yet given.
    ReminderFill fill();
    // Dismiss: the rows still as the fill left them are given ("G", `Remind` NULL).
    bool dismiss(const QList<qint64> &ids);
    // Re-arms the rows at `at`, in one transaction; false when the database refused (nothing
    // armed). Only rows still as the fill left them are written: one deleted, turned off,
    // re-armed or completed meanwhile is skipped. `armed` receives the rows written.
    bool snooze(const QList<qint64> &ids, Moment at, QList<qint64> *armed = nullptr);
    bool markCompleted(qint64 id);
    // The row as the list shows it, or none when it is gone or armed again.
    std::optional<ListedReminder> stillListed(qint64 id);

    QString lastError() const { return m_lastError; }

private:
    Database &m_db;
    const Clock &m_clock;
    bool m_sundayFirst;
    FileTest m_fileExists;
    QString m_lastError;
};

// The lines of a stored `Alarm_Tasks`: each line one target, blank lines dropped.
QStringList alarmTaskLines(const QString &stored);

// The alarm columns of a listed row, as both reminder tables store them.
struct ReminderAlarm
{
    QString playSound;
    QString soundFile;
    QString action;
    QString tasks;
    std::optional<Moment> remind; // the reminder that fell due
};
// Adds a listed row's alarm to the fill: its sound when none is chosen yet and the file exists,
// its documents, and its system action when the reminder is at most 5 minutes late at `now`.
void collectAlarm(ReminderFill &fill, const ReminderAlarm &alarm, Moment now,
                  const AppointmentReminderStore::FileTest &fileExists);
// The file test of the stores: an existing file.
bool soundFileExists(const QString &file);

// Runs the snooze statement `sql` (bound: the moment, Modified, the ID) for each row in one
// transaction. `armed` receives the rows it changed; false, with `error` set, when the database
// refused, and then nothing is armed.
bool snoozeRows(Database &db, const QString &sql, const QList<qint64> &ids, Moment at, Moment now,
                QList<qint64> *armed, QString *error);
