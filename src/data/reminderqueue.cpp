#include "data/reminderqueue.h"

#include "data/database.h"
#include "data/dataset.h"

namespace {
// A moment as stored: a number within the serial days a date can hold. Text, blobs and numbers
// beyond year 9999 read as no moment, so they are neither the queue's head nor due.
const QString Readable = QStringLiteral("typeof(Remind) IN ('integer', 'real') AND Remind >= ? AND Remind < ?");
} // namespace

QList<ReminderQueue::Entry> ReminderQueue::read(const QString &tail, const QVariantList &values) const
{
    // The condition matches the partial index of each table word for word.
    const QString sql = (m_table == Table::Appointments ? QStringLiteral("SELECT ID, Remind FROM Tasks")
                                                        : QStringLiteral("SELECT ID, Remind FROM AddressBook"))
        + QStringLiteral(" WHERE Remind IS NOT NULL AND Remind_Check = 'Y' AND ") + Readable + tail;
    QList<Entry> out;
    Cursor c = m_db.select(sql, QVariantList{StoredNumber::MinSerial, StoredNumber::EndSerial} + values);
    while (c.next())
        out.append({c.id(), c.moment(QStringLiteral("Remind"))});
    return out;
}

std::optional<ReminderQueue::Entry> ReminderQueue::head() const
{
    const QList<Entry> first = read(QStringLiteral(" ORDER BY Remind, ID LIMIT 1"), {});
    if (first.isEmpty())
        return std::nullopt;
    return first.first();
}

QList<ReminderQueue::Entry> ReminderQueue::entries() const
{
    return read(QStringLiteral(" ORDER BY Remind, ID"), {});
}

QList<qint64> ReminderQueue::dueIds(Moment now) const
{
    QList<qint64> ids;
    for (const Entry &e : read(QStringLiteral(" AND Remind <= ? ORDER BY Remind, ID"), {now.toSerial()}))
        ids.append(e.id);
    return ids;
}

bool ReminderQueue::disarmUnreadable()
{
    // Given for an appointment, off for a contact: the row leaves the queue and is never due.
    const QString sql = (m_table == Table::Appointments
                             ? QStringLiteral("UPDATE Tasks SET Remind_Check = 'G'")
                             : QStringLiteral("UPDATE AddressBook SET Remind_Check = 'N'"))
        + QStringLiteral(" WHERE Remind IS NOT NULL AND Remind_Check = 'Y' AND NOT (") + Readable + QLatin1Char(')');
    return m_db.exec(sql, {StoredNumber::MinSerial, StoredNumber::EndSerial});
}
