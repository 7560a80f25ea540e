#include "data/reminderqueue.h"

#include "data/database.h"

QList<ReminderQueue::Entry> ReminderQueue::read(const QString &tail, const QVariantList &values) const
{
    // The condition matches the partial index of each table word for word.
    const QString sql = (m_table == Table::Appointments ? QStringLiteral("SELECT ID, Remind FROM Tasks")
                                                        : QStringLiteral("SELECT ID, Remind FROM AddressBook"))
        + QStringLiteral(" WHERE Remind IS NOT NULL AND Remind_Check = 'Y'") + tail;
    QList<Entry> out;
    Cursor c = m_db.select(sql, values);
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
