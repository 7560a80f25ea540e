#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

// How a column is stored. Moments are REAL serial days; flags and codes TEXT; amounts, colours
// and coordinates INTEGER; rich text and pictures BLOB.
enum class ColumnKind { Id, Text, Memo, Integer, Moment, Blob };

struct ColumnDef
{
    const char *name;
    ColumnKind kind;
};

struct TableDef
{
    const char *name;
    QList<ColumnDef> columns;

    const ColumnDef *column(const QString &columnName) const;
};

// Every table of the database, with its columns in their stored order.
const QList<TableDef> &schemaTables();
const TableDef *findTable(const QString &tableName);

// "CREATE TABLE ..." for one table; names come from the schema only.
QString createTableStatement(const TableDef &table);

// Creates the tables, indexes and the seed rows (the one row of Additional and of
// ABPreferences) on an open, empty connection. Runs in the caller's transaction.
bool createSchema(QSqlDatabase &db, QString *error);

// Creates the indexes that the reminder queues and the day queries rely on, where missing.
bool createIndexes(QSqlDatabase &db, QString *error);

// Creates a new database file at path from the schema, readable and writable by its owner only.
// Refuses to touch an existing file. On failure nothing is left behind.
bool createEmptyDatabase(const QString &path, QString *error = nullptr);
