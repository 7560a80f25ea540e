/*
 * Opens a database file, brings its schema up to date, and reads and writes its rows through one
 * connection. Writes check table and column names against the schema, convert the values and run
 * through Qt's driver. Bulk reads step SQLite's own statements and share column indexes and
 * repeated texts between rows. Transactions nest as savepoints, counted by a depth kept in the
 * database object. A disk fault inside a transaction is remembered there, and later writes and the
 * commit are refused until the outermost transaction ends. Methods clear the last error when they
 * start and leave their own on failure.
 */
#include "data/database.h"

#include "data/connection.h"
#include "data/databasefaulttext.h"
#include "data/rowappender.h"
#include "data/schema.h"
#include "shell/texts.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>

// The flag beside the path is true when the default path was taken: no stored value, an empty one,
// no lookup function, or a lookup that finds nothing.
LocatedDatabase locateDatabase(const std::optional<QString> &defaultDatabaseValue,
                               const std::function<QString(const QString &)> &lookup,
                               const QString &defaultPath)
{
    QString path;
    if (defaultDatabaseValue && !defaultDatabaseValue->isEmpty() && lookup)
        path = lookup(*defaultDatabaseValue);
    if (path.isEmpty())
        return {defaultPath, true};
    return {path, false};
}

namespace {

// Quotes inside the name are not doubled, so it takes only literals and names from the schema
// tables, never text from a caller.
QString quoted(const char *name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

// Binds by position from 0. It returns true so that it can stand between prepare and exec in one
// && chain; a wrong number of values shows up when the query runs.
bool bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values.at(i));
    return true;
}

// A null QString or QByteArray would bind as NULL; text and document columns keep "" apart.
QVariant nonNull(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    if (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull())
        return QVariant(QByteArray("", 0));
    return v;
}

} // namespace

// Applies the stored-kind conversions; false when a text cannot stand for the column's kind.
bool convertStoredValue(const ColumnDef &col, const RowValues::Value &in, QVariant *out, QString *error)
{
    // A null that was not given as text is a deliberate NULL, whatever the column's kind.
    if (in.value.isNull() && !in.fromText) {
        *out = QVariant();
        return true;
    }
    // Text for a numeric column is trimmed and parsed, and blank text means NULL. For an integer
    // column " 12 " stores 12, while "12a" and "1.5" are refused. Other kinds of column keep their
    // text unchanged, spaces included.
    if (in.fromText && (col.kind == ColumnKind::Integer || col.kind == ColumnKind::Moment)) {
        const QString text = in.value.toString().trimmed();
        if (text.isEmpty()) {
            *out = QVariant();
            return true;
        }
        bool ok = false;
        if (col.kind == ColumnKind::Integer) {
            const qint64 n = text.toLongLong(&ok);
            *out = QVariant(n);
        } else {
            const double d = text.toDouble(&ok);
            *out = QVariant(d);
        }
        // The output already holds a number at this point even when parsing failed, so callers
        // must go by the return value.
        if (!ok)
            *error = fillPlaceholders(uiText("Invalid stored value message", "\"<%v1>\" is not a valid value for <%v2>."),
                                      {{QStringLiteral("<%v1>"), text}, {QStringLiteral("<%v2>"), QLatin1String(col.name)}});
        return ok;
    }
    *out = nonNull(in.value);
    return true;
}

namespace {

// Brings a file's tables, columns and indexes up to the schema. It opens no transaction itself:
// the caller does, and rolls back when run returns false, so a half-finished upgrade does not
// stay. A non-empty error marks the failure and changed tells whether a statement altered the
// file.
struct Upgrader
{
    QSqlDatabase db;
    QString error;
    bool changed = false;

    // Marks the file as changed on success, so plain reads go through names or a query of their
    // own.
    bool exec(const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            error = q.lastError().text();
            return false;
        }
        changed = true;
        return true;
    }

    // Returns the first result column in lower case, so look-ups must use lower-case names. A
    // failed query also gives a set without the missing names; callers tell that from a real
    // absence by testing error.
    QSet<QString> names(const QString &sql)
    {
        QSet<QString> out;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            error = q.lastError().text();
            return out;
        }
        while (q.next())
            out.insert(q.value(0).toString().toLower());
        return out;
    }

    QSet<QString> columns(const char *table)
    {
        return names(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QLatin1String(table)));
    }

    // Adds the columns of the schema that the table lacks. SQLite adds one column per
    // statement; names compare without regard to case, as SQLite compares them.
    bool addMissingColumns(const char *table, std::initializer_list<const char *> wanted)
    {
        // The table and the wanted names must be in the schema, because the definitions found
        // below are used without a null test. Columns already present are skipped, so running this
        // again changes nothing.
        const QSet<QString> have = columns(table);
        if (!error.isEmpty())
            return false;
        const TableDef *def = findTable(QLatin1String(table));
        for (const char *name : wanted) {
            if (have.contains(QString::fromLatin1(name).toLower()))
                continue;
            const ColumnDef *col = def->column(QLatin1String(name));
            // The declared type follows the column's kind; a kind not named here becomes TEXT.
            const char *type = col->kind == ColumnKind::Moment    ? "REAL"
                               : col->kind == ColumnKind::Integer ? "INTEGER"
                               : col->kind == ColumnKind::Blob    ? "BLOB"
                                                                  : "TEXT";
            if (!exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                          .arg(quoted(table), quoted(name), QLatin1String(type))))
                return false;
        }
        return true;
    }

    // Runs the steps in order and stops at the first failure: tables, columns, old indexes, new
    // indexes, then the preference row. customTitles is set only when the last step is reached.
    bool run(bool *customTitles)
    {
        const QSet<QString> tables = names(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        if (!error.isEmpty())
            return false;
        if (!tables.contains(QStringLiteral("abpreferences"))
            && !exec(createTableStatement(*findTable(QStringLiteral("ABPreferences")))))
            return false;
        if (!tables.contains(QStringLiteral("passwordprotection"))
            && !exec(createTableStatement(*findTable(QStringLiteral("PasswordProtection")))))
            return false;
        if (!addMissingColumns("AddressBook", {"CustomTitle"}))
            return false;
        if (!addMissingColumns("Passwords", {"S_Visible", "S_Color", "S_Left", "S_Top", "S_Width", "S_Height",
                                             "S_OnTop", "S_Transparency"}))
            return false;
        // The free-field columns and the template columns arrived together.
        if (!columns("AddressBookFields").contains(QStringLiteral("remind"))) {
            // The absence of Remind stands for the absence of the whole group. If reading the
            // columns failed, the set is empty and this branch is entered, but error is still set,
            // so addMissingColumns returns false at once.
            if (!addMissingColumns("AddressBookFields", {"Type", "Anniversary", "Remind"})
                || !addMissingColumns("Templates", {"AsTitle", "Type1", "Type2", "Type3"}))
                return false;
        }
        const QSet<QString> indexes = names(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        if (!error.isEmpty())
            return false;
        // Old indexes are dropped only when present, since DROP INDEX on an unknown name would
        // fail the upgrade.
        for (const QString &idx : obsoleteIndexes()) {
            if (!indexes.contains(idx.toLower()))
                continue;
            if (!exec(QStringLiteral("DROP INDEX \"%1\"").arg(idx)))
                return false;
            changed = true;
        }
        // One missing name is enough: createIndexes runs a single time and the loop ends. The
        // names must be written in lower case, because the set holds lower-case names; a capital
        // letter here would never match and would report an upgrade at every opening.
        for (const char *idx : {"tasks_reminderqueue", "addressbook_reminderqueue", "tasks_singlespan",
                                "tasks_singlelength", "tasks_singlemultiday", "tasks_series", "tasks_sticker",
                                "addressbook_typetitle", "addressbookfields_owner", "passwords_typetitle",
                                "notes_typetitle", "addressbook_listshown", "notes_list", "tasks_listed",
                                "addressbook_listed", "addressbook_sticker", "notes_sticker"}) {
            if (!indexes.contains(QLatin1String(idx))) {
                if (!createIndexes(db, &error))
                    return false;
                changed = true;
                break;
            }
        }
        QSqlQuery pref(db);
        if (!pref.exec(QStringLiteral("SELECT Val1 FROM ABPreferences LIMIT 1"))) {
            error = pref.lastError().text();
            return false;
        }
        // Only the first row counts, and only "Y" turns custom titles on.
        if (pref.next()) {
            *customTitles = pref.value(0).toString() == QLatin1String("Y");
        } else {
            // An empty table gets its first row with Val1 'N', which agrees with the false
            // reported below.
            pref.finish();
            if (!exec(QStringLiteral("INSERT INTO ABPreferences (PName, Val1, Val2, Val3) "
                                     "VALUES ('CustomTitles', 'N', '0', 'Y')")))
                return false;
            *customTitles = false;
        }
        return true;
    }
};

// A folder or a missing file is refused before any connection is made.
bool isOpenableFile(const QString &path, OpenResult &result)
{
    // A folder is reported as a problem and a missing path as a status, so callers must look at
    // both fields.
    const QFileInfo info(path);
    if (info.isDir()) {
        result.problem = OpenProblem::Folder;
        return false;
    }
    if (!info.isFile()) {
        result.status = OpenStatus::NotFound;
        return false;
    }
    return true;
}

// Takes the result by value, so the path already filled in is kept. Busy or locked becomes InUse
// and the rest Failed; a damaged file is Failed with the problem NotDatabase added.
OpenResult failedOpening(OpenResult result, const QSqlError &error)
{
    result.status = isBusyError(error) ? OpenStatus::InUse : OpenStatus::Failed;
    if (isDamagedError(error))
        result.problem = OpenProblem::NotDatabase;
    result.error = error.text();
    return result;
}

} // namespace

// Keeps two maps, one by exact spelling and one by folded case. Running backwards lets an earlier
// column overwrite a later one of the same name.
ColumnIndex::ColumnIndex(const QSqlRecord &record) : m_count(record.count())
{
    for (int i = m_count - 1; i >= 0; --i) { // the first of equal names wins
        const QString name = record.fieldName(i);
        m_exact.insert(name, i);
        m_folded.insert(name.toCaseFolded(), i);
    }
}

// Tries the exact spelling first, which saves folding the name. With the columns Title and title,
// each spelling finds its own position and TITLE finds the earlier one. An unknown name gives -1.
int ColumnIndex::indexOf(const QString &column) const
{
    const auto exact = m_exact.constFind(column);
    if (exact != m_exact.cend())
        return *exact;
    return m_folded.value(column.toCaseFolded(), -1);
}

// Builds an index for this one row; rows read in bulk share one index instead.
Row::Row(const QSqlRecord &record) : m_index(std::make_shared<const ColumnIndex>(record))
{
    m_values.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        m_values.append(record.value(i));
}

// Copies the current row out of the query, so it outlives the cursor's next step. The column index
// is shared, not copied.
Row Cursor::row() const
{
    const std::shared_ptr<const ColumnIndex> &columns = index();
    QVariantList values;
    values.reserve(columns->count());
    for (int i = 0; i < columns->count(); ++i)
        values.append(m_query.value(i));
    return Row(std::move(values), columns);
}

namespace {

// False only when the two names cannot be the same ignoring case: a cheap look at the length and
// the first character before the full comparison (a row names each of its columns once).
bool mayBeSameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    // Only ASCII letters are folded here. A name starting with another character may still match,
    // so it goes on to the full comparison. "Title" and "Notes" have equal lengths but differ in t
    // and n, and are ruled out.
    const char16_t x = a.front().unicode(), y = b.front().unicode();
    if (x >= 0x80 || y >= 0x80)
        return true;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return lower(x) == lower(y);
}

} // namespace

// A column named twice, in whatever case, keeps one entry at its first place and spelling with the
// latest value, so the SQL built from the entries names it once.
RowValues &RowValues::put(const QString &column, Value value)
{
    for (auto &entry : m_values) {
        if (mayBeSameName(entry.first, column) && entry.first.compare(column, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(value);
            return *this;
        }
    }
    m_values.emplaceBack(column, std::move(value));
    return *this;
}

RowValues &RowValues::setText(const QString &column, const QString &value)
{
    // The true flag marks the value as text, which makes convertStoredValue parse it for integer
    // and moment columns. A null string becomes an empty one, so it is not taken for NULL; setNull
    // is the way to store that.
    return put(column, {QVariant(value.isNull() ? QString(QLatin1String("")) : value), true});
}
RowValues &RowValues::setInt(const QString &column, qint64 value) { return put(column, {QVariant(value)}); }
RowValues &RowValues::setMoment(const QString &column, Moment value) { return put(column, {QVariant(value.toSerial())}); }
RowValues &RowValues::setMoment(const QString &column, std::optional<Moment> value)
{
    return value ? setMoment(column, *value) : setNull(column);
}
RowValues &RowValues::setBlob(const QString &column, const QByteArray &value)
{
    // Null bytes become empty bytes, which keeps an empty document apart from NULL.
    return put(column, {QVariant(value.isNull() ? QByteArray("", 0) : value)});
}
RowValues &RowValues::setNull(const QString &column) { return put(column, {QVariant()}); }

Database::Database() = default;

Database::~Database() { close(); }

bool Database::isOpen() const { return m_conn && m_conn->isOpen(); }

QSqlDatabase Database::connection() const { return m_conn ? m_conn->database() : QSqlDatabase(); }

QSqlQuery Database::query() const { return QSqlQuery(connection()); }

// Appenders are detached while the connection still exists, and the list is emptied before the
// loop so that detach cannot disturb it. Setting the depth to 0 makes Transaction objects that are
// still alive find themselves ended: their stillOpen turns false, and they neither commit nor roll
// back.
void Database::close()
{
    for (RowAppender *appender : std::exchange(m_appenders, {}))
        appender->detach();
    m_conn.reset();
    m_transactionDepth = 0;
    m_storageFault = StorageFault::None;
}

bool Database::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

// For failed writes: besides storing the text as fail does, it lets a disk fault mark the running
// transaction.
bool Database::failQuery(const QSqlError &error)
{
    noteWriteFailure(error);
    return fail(error.text());
}

void Database::noteWriteFailure(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok) {
        noteWriteFailure(code);
        return;
    }
    // The driver's commit gives no code: SQLite's connection still holds it.
    if (sqlite3 *handle = isOpen() ? sqliteHandleOf(connection()) : nullptr)
        noteWriteFailure(sqlite3_errcode(handle));
}

// Keeps the first fault of a transaction; later ones do not replace it.
void Database::noteWriteFailure(int code)
{
    // Outside a transaction nothing is left half done: the caller has the failure itself.
    if (m_storageFault != StorageFault::None || m_transactionDepth == 0)
        return;
    // The low byte is compared so that extended codes count: 778 & 0xff = 10, which is
    // SQLITE_IOERR.
    if ((code & 0xff) == SQLITE_FULL)
        m_storageFault = StorageFault::DiskFull;
    else if ((code & 0xff) == SQLITE_IOERR)
        m_storageFault = StorageFault::WriteError;
}

// After some errors SQLite rolls the transaction back by itself and returns to autocommit.
// Autocommit while the depth is above 0 therefore means the transaction is gone, and a further
// write would land on its own, outside any rollback.
Database::StorageFault Database::storageFault()
{
    if (m_storageFault == StorageFault::None && m_transactionDepth > 0 && isOpen()) {
        sqlite3 *handle = sqliteHandleOf(connection());
        if (handle && sqlite3_get_autocommit(handle))
            m_storageFault = StorageFault::TransactionLost;
    }
    return m_storageFault;
}

// The gate before each write method here. Outside a transaction it lets writes pass; inside a
// faulted one it also sets the last error, so callers just return their failure value.
bool Database::refusesWrites()
{
    if (m_transactionDepth == 0 || storageFault() == StorageFault::None)
        return false;
    fail(uiText("Earlier write failed message", "An earlier write of this transaction failed; nothing more is written."));
    return true;
}

// Closes the current database first, so a failed opening leaves none open. The new connection
// stays local until checks and upgrade have succeeded, and is dropped on the earlier returns. With
// refuseProtected, a protected file is turned away before the upgrade changes anything in it.
OpenResult Database::open(const QString &path, bool refuseProtected)
{
    close();
    OpenResult result;
    result.path = path;
    if (!isOpenableFile(path, result))
        return result;
    auto conn = std::make_unique<SqliteConnection>(path);
    auto failWith = [&](const QSqlError &error) { return failedOpening(result, error); };
    if (!conn->isOpen())
        return failWith(conn->database().lastError());
    // Declared after conn, so this copy is destroyed before conn removes its name from Qt's
    // registry.
    QSqlDatabase db = conn->database();
    {
        // The braces end this query before the upgrade's transaction begins.
        QSqlQuery q(db);
        // One file: a database left in another journal mode is brought back to DELETE.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
            return failWith(q.lastError());
        q.finish();
        // A page cache that holds the file whole (the default holds 2 MB), with room to grow: a
        // month view reads every series and a few hundred appointments spread over the table,
        // and a large file that outgrows the cache reads its pages again on every day. Pages
        // take memory only once read; a huge file stops at 256 MB.
        const qint64 fileKiB = QFileInfo(path).size() / 1024;
        const qint64 cacheKiB = std::clamp<qint64>(fileKiB + fileKiB / 4, 32768, 262144);
        if (!q.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB)))
            return failWith(q.lastError());
        QSqlError tablesError;
        const std::optional<QStringList> missing = missingCoreTables(db, &tablesError);
        // No list at all means the tables could not be read; a list with entries means the file is
        // readable but lacks core tables.
        if (!missing)
            return failWith(tablesError);
        if (!missing->isEmpty()) {
            result.problem = OpenProblem::NotDatabase;
            result.error = fillPlaceholders(uiText("Table missing message", "The table <%v> is missing."),
                                            {{QStringLiteral("<%v>"), missing->first()}});
            return result;
        }
        if (!q.exec(QStringLiteral("SELECT F_Value FROM Additional LIMIT 1")))
            return failWith(q.lastError());
        // A first row with a non-empty value marks the file as protected; no row or an empty value
        // does not.
        const QString marker = q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (!marker.isEmpty() && refuseProtected) {
            result.status = OpenStatus::PasswordProtected;
            return result;
        }
    }
    // The whole upgrade is one transaction: either the file has all of its changes or it stays as
    // it was.
    if (!db.transaction())
        return failWith(db.lastError());
    Upgrader up{db, {}, false};
    bool customTitles = false;
    if (!up.run(&customTitles)) {
        // The upgrader keeps only an error text, no code, so the status is set here instead of
        // through failWith.
        db.rollback();
        result.status = OpenStatus::Failed;
        result.error = up.error;
        return result;
    }
    if (!db.commit()) {
        // The commit's error is copied before the rollback, which may replace it.
        const QSqlError error = db.lastError();
        db.rollback();
        return failWith(error);
    }
    m_conn = std::move(conn);
    m_path = path;
    static quint64 openings = 0;
    // Each opening gets its own number, even for the same path. Transactions and change stamps
    // carry it, so neither can be mistaken for one of an earlier opening.
    m_opening = ++openings;
    result.status = OpenStatus::Opened;
    result.upgraded = up.changed;
    result.customTitles = customTitles;
    return result;
}

// Opens without checking core tables, looking for protection or upgrading, so the file may lack
// tables and columns that open would have added. As in open, the connection is taken over only
// after the last check.
OpenResult Database::openReadOnly(const QString &path)
{
    close();
    OpenResult result;
    result.path = path;
    if (!isOpenableFile(path, result))
        return result;
    auto conn = std::make_unique<SqliteConnection>(path, QString(), "ro");
    auto failWith = [&](const QSqlError &error) { return failedOpening(result, error); };
    if (!conn->isOpen())
        return failWith(conn->database().lastError());
    QSqlDatabase db = conn->database();
    {
        QSqlQuery q(db);
        // query_only makes the connection refuse writes on top of the read-only mode.
        // trusted_schema = 0 keeps views and triggers stored in the file from calling SQL
        // functions not marked as innocuous.
        for (const char *pragma : {"PRAGMA query_only = 1", "PRAGMA trusted_schema = 0"}) {
            if (!q.exec(QLatin1String(pragma)))
                return failWith(q.lastError());
            q.finish();
        }
        // Reading the schema tells a damaged file, another program's file and a locked one.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return failWith(q.lastError());
        q.finish();
    }
    m_conn = std::move(conn);
    m_path = path;
    static quint64 readOpenings = 0;
    // These numbers start at 2^62 + 1, far from the small ones that open gives, so the two kinds
    // do not meet.
    m_opening = (quint64(1) << 62) + ++readOpenings;
    result.status = OpenStatus::Opened;
    return result;
}

// For statements without a result. rowsAffected is written only on success, so its old value stays
// after a failure.
bool Database::exec(const QString &sql, const QVariantList &values, int *rowsAffected)
{
    m_lastError.clear();
    if (!isOpen())
        return fail(databaseNotOpenText());
    // Tested before anything is prepared, so a faulted transaction gets no further write.
    if (refusesWrites())
        return false;
    QSqlQuery q(connection());
    if (!q.prepare(sql) || !bindAll(q, values) || !q.exec())
        return failQuery(q.lastError());
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

// A failure gives a default cursor, which callers detect with isValid. Reads report through fail
// rather than failQuery, so a read error does not mark the transaction as faulted, and reading
// stays possible in one that is.
Cursor Database::select(const QString &sql, const QVariantList &values)
{
    m_lastError.clear();
    if (!isOpen()) {
        fail(databaseNotOpenText());
        return Cursor();
    }
    QSqlQuery q(connection());
    // Forward only: the driver need not keep rows already passed, so the result can be walked
    // once.
    q.setForwardOnly(true);
    if (!q.prepare(sql) || !bindAll(q, values) || !q.exec()) {
        fail(q.lastError().text());
        return Cursor();
    }
    return Cursor(std::move(q));
}

// Lets a caller tell whether data read earlier may be out of date. total_changes counts the rows
// changed through this connection, and data_version moves when another connection commits; neither
// covers the other's case, and the opening number separates reopened files. On a failure there is
// no stamp, and the last error stays empty.
std::optional<Database::ChangeStamp> Database::changeStamp()
{
    m_lastError.clear();
    if (!isOpen())
        return std::nullopt;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT total_changes()")) || !q.next())
        return std::nullopt;
    ChangeStamp stamp{m_opening, q.value(0).toLongLong(), 0};
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return std::nullopt;
    stamp.dataVersion = q.value(0).toLongLong();
    return stamp;
}

// Has three outcomes: a failure, a success holding a row, and a success holding nothing when no
// row has the ID.
ReadResult<std::optional<Row>> Database::readById(const QString &table, qint64 id)
{
    using Result = std::optional<Row>;
    m_lastError.clear();
    const TableDef *def = findTable(table);
    if (!def)
        return failRead<Result>(unknownTableText(table));
    Cursor c = select(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(quoted(def->name)), {id});
    if (!c.isValid())
        return ReadResult<Result>::failure(m_lastError);
    if (c.next())
        return Result(c.row());
    // next() returns false both at the end and on an error, so the error is asked for before
    // reporting that the row does not exist.
    if (c.hasError())
        return failRead<Result>(c.errorText());
    return Result();
}

// Fills two parallel lists, quoted column names and converted values, in the order of the entries.
// The schema's own spelling goes into the SQL, not the caller's. It stops at the first unknown
// column, ID column or unreadable value and leaves the lists partly filled, so callers must drop
// them on false.
bool Database::prepareWrite(const QString &table, const RowValues &values, QStringList *columns,
                            QVariantList *bound)
{
    const TableDef *def = findTable(table);
    if (!def)
        return fail(unknownTableText(table));
    for (const auto &[name, value] : values.entries()) {
        const ColumnDef *col = def->column(name);
        if (!col)
            return fail(unknownColumnText(name, table));
        if (col->kind == ColumnKind::Id)
            return fail(idAssignedByDatabaseText());
        QVariant v;
        QString error;
        if (!convertStoredValue(*col, value, &v, &error))
            return fail(error);
        columns->append(quoted(col->name));
        bound->append(v);
    }
    return true;
}

std::optional<qint64> Database::append(const QString &table, const RowValues &values)
{
    m_lastError.clear();
    // fail returns false, which the comma discards so that the function can return its own failure
    // value; the same form recurs in the methods below.
    if (!isOpen())
        return fail(databaseNotOpenText()), std::nullopt;
    if (refusesWrites())
        return std::nullopt;
    QStringList columns;
    QVariantList bound;
    if (!prepareWrite(table, values, &columns, &bound))
        return std::nullopt;
    const QString name = quoted(findTable(table)->name);
    QString sql;
    // SQLite accepts no empty column list, so a row without values needs this form.
    if (columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name);
    } else {
        QStringList marks;
        marks.fill(QStringLiteral("?"), columns.size());
        // One mark per column: Title and Type in AddressBook give INSERT INTO "AddressBook"
        // ("Title", "Type") VALUES (?, ?).
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    QSqlQuery q(connection());
    if (!q.prepare(sql) || !bindAll(q, bound) || !q.exec())
        return failQuery(q.lastError()), std::nullopt;
    bool ok = false;
    const qint64 id = q.lastInsertId().toLongLong(&ok);
    if (!ok)
        return fail(uiText("New row without ID message", "The new row has no ID.")), std::nullopt;
    return id;
}

// Writes only the columns given and leaves the others alone. A missing row is NoSuchRow, not a
// failure.
WriteResult Database::updateById(const QString &table, qint64 id, const RowValues &values)
{
    m_lastError.clear();
    if (!isOpen())
        return fail(databaseNotOpenText()), WriteResult::Failed;
    if (refusesWrites())
        return WriteResult::Failed;
    QStringList columns;
    QVariantList bound;
    if (!prepareWrite(table, values, &columns, &bound))
        return WriteResult::Failed;
    const QString name = quoted(findTable(table)->name);
    // With nothing to set there is no valid UPDATE, so the row is only looked up to give the same
    // answer an update would.
    if (columns.isEmpty()) {
        Cursor c = select(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(name), {id});
        if (!c.isValid())
            return WriteResult::Failed;
        return c.next() ? WriteResult::Ok : WriteResult::NoSuchRow;
    }
    for (QString &c : columns)
        c += QStringLiteral(" = ?");
    // The ID is bound last because its mark stands in the WHERE clause, after those of the
    // columns.
    bound.append(id);
    QSqlQuery q(connection());
    if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(name, columns.join(QStringLiteral(", "))))
        || !bindAll(q, bound) || !q.exec())
        return failQuery(q.lastError()), WriteResult::Failed;
    // SQLite counts a matched row even when its values stay the same, so 0 means that no row has
    // this ID.
    return q.numRowsAffected() > 0 ? WriteResult::Ok : WriteResult::NoSuchRow;
}

WriteResult Database::deleteById(const QString &table, qint64 id)
{
    m_lastError.clear();
    const TableDef *def = findTable(table);
    if (!def)
        return fail(unknownTableText(table)), WriteResult::Failed;
    if (!isOpen())
        return fail(databaseNotOpenText()), WriteResult::Failed;
    if (refusesWrites())
        return WriteResult::Failed;
    QSqlQuery q(connection());
    // A statement that cannot be prepared has written nothing, so it goes through fail and leaves
    // no storage fault; a failed run below goes through failQuery.
    if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(quoted(def->name))))
        return fail(q.lastError().text()), WriteResult::Failed;
    q.bindValue(0, id);
    if (!q.exec())
        return failQuery(q.lastError()), WriteResult::Failed;
    return q.numRowsAffected() > 0 ? WriteResult::Ok : WriteResult::NoSuchRow;
}

namespace {

sqlite3 *sqliteHandle(const QSqlDatabase &db) { return sqliteHandleOf(db); }

// Finalizes its statement on every way out of a reader; finalizing null does nothing, so a failed
// prepare needs no special case. It must not be copied, or the statement would be finalized twice.
struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Equal short texts of a column share one string instead of a new one per row: free fields
// repeat their owner, their names and their flags.
class TextPool
{
public:
    // Compares raw bytes, so a text already pooled is found without converting it from UTF-8.
    // Empty text returns before the data pointer is used, as a non-null string that stays apart
    // from NULL.
    QString text(const char *data, int size)
    {
        if (size == 0)
            return QString(QLatin1String(""));
        if (size > MaxPooled)
            return QString::fromUtf8(data, size);
        // A plain scan is enough for at most 16 entries of at most 40 bytes each.
        for (const Entry &e : m_entries) {
            if (e.bytes.size() == size && std::memcmp(e.bytes.constData(), data, size_t(size)) == 0)
                return e.text;
        }
        Entry entry{QByteArray(data, size), QString::fromUtf8(data, size)};
        // A full pool replaces its entries in turn: the 17th distinct text takes the place of the
        // first, the 18th that of the second. Strings already handed out stay valid, as QString
        // shares its data by reference count.
        if (m_entries.size() < MaxEntries)
            m_entries.append(entry);
        else
            m_entries[m_next++ % MaxEntries] = entry;
        return entry.text;
    }

private:
    static constexpr int MaxPooled = 40;
    static constexpr int MaxEntries = 16;
    struct Entry
    {
        QByteArray bytes;
        QString text;
    };
    QList<Entry> m_entries;
    int m_next = 0;
};

// A value as the Qt driver gives it, its text shared through the column's pool.
QVariant columnValue(sqlite3_stmt *stmt, int column, TextPool &pool)
{
    // Only text goes through the pool; other kinds convert directly.
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT)
        return sqliteColumnValue(stmt, column);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QVariant(pool.text(text, sqlite3_column_bytes(stmt, column)));
}

// Prepares `sql` with its values bound and indexes its columns by name; null on a failure, with
// SQLite's text in `error`.
std::shared_ptr<const ColumnIndex> prepareRead(sqlite3 *handle, const QString &sql, const QVariantList &values,
                                               Statement &q, QString *error)
{
    const QByteArray utf8 = sql.toUtf8();
    bool ok = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &q.stmt, nullptr) == SQLITE_OK;
    // SQLite numbers parameters from 1, the list from 0. The loop ends at the first value that
    // cannot be bound.
    for (qsizetype i = 0; ok && i < values.size(); ++i)
        ok = bindSqliteValue(q.stmt, int(i + 1), values.at(i)) == SQLITE_OK;
    if (!ok) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return nullptr;
    }
    // The record carries names only, as the form in which ColumnIndex takes them.
    QSqlRecord record;
    for (int i = 0, count = sqlite3_column_count(q.stmt); i < count; ++i)
        record.append(QSqlField(QString::fromUtf8(sqlite3_column_name(q.stmt, i))));
    return std::make_shared<const ColumnIndex>(record);
}

} // namespace

ReadResult<QList<Row>> Database::addressBookFields(qint64 ownerId)
{
    ReadResult<QHash<qint64, QList<Row>>> read = readAddressBookFields(ownerId);
    if (read.failed())
        return ReadResult<QList<Row>>::failure(read.error());
    // A record without fields gives an empty list, not a failure.
    return read->value(ownerId);
}

ReadResult<QHash<qint64, QList<Row>>> Database::allAddressBookFields() { return readAddressBookFields(std::nullopt); }

// Reads one owner's rows, or those of all owners when no ID is given, and groups them by owner ID.
ReadResult<QHash<qint64, QList<Row>>> Database::readAddressBookFields(std::optional<qint64> ownerId)
{
    using Result = QHash<qint64, QList<Row>>;
    sqlite3 *handle = readHandle();
    if (!handle)
        return ReadResult<Result>::failure(m_lastError);
    // SQLite's own statement: the rows are read by position straight into the result, without
    // the driver's cache of converted values. The order of the owner index: each record's rows
    // arrive together, already in RNo order. OwnerID holds the record's ID as text.
    Statement q;
    const char *sql = ownerId ? "SELECT * FROM AddressBookFields WHERE OwnerID = ? ORDER BY OwnerID, RNo"
                              : "SELECT * FROM AddressBookFields ORDER BY OwnerID, RNo";
    if (sqlite3_prepare_v2(handle, sql, -1, &q.stmt, nullptr) != SQLITE_OK)
        return failRead<Result>(QString::fromUtf8(sqlite3_errmsg(handle)));
    if (ownerId) {
        // The ID is bound as text because the column holds text. SQLITE_TRANSIENT makes SQLite
        // copy the bytes, as the local array is gone before the statement runs.
        const QByteArray owner = QByteArray::number(*ownerId);
        if (sqlite3_bind_text(q.stmt, 1, owner.constData(), int(owner.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            return failRead<Result>(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    const int count = sqlite3_column_count(q.stmt);
    QSqlRecord record;
    // The owner's position is looked up by name because SELECT * returns the columns in the order
    // the file has them. It must be known before the rows are read by position.
    int ownerColumn = -1;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(q.stmt, i));
        if (name.compare(QLatin1String("OwnerID"), Qt::CaseInsensitive) == 0)
            ownerColumn = i;
        record.append(QSqlField(name));
    }
    if (ownerColumn < 0)
        return failRead<Result>(uiText("Contact fields without owner message", "AddressBookFields has no OwnerID."));
    const auto columns = std::make_shared<const ColumnIndex>(record);
    // One pool per column, since texts repeat within a column rather than across columns.
    std::vector<TextPool> pools(static_cast<std::size_t>(count));

    Result fields;
    QList<Row> *current = nullptr;
    QByteArray owner;
    bool first = true;
    int step;
    while ((step = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        const auto *ownerText = reinterpret_cast<const char *>(sqlite3_column_text(q.stmt, ownerColumn));
        const int ownerSize = sqlite3_column_bytes(q.stmt, ownerColumn);
        // Comparing the owner's bytes with those of the previous row saves parsing the ID again
        // for each field of a record.
        const bool sameOwner = !first && ownerSize == owner.size()
                               && (ownerSize == 0 || std::memcmp(ownerText, owner.constData(), size_t(ownerSize)) == 0);
        // The pointer into the hash is set anew at each change of owner. Inserting another owner
        // may move the hash's entries, but that happens only here, so the pointer holds for the
        // rows of its group.
        if (!sameOwner) {
            first = false;
            owner = QByteArray(ownerText, ownerSize);
            const QString text = QString::fromUtf8(owner);
            bool ok = false;
            const qint64 id = text.toLongLong(&ok);
            // The one-record reader matches the ID's own text only ("7", never " 7" or "07").
            current = ok && QString::number(id) == text ? &fields[id] : nullptr;
        }
        // Rows whose owner is not a plain ID, such as "abc", belong to no record and are skipped.
        if (!current)
            continue;
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(columnValue(q.stmt, i, pools[size_t(i)]));
        current->append(Row(std::move(values), columns));
    }
    // The loop also ends on an error. The rows gathered so far are then dropped rather than
    // returned as if complete.
    if (step != SQLITE_DONE)
        return failRead<Result>(QString::fromUtf8(sqlite3_errmsg(handle)));
    return fields;
}

// Reads the whole result into memory. The rows share one column index, so each costs little more
// than its values.
ReadResult<QList<Row>> Database::readRows(const QString &sql, const QVariantList &values)
{
    using Result = QList<Row>;
    sqlite3 *handle = readHandle();
    if (!handle)
        return ReadResult<Result>::failure(m_lastError);
    Statement q;
    QString error;
    const std::shared_ptr<const ColumnIndex> columns = prepareRead(handle, sql, values, q, &error);
    if (!columns)
        return failRead<Result>(error);
    const int count = sqlite3_column_count(q.stmt);
    std::vector<TextPool> pools(static_cast<std::size_t>(count));
    Result rows;
    int step;
    while ((step = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(columnValue(q.stmt, i, pools[size_t(i)]));
        rows.append(Row(std::move(row), columns));
    }
    if (step != SQLITE_DONE)
        return failRead<Result>(QString::fromUtf8(sqlite3_errmsg(handle)));
    return rows;
}

namespace {

// The list of values refilled per row and the columns' pools of texts: a reader stepping one
// statement many times keeps them across the steps.
struct StepBuffers
{
    std::vector<TextPool> pools;
    QVariantList values;
};

// Steps `stmt` to its end, handing `row` each row's values (one list, refilled per row).
bool stepEach(sqlite3_stmt *stmt, StepBuffers &buffers, const std::function<void(const QVariantList &values)> &row)
{
    const int count = sqlite3_column_count(stmt);
    // The pools are made anew only when the number of columns differs, so repeated runs of one
    // statement keep their pooled texts.
    if (buffers.pools.size() != size_t(count))
        buffers.pools = std::vector<TextPool>(size_t(count));
    QVariantList &values = buffers.values;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        values.clear();
        for (int i = 0; i < count; ++i)
            values.append(columnValue(stmt, i, buffers.pools[size_t(i)]));
        row(values);
    }
    // False means that a step failed; rows before it have already been handed over.
    return step == SQLITE_DONE;
}

} // namespace

// The common start of the direct readers: clears the last error and gives the handle, or null with
// the error set. The handle is valid only while the database stays open.
sqlite3 *Database::readHandle()
{
    m_lastError.clear();
    sqlite3 *handle = isOpen() ? sqliteHandle(connection()) : nullptr;
    if (!handle)
        m_lastError = databaseNotOpenText();
    return handle;
}

// Hands over rows as they are read and builds no result. If it returns false, the callback may
// already have seen some of them, so the caller must discard what it gathered.
bool Database::readEach(const QString &sql, const QVariantList &values,
                        const std::function<void(const QVariantList &values)> &row)
{
    sqlite3 *handle = readHandle();
    if (!handle)
        return false;
    Statement q;
    if (!prepareRead(handle, sql, values, q, &m_lastError))
        return false;
    StepBuffers buffers;
    if (!stepEach(q.stmt, buffers, row)) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    return true;
}

// Runs one prepared statement for each ID, with the ID as parameter 1. The callback gets the
// position in ids: with {5, 9, 5}, row 5 arrives under 0 and again under 2, and an ID without a
// row causes no call.
bool Database::readEachId(const QString &sql, const QList<qint64> &ids,
                          const std::function<void(qsizetype at, const QVariantList &values)> &row)
{
    sqlite3 *handle = readHandle();
    if (!handle)
        return false;
    Statement q;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &q.stmt, nullptr) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    // Alone, each ID's read takes and drops the file's shared lock and checks the file for
    // changes (system calls that cost more than the read): one read transaction spans them all.
    const bool spanned = ids.size() > 1 && sqlite3_get_autocommit(handle)
                         && sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Declared after q, so it runs before q is finalized. Inside a caller's transaction autocommit
    // is off and spanned is false, so a transaction begun elsewhere is never committed here.
    // Failure texts are read before the guard runs, since its COMMIT would replace SQLite's
    // message.
    const auto endSpan = qScopeGuard([&] {
        if (spanned) {
            sqlite3_reset(q.stmt); // a statement stopped midway would keep the transaction open
            sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        }
    });
    // One list of values and one pool of texts serve every ID: made anew for each, they cost more
    // than SQLite's own step of a row by ID.
    StepBuffers buffers;
    for (qsizetype at = 0; at < ids.size(); ++at) {
        // A statement must be reset after a run before it takes a new value; on the first ID the
        // reset has nothing to do.
        const bool ok = sqlite3_reset(q.stmt) == SQLITE_OK && sqlite3_bind_int64(q.stmt, 1, ids.at(at)) == SQLITE_OK
                        && stepEach(q.stmt, buffers, [&](const QVariantList &values) { row(at, values); });
        if (!ok) {
            m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
            return false;
        }
    }
    return true;
}

// Packs each row into one stretch of memory: first a cell per column, then the bytes of its texts
// and blobs. A cell holds an integer itself, the bits of a real, or for text and blobs the offset
// from the row's start. StoredRow decodes this layout, so a change here needs the same change
// there.
ReadResult<QList<StoredRow>> Database::readStoredRows(const QString &sql, const QVariantList &values)
{
    using Result = QList<StoredRow>;
    using Cell = StoredRow::Cell;
    using Kind = StoredRow::Kind;
    sqlite3 *handle = readHandle();
    if (!handle)
        return ReadResult<Result>::failure(m_lastError);
    Statement q;
    QString error;
    const std::shared_ptr<const ColumnIndex> columns = prepareRead(handle, sql, values, q, &error);
    if (!columns)
        return failRead<Result>(error);
    const int count = sqlite3_column_count(q.stmt);
    const qsizetype header = qsizetype(count) * qsizetype(sizeof(Cell));
    std::vector<Cell> cells(static_cast<std::size_t>(count));
    // SQLite's pointers to the current row's bytes, valid until the next step; they are copied
    // within the same pass of the loop.
    std::vector<const void *> bytes(static_cast<std::size_t>(count));
    constexpr qsizetype BlockSize = 256 * 1024;
    std::shared_ptr<char[]> block;
    qsizetype blockSize = 0;
    qsizetype blockUsed = 0;
    Result rows;
    int step;
    while ((step = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        // One pass finds each value and the room its bytes need, the next copies them.
        qsizetype size = header;
        for (int i = 0; i < count; ++i) {
            Cell &cell = cells[size_t(i)];
            cell.size = 0;
            bytes[size_t(i)] = nullptr;
            switch (sqlite3_column_type(q.stmt, i)) {
            case SQLITE_INTEGER:
                cell.kind = Kind::Integer;
                cell.data = sqlite3_column_int64(q.stmt, i);
                break;
            case SQLITE_FLOAT: {
                cell.kind = Kind::Real;
                const double real = sqlite3_column_double(q.stmt, i);
                // Copies the bits of the double into the integer field unchanged; value() copies
                // them back the same way.
                std::memcpy(&cell.data, &real, sizeof real);
                break;
            }
            case SQLITE_NULL:
                cell.kind = Kind::Null;
                cell.data = 0;
                break;
            case SQLITE_BLOB:
                cell.kind = Kind::Blob;
                bytes[size_t(i)] = sqlite3_column_blob(q.stmt, i);
                cell.size = sqlite3_column_bytes(q.stmt, i);
                break;
            default:
                cell.kind = Kind::Text;
                // The text is fetched before its length, because fetching may convert the value
                // and so change the number of bytes.
                bytes[size_t(i)] = sqlite3_column_text(q.stmt, i);
                cell.size = sqlite3_column_bytes(q.stmt, i);
                break;
            }
            if (cell.kind == Kind::Text || cell.kind == Kind::Blob) {
                // The offset is where the bytes collected so far end. The first text starts right
                // after the cells, and each later text or blob follows the one before.
                cell.data = size;
                size += cell.size;
            }
        }
        // Rows are laid end to end in blocks: no allocation of its own per row.
        const qsizetype aligned = (size + 7) & ~qsizetype(7);
        // Sizes are rounded up to a multiple of 8: 53 bytes take (53 + 7) & ~7 = 56. A row that
        // does not fit in the rest of the block starts a new one, and a row above 256 KiB gets a
        // block of its own size.
        if (!block || blockUsed + aligned > blockSize) {
            const qsizetype room = std::max(aligned, BlockSize);
            // Letting go of the old block here does not free it while rows in it hold a share. In
            // turn, one row that is kept holds its whole block in memory.
            block = std::shared_ptr<char[]>(new char[size_t(room)]);
            blockSize = room;
            blockUsed = 0;
        }
        char *out = block.get() + blockUsed;
        blockUsed += aligned;
        std::memcpy(out, cells.data(), size_t(header));
        for (int i = 0; i < count; ++i) {
            const Cell &cell = cells[size_t(i)];
            // Empty values may have no bytes to point to, so they are not copied.
            if (cell.size > 0)
                std::memcpy(out + cell.data, bytes[size_t(i)], size_t(cell.size));
        }
        rows.append(StoredRow(block, out, columns));
    }
    if (step != SQLITE_DONE)
        return failRead<Result>(QString::fromUtf8(sqlite3_errmsg(handle)));
    return rows;
}

// A row without an index has 0 columns, which makes cellAt refuse any position before the data is
// touched.
int StoredRow::columnCount() const { return m_index ? m_index->count() : 0; }

// Copies the cell out instead of pointing into the raw bytes, so the read does not depend on their
// alignment or type.
bool StoredRow::cellAt(int index, Cell *cell) const
{
    if (index < 0 || index >= columnCount())
        return false;
    std::memcpy(cell, m_data + qsizetype(index) * qsizetype(sizeof(Cell)), sizeof(Cell));
    return true;
}

// Gives the same kinds as sqliteColumnValue, so a stored row and a driver row compare alike. A
// position outside the row gives an invalid variant, which differs from the typed null of a stored
// NULL.
QVariant StoredRow::value(int index) const
{
    Cell cell;
    if (!cellAt(index, &cell))
        return QVariant();
    switch (cell.kind) {
    case Kind::Integer: return QVariant(qint64(cell.data));
    case Kind::Real: {
        double real;
        std::memcpy(&real, &cell.data, sizeof real);
        return QVariant(real);
    }
    case Kind::Null: return QVariant(QMetaType::fromType<QString>());
    case Kind::Blob: return QVariant(QByteArray(m_data + cell.data, cell.size));
    case Kind::Text: break;
    }
    // Empty text is returned as a non-null string, to keep it apart from NULL.
    if (cell.size == 0)
        return QVariant(QString(QLatin1String("")));
    return QVariant(QString::fromUtf8(m_data + cell.data, cell.size));
}

// Reads an ID or number without building a string. Reals, blobs and NULL give nothing, and so does
// text in another spelling: "7" gives 7, but "07", "+7" and "7 " give nothing.
std::optional<qint64> StoredRow::exactInteger(int index) const
{
    Cell cell;
    if (!cellAt(index, &cell))
        return std::nullopt;
    if (cell.kind == Kind::Integer)
        return cell.data;
    // Twenty characters hold a sign and nineteen digits, the widest a qint64 can be, so longer
    // text is refused unread.
    if (cell.kind != Kind::Text || cell.size == 0 || cell.size > 20)
        return std::nullopt;
    const char *text = m_data + cell.data;
    const bool negative = text[0] == '-';
    const int first = negative ? 1 : 0;
    // Digits only, no leading zero but for "0" itself, no "-0": the text QString::number gives.
    if (cell.size == first || (text[first] == '0' && (cell.size > first + 1 || negative)))
        return std::nullopt;
    qint64 value = 0;
    for (int i = first; i < cell.size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        const int digit = text[i] - '0';
        // Tests for overflow before multiplying. At 922337203685477580 the next digit 7 passes, as
        // (max - 7) / 10 is the same number; with 8 the limit falls to 922337203685477579 and the
        // text is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Converts each cell and shares the column index, so the result no longer depends on the packed
// block.
Row StoredRow::toRow() const
{
    QVariantList values;
    values.reserve(columnCount());
    for (int i = 0; i < columnCount(); ++i)
        values.append(value(i));
    return Row(std::move(values), m_index);
}

// The conditions set in the filter are joined with AND, and none selects the whole table. With
// itemsOnly and an ID the text is SELECT * FROM AddressBook WHERE Type = '1' AND ID = ? ORDER BY
// ID.
Cursor Database::addressBook(const AddressBookFilter &filter)
{
    QStringList where;
    QVariantList values;
    if (filter.itemsOnly)
        where << QStringLiteral("Type = '1'");
    if (filter.stickerVisibleOnly)
        where << QStringLiteral("S_Visible = 'Y'");
    if (filter.withBirthdayOnly)
        where << QStringLiteral("Birthday IS NOT NULL");
    if (filter.id) {
        where << QStringLiteral("ID = ?");
        // The ID is the one condition with a mark, so the values need no ordering against the
        // others.
        values << *filter.id;
    }
    QString sql = QStringLiteral("SELECT * FROM AddressBook");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // The ID after Title fixes the order among equal titles.
    sql += filter.orderByTitle ? QStringLiteral(" ORDER BY Title, ID") : QStringLiteral(" ORDER BY ID");
    return select(sql, values);
}

namespace {

// Savepoint names are fixed text with the nesting depth: nothing from outside reaches them.
QString savepointName(int level) { return QStringLiteral("ambrell_nested_%1").arg(level); }

// Hands the error text back instead of setting the last error, so the caller decides what to
// report; a disk fault is noted all the same.
bool runStatement(Database &db, const QString &sql, QString *error)
{
    QSqlQuery q(db.connection());
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    db.noteWriteFailure(q.lastError());
    return false;
}

} // namespace

// Level 0 begins a real transaction and deeper levels set savepoints: three nested objects give
// BEGIN, ambrell_nested_1 and ambrell_nested_2. If the start fails, the object stays inactive,
// commit returns false and nothing is rolled back. Objects must end from the inside out.
Transaction::Transaction(Database &db) : m_db(db)
{
    db.m_lastError.clear();
    if (!db.isOpen()) {
        db.fail(databaseNotOpenText());
        return;
    }
    QSqlDatabase conn = db.connection();
    const int level = db.m_transactionDepth;
    if (level == 0) {
        // A fault belongs to the transaction in which it happened, so a new outermost one starts
        // without it.
        db.m_storageFault = Database::StorageFault::None;
        if (!conn.transaction()) {
            db.failQuery(conn.lastError());
            return;
        }
    } else {
        // A savepoint outside the lost transaction would start one of its own.
        if (db.refusesWrites())
            return;
        QString error;
        if (!runStatement(db, QStringLiteral("SAVEPOINT ") + savepointName(level), &error)) {
            db.fail(error);
            return;
        }
    }
    // Set only after the start succeeded. The depth is raised last, so a failed start does not
    // count as a level.
    m_level = level;
    m_opening = db.m_opening;
    m_active = true;
    ++db.m_transactionDepth;
}

// Undoes whatever was not committed, also when a scope is left early. After a successful commit
// the object is inactive and this does nothing.
Transaction::~Transaction() { rollback(); }

// False when the database was closed or reopened meanwhile, or an enclosing transaction ended
// first: nothing is left for this one to commit or roll back.
bool Transaction::stillOpen() const
{
    // Level 1 needs a depth of at least 2. If its outer transaction ends first, the depth falls to
    // 0 and the test fails; the opening number catches a database reopened meanwhile.
    return m_db.isOpen() && m_db.m_opening == m_opening && m_db.m_transactionDepth > m_level;
}

// Sets the depth back to this object's level, which also ends inner levels that are still counted.
void Transaction::end()
{
    m_active = false;
    m_db.m_transactionDepth = m_level;
}

// Returns true only when the work was taken over. On failure it rolls back whatever is still open,
// so the caller need not do so.
bool Transaction::commit()
{
    if (!m_active)
        return false;
    m_db.m_lastError.clear();
    if (!stillOpen()) {
        m_active = false;
        return m_db.fail(uiText("Transaction ended message", "The transaction ended before its commit."));
    }
    // The innermost transaction has a depth one above its level. A greater depth means an inner
    // one is unfinished, and the work of both is undone.
    if (m_db.m_transactionDepth != m_level + 1) {
        rollback();
        return m_db.fail(uiText("Inner transaction open message", "A transaction inside this one was still open."));
    }
    // A write of it failed for want of room or by the file: what the rest wrote does not land alone.
    if (m_db.refusesWrites()) {
        // The message is kept aside because rolling back a savepoint can set an error of its own.
        const QString error = m_db.lastError();
        rollback();
        return m_db.fail(error);
    }
    QSqlDatabase conn = m_db.connection();
    QString error;
    // Releasing a savepoint only merges its writes into the enclosing transaction; they reach the
    // file when level 0 commits and are lost if that rolls back.
    const bool ok = m_level == 0 ? conn.commit()
                                 : runStatement(m_db, QStringLiteral("RELEASE ") + savepointName(m_level), &error);
    if (!ok) {
        // The error is recorded before the rollback below, since noting a fault may read the code
        // that SQLite's connection still holds.
        if (m_level == 0)
            m_db.failQuery(conn.lastError());
        else
            m_db.fail(error);
        // A commit that failed, for example on a busy file, can leave the transaction open, so it
        // is ended here.
        rollback();
        return false;
    }
    end();
    return true;
}

// May be called more than once: after the first call the object is inactive.
void Transaction::rollback()
{
    if (!m_active)
        return;
    if (!stillOpen()) {
        m_active = false;
        return;
    }
    QSqlDatabase conn = m_db.connection();
    if (m_level == 0) {
        conn.rollback();
    } else {
        // Undoes the writes since the savepoint, then takes it off the stack; the outer
        // transaction goes on.
        QString error;
        const QString name = savepointName(m_level);
        if (!runStatement(m_db, QStringLiteral("ROLLBACK TO ") + name, &error)
            || !runStatement(m_db, QStringLiteral("RELEASE ") + name, &error))
            m_db.fail(error);
    }
    // Reached even when the statements above failed, so the depth does not stay raised. After
    // level 0 it is 0, and refusesWrites lets writes through again.
    end();
}
