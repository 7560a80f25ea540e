#include "reminders/reminderstore.h"

#include "appointments/appointmentrecord.h"
#include "appointments/duedetach.h"
#include "data/database.h"
#include "data/reminderqueue.h"
#include "data/shownline.h"
#include "platform/clock.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString TasksTable = QStringLiteral("Tasks");
// A system action fires only when its reminder is at most this late.
constexpr qint64 AlarmGraceMs = 5 * 60 * 1000;
} // namespace

QStringList alarmTaskLines(const QString &stored)
{
    QStringList lines;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : stored.split(breaks)) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

bool soundFileExists(const QString &file) { return !file.isEmpty() && QFileInfo(file).isFile(); }

bool snoozeRows(Database &db, const QString &sql, const QList<qint64> &ids, Moment at, Moment now,
                QList<qint64> *armed, QString *error)
{
    QList<qint64> written;
    Transaction transaction(db);
    bool ok = transaction.isActive();
    for (qsizetype i = 0; ok && i < ids.size(); ++i) {
        int rows = 0;
        ok = db.exec(sql, {at.toSerial(), now.toSerial(), ids.at(i)}, &rows);
        if (ok && rows > 0)
            written.append(ids.at(i));
    }
    if (!ok || !transaction.commit()) {
        *error = db.lastError();
        return false;
    }
    if (armed)
        *armed = written;
    return true;
}

void collectAlarm(ReminderFill &fill, const ReminderAlarm &alarm, Moment now,
                  const AppointmentReminderStore::FileTest &fileExists)
{
    if (fill.sound.isEmpty() && alarm.playSound == QLatin1String("Y") && fileExists(alarm.soundFile))
        fill.sound = alarm.soundFile;
    if (alarm.action == QLatin1String("1")) {
        fill.filesToOpen.append(alarmTaskLines(alarm.tasks));
    } else if (alarm.action == QLatin1String("2") || alarm.action == QLatin1String("3")
               || alarm.action == QLatin1String("4")) {
        if (alarm.remind && alarm.remind->addMSecs(AlarmGraceMs) >= now)
            fill.alarmActions.append(alarm.action.toInt());
    }
}

AppointmentReminderStore::AppointmentReminderStore(Database &db, const Clock &clock, bool sundayFirst,
                                                   FileTest fileExists)
    : m_db(db), m_clock(clock), m_sundayFirst(sundayFirst), m_fileExists(std::move(fileExists))
{
    if (!m_fileExists)
        m_fileExists = soundFileExists;
}

ReminderFill AppointmentReminderStore::fill()
{
    ReminderFill out;
    const Moment now = m_clock.now();
    ReminderQueue queue(m_db, ReminderQueue::Table::Appointments);
    const QList<qint64> due = queue.dueIds(now);
    // One transaction for the wave (a write each would wait for the disk every time); each row in
    // a savepoint of it, so a row that fails leaves no half-detached series and stops no other.
    Transaction wave(m_db);
    queue.disarmUnreadable();
    for (const qint64 queuedId : due) {
        Transaction rowWrite(m_db);
        // A row that cannot be read now stays queued for the next tick.
        const ReadResult<std::optional<AppointmentRecord>> queuedRead = AppointmentStore::read(m_db, queuedId);
        if (queuedRead.failed())
            continue;
        const std::optional<AppointmentRecord> &queued = *queuedRead;
        if (!queued)
            continue;
        qint64 id = queuedId;
        if (queued->repeat.value_or(QStringLiteral("0")) != QLatin1String("0")) {
            const DetachResult detached = detachDueOccurrence(m_db, queuedId, now, m_sundayFirst, m_clock);
            switch (detached.status) {
            case DetachResult::Status::Detached:
                id = detached.remindId.value_or(queuedId);
                break;
            case DetachResult::Status::NotRecurring:
                break;
            case DetachResult::Status::NotDue:
            case DetachResult::Status::NoSuchRow:
                continue;
            case DetachResult::Status::Failed:
                out.errors.append(detached.error);
                continue;
            }
        }
        std::optional<AppointmentRecord> row = queued;
        if (id != queuedId) {
            const ReadResult<std::optional<AppointmentRecord>> read = AppointmentStore::read(m_db, id);
            row = read.failed() ? std::nullopt : *read;
        }
        if (!row)
            continue;

        // Listed, not spent: a run that ends before the answer lists it again at the next start.
        RowValues listed;
        listed.setText(QStringLiteral("Remind_Check"), ListedRemindCheck)
            .setMoment(QStringLiteral("Modified"), m_clock.now());
        if (m_db.updateById(TasksTable, id, listed) != WriteResult::Ok || !rowWrite.commit()) {
            out.errors.append(m_db.lastError());
            continue;
        }

        collectAlarm(out,
                     {row->playSound.value_or(QString()), row->soundFile.value_or(QString()),
                      row->alarmAction.value_or(QString()), row->alarmTasks.value_or(QString()), row->remind},
                     now, m_fileExists);
        out.listed.append({id, shownLine(row->task.value_or(QString()))});
    }
    if (wave.isActive() && !wave.commit()) {
        // Nothing of the wave landed: the rows stay due and come again at the next tick.
        out = ReminderFill{};
        out.errors.append(m_db.lastError());
    }
    return out;
}

bool AppointmentReminderStore::dismiss(const QList<qint64> &ids)
{
    Transaction write(m_db);
    for (const qint64 id : ids) {
        // Only a row still as the fill left it: an editor may have armed it anew or switched it off.
        const ReadResult<std::optional<AppointmentRecord>> read = AppointmentStore::read(m_db, id);
        if (read.failed() || !*read || (*read)->remindCheck.value_or(QString()) != ListedRemindCheck)
            continue;
        RowValues given;
        given.setText(QStringLiteral("Remind_Check"), QStringLiteral("G"))
            .setNull(QStringLiteral("Remind"))
            .setMoment(QStringLiteral("Modified"), m_clock.now());
        if (m_db.updateById(TasksTable, id, given) == WriteResult::Failed) {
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

bool AppointmentReminderStore::snooze(const QList<qint64> &ids, Moment at, QList<qint64> *armed)
{
    // The condition is the state the fill leaves a listed row in; a row the user turned off or
    // completed since must not ring again.
    static const QString Sql = QStringLiteral(
        "UPDATE Tasks SET Remind = ?, Remind_Check = 'Y', Modified = ? WHERE ID = ? "
        "AND Remind_Check = 'L' AND COALESCE(Completion, 0) < 100");
    return snoozeRows(m_db, Sql, ids, at, m_clock.now(), armed, &m_lastError);
}

bool AppointmentReminderStore::markCompleted(qint64 id)
{
    RowValues done;
    done.setInt(QStringLiteral("Completion"), 100)
        .setText(QStringLiteral("Remind_Check"), QStringLiteral("G"))
        .setNull(QStringLiteral("Remind"))
        .setMoment(QStringLiteral("Modified"), m_clock.now());
    if (m_db.updateById(TasksTable, id, done) == WriteResult::Failed) {
        m_lastError = m_db.lastError();
        return false;
    }
    return true;
}

std::optional<ListedReminder> AppointmentReminderStore::stillListed(qint64 id)
{
    const ReadResult<std::optional<AppointmentRecord>> read = AppointmentStore::read(m_db, id);
    const std::optional<AppointmentRecord> row = read.failed() ? std::nullopt : *read;
    if (!row || row->remindCheck.value_or(QString()) == QLatin1String("Y"))
        return std::nullopt;
    return ListedReminder{id, shownLine(row->task.value_or(QString()))};
}

QString unansweredRemindersQuery()
{
    return QStringLiteral("SELECT 1 FROM Tasks WHERE Remind_Check = ? UNION ALL "
                          "SELECT 1 FROM AddressBook WHERE Remind_Check = ? LIMIT 1");
}

bool rearmUnansweredReminders(Database &db)
{
    const QVariantList listed{QString(ListedRemindCheck)};
    // Nothing to do is no write: a read-only file opens without a message.
    Cursor left = db.select(unansweredRemindersQuery(), listed + listed);
    if (left.isValid() && !left.next() && !left.hasError())
        return true;
    Transaction write(db);
    // A listed row always has its `Remind`; one an outside tool emptied is switched off.
    const bool ok = db.exec(QStringLiteral("UPDATE Tasks SET Remind_Check = 'Y' WHERE Remind_Check = ? "
                                           "AND Remind IS NOT NULL AND COALESCE(Completion, 0) < 100"), listed)
        && db.exec(QStringLiteral("UPDATE Tasks SET Remind_Check = 'G' WHERE Remind_Check = ?"), listed)
        && db.exec(QStringLiteral("UPDATE AddressBook SET Remind_Check = 'Y' WHERE Remind_Check = ? "
                                  "AND Remind IS NOT NULL"), listed)
        && db.exec(QStringLiteral("UPDATE AddressBook SET Remind_Check = 'N' WHERE Remind_Check = ?"), listed);
    return ok && write.isActive() && write.commit();
}
