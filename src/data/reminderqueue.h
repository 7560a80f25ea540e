#pragma once

#include "data/moment.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The armed reminders of one table (Tasks or AddressBook), earliest first: rows with a Remind
// that is a readable moment and Remind_Check "Y". The main timer reads only the head, which an
// index answers at once.
class ReminderQueue
{
public:
    enum class Table { Appointments, AddressBook };

    struct Entry
    {
        qint64 id = 0;
        Moment remind;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    ReminderQueue(Database &db, Table table) : m_db(db), m_table(table) {}

    // The earliest armed reminder, or none.
    std::optional<Entry> head() const;
    // The whole queue in order (ties keep the order of their IDs).
    QList<Entry> entries() const;
    // The armed reminders due at now (Remind <= now), earliest first.
    QList<qint64> dueIds(Moment now) const;
    // Takes rows whose Remind is no readable moment (text, a blob, a number beyond the dates a
    // file holds) out of the queue, so they neither stand at its head nor wait there for ever.
    bool disarmUnreadable();

private:
    QList<Entry> read(const QString &tail, const QVariantList &values) const;
    Database &m_db;
    Table m_table;
};
