#include "data/rowappender.h"

#include "data/connection.h"
#include "data/database.h"
#include "data/schema.h"

#include <sqlite3.h>

struct RowAppender::Prepared
{
    sqlite3_stmt *stmt = nullptr;
    ~Prepared() { sqlite3_finalize(stmt); }
};

namespace {

QString quotedName(const char *name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

// Binds as the Qt driver binds, so both paths store the same kinds.
int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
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
        const QString text = value.toString();
        return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(char16_t)),
                                   SQLITE_TRANSIENT);
    }
    }
}

} // namespace

RowAppender::RowAppender(Database &db, const QString &table) : m_db(db), m_opening(db.m_opening)
{
    if (const TableDef *def = findTable(table))
        m_table = QLatin1String(def->name);
}

RowAppender::~RowAppender() = default;

std::optional<qint64> RowAppender::fail(const QString &error)
{
    m_lastError = error;
    m_db.setLastError(error);
    return std::nullopt;
}

RowAppender::Prepared *RowAppender::statementFor(const QStringList &columns)
{
    const QString key = columns.join(QLatin1Char(','));
    if (const auto found = m_statements.constFind(key); found != m_statements.cend())
        return found->get();
    sqlite3 *handle = sqliteHandleOf(m_db.connection());
    if (!handle) {
        fail(QStringLiteral("The database is not open."));
        return nullptr;
    }
    const QString name = quotedName(findTable(m_table)->name);
    QString sql;
    if (columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name);
    } else {
        QStringList marks;
        marks.fill(QStringLiteral("?"), columns.size());
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    auto prepared = std::make_shared<Prepared>();
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &prepared->stmt, nullptr) != SQLITE_OK) {
        fail(QString::fromUtf8(sqlite3_errmsg(handle)));
        return nullptr;
    }
    m_statements.insert(key, prepared);
    return prepared.get();
}

std::optional<qint64> RowAppender::append(const RowValues &values)
{
    m_lastError.clear();
    m_db.setLastError(QString());
    // A statement never outlives the opening it was prepared on.
    if (!m_db.isOpen() || m_db.m_opening != m_opening) {
        m_statements.clear();
        return fail(QStringLiteral("The database is not open."));
    }
    const TableDef *def = m_table.isEmpty() ? nullptr : findTable(m_table);
    if (!def)
        return fail(QStringLiteral("Unknown table."));
    QStringList columns;
    QVariantList bound;
    columns.reserve(values.entries().size());
    bound.reserve(values.entries().size());
    for (const auto &[column, value] : values.entries()) {
        const ColumnDef *col = def->column(column);
        if (!col)
            return fail(QStringLiteral("Unknown column %1 of %2.").arg(column, m_table));
        if (col->kind == ColumnKind::Id)
            return fail(QStringLiteral("The ID is assigned by the database."));
        QVariant v;
        QString error;
        if (!convertStoredValue(*col, value, &v, &error))
            return fail(error);
        columns.append(quotedName(col->name));
        bound.append(v);
    }
    Prepared *prepared = statementFor(columns);
    if (!prepared)
        return std::nullopt;
    sqlite3_stmt *stmt = prepared->stmt;
    sqlite3 *handle = sqlite3_db_handle(stmt);
    for (qsizetype i = 0; i < bound.size(); ++i) {
        if (bindValue(stmt, int(i + 1), bound.at(i)) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            return fail(error);
        }
    }
    const int step = sqlite3_step(stmt);
    const QString error = step == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    const qint64 id = sqlite3_last_insert_rowid(handle);
    // Reset at once: a statement left running would hold the transaction's commit back.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (step != SQLITE_DONE)
        return fail(error);
    ++m_appended;
    return id;
}

BulkWork::BulkWork(Database &db) : m_db(db) { ++m_db.m_bulkWriters; }

BulkWork::~BulkWork() { --m_db.m_bulkWriters; }
