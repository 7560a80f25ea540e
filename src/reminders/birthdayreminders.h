#pragma once

#include "data/moment.h"
#include "reminders/reminderstore.h"

#include <QDate>

#include <optional>

class Clock;
class Database;

// The lead of a birthday reminder in days: `Remind_Before` (none or negative is 0, at most 100),
// times 7 when the unit is weeks.
int birthdayLeadDays(std::optional<qint64> amount, bool weeks);

// The yearly reminder after the one at `fired` went off on `today`: the birthday of the fired
// reminder's year when it still lies after today, else the birthday less the lead, a year on
// until it lies after today; at 08:00:00.546. 29 February is 1 March in a common year. So a
// record with a lead is reminded the lead before and again on the day.
Moment nextBirthdayReminder(QDate birthday, Moment fired, int leadDays, QDate today);

// The reminder columns of `AddressBook` as the birthday reminder window reads and writes them.
// Every moment comes from the clock; nothing here emits change events, the caller does.
class AddressReminderStore
{
public:
    using FileTest = AppointmentReminderStore::FileTest;

    AddressReminderStore(Database &db, const Clock &clock, FileTest fileExists = {});

    // Takes over every reminder due now: each listed record is marked listed
    // (ListedRemindCheck, `Remind` kept) until it is answered.
    ReminderFill fill();
    // Dismiss: each record still as the fill left it stays armed ("Y", `Remind_Again` "N") and
    // moves on to its next yearly reminder; one without a birthday is disarmed (`Remind` NULL), so
    // it is listed once.
    bool dismiss(const QList<qint64> &ids);
    // Re-arms the rows at `at` as snoozed (`Remind_Again` "Y"), in one transaction; false when the
    // database refused (nothing armed). Only rows still as the fill left them are written: one
    // deleted, turned off or re-armed by the editor meanwhile is skipped. `armed` receives the
    // rows written.
    bool snooze(const QList<qint64> &ids, Moment at, QList<qint64> *armed = nullptr);
    // The title of a listed record, or none when it is gone or was saved with its reminder on.
    std::optional<ListedReminder> stillListed(qint64 id);

    QString lastError() const { return m_lastError; }

private:
    Database &m_db;
    const Clock &m_clock;
    FileTest m_fileExists;
    QString m_lastError;
};
