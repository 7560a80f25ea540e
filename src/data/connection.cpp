/*
 * Opens Qt SQLite connections on files that already exist and carries values between QVariant and
 * SQLite's own C statements. A connection turns its path into a URI with an open mode, registers
 * itself with Qt under a unique name and keeps the error text when it cannot open; its destructor
 * undoes the registration. The free functions take the raw handle or statement out of Qt's driver
 * objects, then bind parameters and read columns on them. The error tests sort a failure by
 * SQLite's primary result code.
 */
#include "data/connection.h"

#include "shell/texts.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <sqlite3.h>
#include <QUrl>

namespace {
// Atomic, so connections made on different threads still get different names; the first unnamed
// one is "ambrell-1".
QAtomicInteger<quint64> g_counter;
}

QString sqliteUri(const QString &path, const char *mode)
{
    // Relative paths stay relative to the current folder, as the stored path means them.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QUrl url = QUrl::fromLocalFile(absolute);
    url.setQuery(QStringLiteral("mode=%1").arg(QLatin1String(mode)));
    return url.toString(QUrl::FullyEncoded);
}

bool isBusyError(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // The low byte is the primary code: the extended code 261 gives 261 & 0xff = 5. An error
    // without a numeric code is not busy.
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

bool isDamagedError(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // As above, the extended code 267 gives 11.
    return ok && ((code & 0xff) == 11 || (code & 0xff) == 26);
}

SqliteConnection::SqliteConnection(const QString &path, const QString &name, const char *mode)
    : m_name(name.isEmpty() ? QStringLiteral("ambrell-%1").arg(++g_counter) : name)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(sqliteUri(path, mode));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    // A missing file ends here with the connection registered but closed; the destructor still
    // removes its name.
    if (!QFileInfo(path).isFile()) {
        m_error = fillPlaceholders(uiText("Database file missing message", "The file <%f> does not exist."),
                                   {{QStringLiteral("<%f>"), path}});
        return;
    }
    if (!m_db.open())
        m_error = m_db.lastError().text();
}

SqliteConnection::~SqliteConnection()
{
    // Qt warns about a connection still in use if a QSqlDatabase copy outlives its registration,
    // so the member is emptied before the name is removed. Copies taken from database() must be
    // gone by then too.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

sqlite3 *sqliteHandleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the handle itself, so constData points to a pointer. The type name is
    // compared first because another driver's handle would be misread here.
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Binds as the Qt driver binds, so both paths store the same kinds.
int bindSqliteValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(stmt, index, value.toDouble());
    default: {
        QString converted;
        const QString *text = &converted;
        if (value.typeId() == QMetaType::QString)
            text = static_cast<const QString *>(value.constData());
        else
            converted = value.toString();
        // Bound as UTF-8, the database's own encoding, SQLite copies the text without converting
        // it again. Text that is not valid UTF-16 goes the driver's way and is stored as before.
        QVarLengthArray<char, 1024> utf8(text->size() * 3);
        // Three bytes per UTF-16 unit cover the worst case: a single unit needs at most three, and
        // a surrogate pair needs four for its two units.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const char *end = encoder.appendToBuffer(utf8.data(), *text);
        if (!encoder.hasError())
            return sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(end - utf8.constData()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        // The length is in bytes: "abc" passes 6.
        return sqlite3_bind_text16(stmt, index, text->constData(), int(text->size() * sizeof(char16_t)),
                                   SQLITE_TRANSIENT);
    }
    }
}


QVariant sqliteColumnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, column));
    // NULL comes back as a null variant that still has the type QString, unlike the non-null empty
    // string that empty text gives.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    }
}

sqlite3_stmt *sqliteStatementOf(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}
