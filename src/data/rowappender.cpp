#include "data/rowappender.h"

#include "data/connection.h"
#include "data/database.h"
#include "data/databasefaulttext.h"
#include "data/schema.h"

#include <QStringEncoder>

#include <sqlite3.h>

struct RowAppender::Prepared
{
    sqlite3_stmt *stmt = nullptr;
    QStringList names;                // as the values named them
    QList<const ColumnDef *> columns; // the schema's columns, in the same order
    ~Prepared() { sqlite3_finalize(stmt); }
};

namespace {

QString quotedName(const char *name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

} // namespace

RowAppender::RowAppender(Database &db, const QString &table) : m_db(db), m_opening(db.m_opening)
{
    if (const TableDef *def = findTable(table))
        m_table = QLatin1String(def->name);
    m_db.m_appenders.append(this);
}

RowAppender::~RowAppender()
{
    if (m_attached)
        m_db.m_appenders.removeOne(this);
}

void RowAppender::detach()
{
    m_attached = false;
    m_last = nullptr;
    m_statements.clear();
}

std::optional<qint64> RowAppender::fail(const QString &error)
{
    m_lastError = error;
    if (m_attached)
        m_db.setLastError(error);
    return std::nullopt;
}

RowAppender::Prepared *RowAppender::statementFor(const RowValues &values)
{
    const auto &entries = values.entries();
    // Rows of one import name the same columns in the same order: the last statement fits
    // without building a key.
    if (m_last && m_last->names.size() == entries.size()) {
        bool same = true;
        for (qsizetype i = 0; same && i < entries.size(); ++i)
            same = m_last->names.at(i) == entries.at(i).first;
        if (same)
            return m_last;
    }
    // Rows that leave out optional columns alternate between a few statements: find the one
    // named exactly so before building a key.
    for (const auto &prepared : std::as_const(m_statements)) {
        if (prepared->names.size() != entries.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; same && i < entries.size(); ++i)
            same = prepared->names.at(i) == entries.at(i).first;
        if (same) {
            m_last = prepared.get();
            return m_last;
        }
    }
    const TableDef *def = findTable(m_table);
    QStringList names;
    QStringList quoted;
    QList<const ColumnDef *> columns;
    for (const auto &[column, value] : entries) {
        const ColumnDef *col = def->column(column);
        if (!col) {
            fail(unknownColumnText(column, m_table));
            return nullptr;
        }
        if (col->kind == ColumnKind::Id) {
            fail(idAssignedByDatabaseText());
            return nullptr;
        }
        names.append(column);
        quoted.append(quotedName(col->name));
        columns.append(col);
    }
    const QString key = quoted.join(QLatin1Char(','));
    if (const auto found = m_statements.constFind(key); found != m_statements.cend()) {
        // Another spelling of the same columns shares the statement.
        m_last = found->get();
        m_last->names = names;
        return m_last;
    }
    sqlite3 *handle = sqliteHandleOf(m_db.connection());
    if (!handle) {
        fail(databaseNotOpenText());
        return nullptr;
    }
    const QString name = quotedName(def->name);
    QString sql;
    if (quoted.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name);
    } else {
        QStringList marks;
        marks.fill(QStringLiteral("?"), quoted.size());
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(name, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    auto prepared = std::make_shared<Prepared>();
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &prepared->stmt, nullptr) != SQLITE_OK) {
        fail(QString::fromUtf8(sqlite3_errmsg(handle)));
        return nullptr;
    }
    prepared->names = std::move(names);
    prepared->columns = std::move(columns);
    m_statements.insert(key, prepared);
    m_last = prepared.get();
    return m_last;
}

std::optional<qint64> RowAppender::append(const RowValues &values)
{
    if (!m_attached)
        return fail(databaseNotOpenText());
    if (!m_lastError.isEmpty()) {
        m_lastError.clear();
        m_db.setLastError(QString());
    }
    // A statement never outlives the opening it was prepared on.
    if (!m_db.isOpen() || m_db.m_opening != m_opening) {
        m_last = nullptr;
        m_statements.clear();
        return fail(databaseNotOpenText());
    }
    if (m_table.isEmpty())
        return fail(unknownTableText(QString()));
    if (m_db.refusesWrites())
        return fail(m_db.lastError());
    Prepared *prepared = statementFor(values);
    if (!prepared)
        return std::nullopt;
    sqlite3_stmt *stmt = prepared->stmt;
    sqlite3 *handle = sqlite3_db_handle(stmt);
    const auto &entries = values.entries();
    // Text is bound as UTF-8 (the database's encoding) from one buffer and bytes from the values
    // themselves, both alive until the step: SQLite neither copies nor converts them.
    qsizetype room = 0;
    for (const auto &entry : entries)
        if (entry.second.value.typeId() == QMetaType::QString)
            room += static_cast<const QString *>(entry.second.value.constData())->size() * 3;
    m_text.resize(room);
    char *next = m_text.data();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const RowValues::Value &in = entries.at(i).second;
        const ColumnKind kind = prepared->columns.at(i)->kind;
        const int type = in.value.typeId();
        int bound = SQLITE_OK;
        if (in.value.isNull() && !in.fromText) {
            // A value read as NULL (a null variant, whatever its type) stays NULL, as
            // convertStoredValue gives it.
            bound = sqlite3_bind_null(stmt, int(i + 1));
        } else if (in.fromText && (kind == ColumnKind::Integer || kind == ColumnKind::Moment)) {
            QVariant v;
            QString error;
            if (!convertStoredValue(*prepared->columns.at(i), in, &v, &error)) {
                sqlite3_clear_bindings(stmt);
                return fail(error);
            }
            bound = bindSqliteValue(stmt, int(i + 1), v);
        } else if (type == QMetaType::QString) {
            // A null text (not a null variant) binds empty, as convertStoredValue gives it.
            const QString &text = *static_cast<const QString *>(in.value.constData());
            QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
            char *end = encoder.appendToBuffer(next, text);
            if (!encoder.hasError()) {
                bound = sqlite3_bind_text64(stmt, int(i + 1), next, sqlite3_uint64(end - next), SQLITE_STATIC,
                                            SQLITE_UTF8);
                next = end;
            } else {
                bound = bindSqliteValue(stmt, int(i + 1), in.value);
            }
        } else if (type == QMetaType::QByteArray) {
            const QByteArray &bytes = *static_cast<const QByteArray *>(in.value.constData());
            bound = sqlite3_bind_blob64(stmt, int(i + 1), bytes.constData(), sqlite3_uint64(bytes.size()),
                                        SQLITE_STATIC);
        } else {
            bound = bindSqliteValue(stmt, int(i + 1), in.value);
        }
        if (bound != SQLITE_OK) {
            const QString bindError = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_clear_bindings(stmt);
            return fail(bindError);
        }
    }
    const int step = sqlite3_step(stmt);
    const QString error = step == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    if (step != SQLITE_DONE)
        m_db.noteWriteFailure(step);
    const qint64 id = sqlite3_last_insert_rowid(handle);
    // Reset at once: a statement left running would hold the transaction's commit back. The
    // bindings go with the buffers they point into.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // The room of a huge text is not kept for the rows after it.
    if (m_text.size() > (1 << 20))
        m_text.clear();
    if (step != SQLITE_DONE)
        return fail(error);
    ++m_appended;
    return id;
}

BulkWork::BulkWork(Database &db) : m_db(db) { ++m_db.m_bulkWriters; }

BulkWork::~BulkWork() { --m_db.m_bulkWriters; }
