#include "reminders/birthdayreminders.h"

#include "addressbook/firstbirthdayreminder.h"
#include "data/database.h"
#include "data/recordkind.h"
#include "data/reminderqueue.h"
#include "data/shownline.h"
#include "platform/clock.h"
#include "reminders/snooze.h"

#include <algorithm>

namespace {
const QString AddressTable = QStringLiteral("AddressBook");
} // namespace

int birthdayLeadDays(std::optional<qint64> amount, bool weeks)
{
    const qint64 days = std::clamp<qint64>(amount.value_or(0), 0, 100);
    return int(days) * (weeks ? 7 : 1);
}

Moment nextBirthdayReminder(QDate birthday, Moment fired, int leadDays, QDate today)
{
    using FirstBirthdayReminder::birthdayIn;
    int year = fired.date().year();
    QDate next = birthdayIn(birthday, year);
    if (next <= today) {
        // No year before today's can give a later day (the lead only moves it back): an old
        // reminder starts there instead of walking every year in between.
        year = std::max(year, today.year());
        next = birthdayIn(birthday, year).addDays(-leadDays);
        while (next <= today)
            next = birthdayIn(birthday, ++year).addDays(-leadDays);
    }
    return Moment::fromSerialDay(serialDayOf(next)).addMSecs(ReminderTimeOfDayMs);
}

AddressReminderStore::AddressReminderStore(Database &db, const Clock &clock, FileTest fileExists)
    : m_db(db), m_clock(clock), m_fileExists(std::move(fileExists))
{
    if (!m_fileExists)
        m_fileExists = soundFileExists;
}

ReminderFill AddressReminderStore::fill()
{
    ReminderFill out;
    const Moment now = m_clock.now();
    ReminderQueue queue(m_db, ReminderQueue::Table::AddressBook);
    const QList<qint64> due = queue.dueIds(now);
    Transaction wave(m_db);
    queue.disarmUnreadable();
    for (const qint64 id : due) {
        // A row that cannot be read now stays queued for the next tick.
        const ReadResult<std::optional<Row>> read = m_db.readById(AddressTable, id);
        if (read.failed() || !*read)
            continue;
        const Row &row = **read;
        const std::optional<Moment> fired = row.optionalMoment(QStringLiteral("Remind"));
        // Listed, not spent: a run that ends before the answer lists it again at the next start.
        RowValues listed;
        listed.setText(QStringLiteral("Remind_Check"), ListedRemindCheck)
            .setMoment(QStringLiteral("Modified"), m_clock.now());
        if (m_db.updateById(AddressTable, id, listed) != WriteResult::Ok) {
            out.errors.append(m_db.lastError());
            continue;
        }
        collectAlarm(out,
                     {row.text(QStringLiteral("Play_Sound")), row.text(QStringLiteral("Sound_File")),
                      row.text(QStringLiteral("Alarm_Action")), row.text(QStringLiteral("Alarm_Tasks")), fired},
                     now, m_fileExists);
        out.listed.append({id, shownLine(row.text(QStringLiteral("Title")))});
    }
    if (wave.isActive() && !wave.commit()) {
        // Nothing of the wave landed: the rows stay due and come again at the next tick.
        out = ReminderFill{};
        out.errors.append(m_db.lastError());
    }
    return out;
}

bool AddressReminderStore::dismiss(const QList<qint64> &ids)
{
    const QDate today = m_clock.now().date();
    Transaction write(m_db);
    for (const qint64 id : ids) {
        const ReadResult<std::optional<Row>> read = m_db.readById(AddressTable, id);
        if (read.failed() || !*read)
            continue;
        const Row &row = **read;
        if (row.text(QStringLiteral("Remind_Check")) != ListedRemindCheck)
            continue;
        const std::optional<Moment> fired = row.optionalMoment(QStringLiteral("Remind"));
        const std::optional<Moment> birthday = row.optionalMoment(QStringLiteral("Birthday"));
        RowValues moved;
        moved.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"))
            .setText(QStringLiteral("Remind_Again"), QStringLiteral("N"))
            .setMoment(QStringLiteral("Modified"), m_clock.now());
        if (birthday && fired) {
            const int lead = birthdayLeadDays(row.optionalInteger(QStringLiteral("Remind_Before")),
                                              row.text(QStringLiteral("Remind_Before_Val")) == QLatin1String("1"));
            moved.setMoment(QStringLiteral("Remind"), nextBirthdayReminder(birthday->date(), *fired, lead, today));
        } else {
            // Nothing to move on to: listed now, never again.
            moved.setNull(QStringLiteral("Remind"));
        }
        if (m_db.updateById(AddressTable, id, moved) == WriteResult::Failed) {
            m_lastError = m_db.lastError();
            return false;
        }
    }
    if (write.isActive() && !write.commit()) {
        m_lastError = m_db.lastError();
        return false;
    }
    return true;
}

bool AddressReminderStore::snooze(const QList<qint64> &ids, Moment at, QList<qint64> *armed)
{
    // Only a record still listed: the editor's save ends the listing (reminder off "N", on "Y").
    static const QString Sql = QStringLiteral(
        "UPDATE AddressBook SET Remind = ?, Remind_Check = 'Y', Remind_Again = 'Y', Modified = ? WHERE ID = ? "
        "AND Remind_Check = 'L'");
    return snoozeRows(m_db, Sql, ids, at, m_clock.now(), armed, &m_lastError);
}

std::optional<ListedReminder> AddressReminderStore::stillListed(qint64 id)
{
    const ReadResult<std::optional<Row>> read = m_db.readById(AddressTable, id);
    if (read.failed() || !*read)
        return std::nullopt;
    const Row &row = **read;
    // Saved with its reminder ticked: the editor armed it anew.
    if (row.text(QStringLiteral("Remind_Check")) == QLatin1String("Y"))
        return std::nullopt;
    return ListedReminder{id, shownLine(row.text(QStringLiteral("Title")))};
}
