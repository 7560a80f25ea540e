#pragma once

#include "data/dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Database;

// Appends rows to one table through SQLite's own statement, prepared once per set of columns
// and reused for every row that names the same columns: many rows cost one prepare, not one per
// row. Values take Database's conversions (empty text to an amount or a moment stores NULL, a
// null text stays ""), so a row appended here reads back as one written by Database::append.
//
// It opens no transaction: run it inside the caller's Transaction so the rows land together (and
// without a file sync per row). It announces nothing either: after the commit the caller
// announces DataEvents::recordsAdded(kind) once.
class RowAppender
{
public:
    // `table` is a table of the schema; an unknown table fails every append.
    RowAppender(Database &db, const QString &table);
    ~RowAppender();
    RowAppender(const RowAppender &) = delete;
    RowAppender &operator=(const RowAppender &) = delete;

    // Appends one row and returns the ID the database gave it; none on failure, with the reason
    // in lastError() (also set as the Database's lastError()). A failed row leaves nothing.
    std::optional<qint64> append(const RowValues &values);

    // The rows appended so far.
    int appended() const { return m_appended; }
    QString lastError() const { return m_lastError; }

private:
    friend class Database;
    // The connection closes: the statements go, every later append fails.
    void detach();
    struct Prepared;
    Prepared *statementFor(const RowValues &values);
    std::optional<qint64> fail(const QString &error);

    Database &m_db;
    bool m_attached = true;
    QString m_table;
    quint64 m_opening = 0;
    QHash<QString, std::shared_ptr<Prepared>> m_statements; // by the joined column names
    Prepared *m_last = nullptr;                              // the statement of the last row
    int m_appended = 0;
    QString m_lastError;
    QByteArray m_text; // the UTF-8 of a row's texts while it is written
};

// Marks the database busy for the life of a bulk writer, including the moments between its
// transactions and its event-loop steps: the reminder pass and other background writers wait
// (Database::isBusy) until it ends. Nests.
class BulkWork
{
public:
    explicit BulkWork(Database &db);
    ~BulkWork();
    BulkWork(const BulkWork &) = delete;
    BulkWork &operator=(const BulkWork &) = delete;

private:
    Database &m_db;
};
