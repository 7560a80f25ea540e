#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;
class QVariant;

// One SQLite connection under a name of its own, opened on an existing file only (URI mode=rw, or
// mode=ro for a reader: opening never creates a database). Removed from Qt's registry when destroyed.
class SqliteConnection
{
public:
    explicit SqliteConnection(const QString &path, const QString &name = QString(), const char *mode = "rw");
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QString error() const { return m_error; }
    QSqlDatabase &database() { return m_db; }
    const QString &name() const { return m_name; }

    // Milliseconds a statement waits for another process's lock before failing as busy.
    static constexpr int BusyTimeoutMs = 500;

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};

// The SQLite URI of a local file with the given mode; characters that URIs reserve are escaped.
QString sqliteUri(const QString &path, const char *mode);

// SQLITE_BUSY or SQLITE_LOCKED (primary codes, so extended codes count as well).
bool isBusyError(const class QSqlError &error);
// SQLITE_CORRUPT or SQLITE_NOTADB: the file is damaged or no database at all.
bool isDamagedError(const class QSqlError &error);

// The connection's own SQLite handle, for readers and writers that step SQLite's statements
// directly; null when the driver is not SQLite's or the connection is closed.
sqlite3 *sqliteHandleOf(const QSqlDatabase &db);
// Binds a value to a parameter (from 1) of SQLite's own statement as the Qt driver binds it, so
// both paths store the same kinds: NULL, integers, reals, blobs, and anything else as text.
int bindSqliteValue(sqlite3_stmt *stmt, int index, const QVariant &value);
// A column of SQLite's own statement as the Qt driver gives it: integers as qint64, reals as
// double, text as a string, blobs as bytes, NULL as a null string.
QVariant sqliteColumnValue(sqlite3_stmt *stmt, int column);
// The statement a prepared query of SQLite's driver holds, to step it without the driver's cache
// of each row; the driver finalizes it. Null for another driver.
sqlite3_stmt *sqliteStatementOf(const class QSqlQuery &query);
