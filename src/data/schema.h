#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;
class QSqlError;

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

// The part of a contact's custom title a list shows, as the list index AddressBook_ListShown
// holds it: a statement naming this expression reads it from the index, not from the row (where
// it is stored after the title, which may span megabytes).
inline constexpr char ShownCustomTitle[] = "substr(CustomTitle, 1, 1000)";

// Creates the indexes that the reminder queues and the day queries rely on, where missing.
bool createIndexes(QSqlDatabase &db, QString *error);
// Indexes that files written by earlier versions hold and the upgrade drops.
const QStringList &obsoleteIndexes();

// Creates a new database file at path from the schema, readable and writable by its owner only.
// Refuses to touch an existing file. On failure nothing is left behind.
bool createEmptyDatabase(const QString &path, QString *error = nullptr);

// The default database before its opening: created from the schema when missing, and also when
// an empty (zero-byte) file stands in its place, as a creation cut short leaves it. Any other
// file is left alone. Only for the default file: an empty file the settings name may be the
// user's mistake, and is reported by the opening instead.
bool prepareDefaultDatabase(const QString &path, QString *error = nullptr);

// The tables every version of the database file has (the opening's upgrade adds the later
// ones), as far as `db` lacks them; names compare without regard to case. Nullopt when the
// file's tables cannot be read (`error` says why).
std::optional<QStringList> missingCoreTables(const QSqlDatabase &db, QSqlError *error);
