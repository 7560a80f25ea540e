#pragma once

#include "data/dataset.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
class QSqlError;
class RowAppender;
class SqliteConnection;
struct ColumnDef;

// The value a column stores for a value to write: the conversions of RowValues (empty text to an
// amount or a moment is NULL, a null text is ""). False, with `error`, when a text cannot stand
// for the column's kind.
bool convertStoredValue(const ColumnDef &col, const RowValues::Value &in, QVariant *out, QString *error);

// The outcome of a read: the value read, or the database's failure. No row or no fields is a
// value, never a failure, so a lock or a damaged file cannot pass for "none".
template <typename T>
class [[nodiscard]] ReadResult
{
public:
    ReadResult(T value) : m_value(std::move(value)) {}
    static ReadResult failure(QString error)
    {
        ReadResult r{T()};
        r.m_error = std::move(error);
        r.m_failed = true;
        return r;
    }

    bool failed() const { return m_failed; }
    const QString &error() const { return m_error; }
    // What was read; only meaningful when the read did not fail.
    const T &value() const &
    {
        Q_ASSERT(!m_failed);
        return m_value;
    }
    T &&value() &&
    {
        Q_ASSERT(!m_failed);
        return std::move(m_value);
    }
    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }

private:
    T m_value;
    QString m_error;
    bool m_failed = false;
};

// The default database file in the user's folder.
inline constexpr const char *DefaultDatabaseFileName = "ambrell.abx";

struct LocatedDatabase
{
    QString path;
    // The default file: created from the schema when missing at the first start. A database
    // named by the settings that is missing is reported instead.
    bool isDefault = false;
};

// Finds the database to open from the settings key Databases: defaultDatabaseValue is the value
// DefaultDatabase (nullopt when missing), lookup reads the named string value of the same key
// ("" when missing). An empty result falls back to defaultPath.
LocatedDatabase locateDatabase(const std::optional<QString> &defaultDatabaseValue,
                               const std::function<QString(const QString &)> &lookup,
                               const QString &defaultPath);

enum class OpenStatus {
    Opened,
    NotFound,          // no file at the path; nothing is created
    InUse,             // another process holds the file locked
    PasswordProtected, // Additional.F_Value is set and the caller refuses such files
    Failed,            // not a database, unreadable, or a failed upgrade; see error
};

// Why a Failed opening failed, where that is known.
enum class OpenProblem {
    None,
    Folder,      // a folder stands at the path
    NotDatabase, // damaged, not an SQLite file, or without the program's tables
};

struct OpenResult
{
    OpenStatus status = OpenStatus::Failed;
    OpenProblem problem = OpenProblem::None;
    QString path;           // the file asked for
    QString error;          // the database's own text for Failed
    bool upgraded = false;  // the schema upgrade changed the file
    bool customTitles = false; // ABPreferences Val1 is "Y"
    bool ok() const { return status == OpenStatus::Opened; }
};

// The one connection to a database file, under a connection name of its own (the import and
// export module opens a second one). Every statement binds its values; table and column names
// come from the schema and are checked against it.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file (never creating it) and brings its schema up to date in one transaction:
    // a failed upgrade leaves the file as it was and the database closed.
    OpenResult open(const QString &path, bool refuseProtected);
    // Opens another database file for reading only: no upgrade, no journal change, nothing
    // written (query_only), no functions run from the file's schema (trusted_schema off). Its
    // tables are the caller's to check (missingCoreTables).
    OpenResult openReadOnly(const QString &path);
    void close();
    bool isOpen() const;
    // The path of the last successful opening.
    const QString &path() const { return m_path; }

    QSqlDatabase connection() const;
    QSqlQuery query() const;
    // The failure of the last call; each call clears it first.
    QString lastError() const { return m_lastError; }
    // For helpers that refuse a request before it reaches the database.
    void setLastError(const QString &error) { m_lastError = error; }

    // Runs a statement with bound values; false (and lastError) on failure.
    bool exec(const QString &sql, const QVariantList &values = {}, int *rowsAffected = nullptr);
    // Runs a query with bound values and returns its rows forward-only; invalid on failure.
    Cursor select(const QString &sql, const QVariantList &values = {});
    // Runs a query with bound values and reads every row into memory through SQLite's own
    // statement, without the driver's cache of converted values: for readers of whole tables
    // (reports, exports). Values read as select's do; a failed read is a failure, never no rows.
    ReadResult<QList<Row>> readRows(const QString &sql, const QVariantList &values = {});
    // The same, each row kept as stored (StoredRow): for whole tables of which a few columns are
    // read per row.
    ReadResult<QList<StoredRow>> readStoredRows(const QString &sql, const QVariantList &values = {});
    // Runs a query with bound values through SQLite's own statement and hands each row's values
    // (as select's) to `row` as it is read, keeping none: for readers that keep a few numbers of
    // thousands of rows. False on a failure (lastError).
    bool readEach(const QString &sql, const QVariantList &values, const std::function<void(const QVariantList &values)> &row);
    // Runs sql, whose one parameter is an ID, for each of ids in turn, prepared once, and hands
    // each row read to `row` with the position of its ID in ids and its values (as select's).
    // For a reader that looks up a few thousand rows by ID. False on a failure (lastError).
    bool readEachId(const QString &sql, const QList<qint64> &ids,
                    const std::function<void(qsizetype at, const QVariantList &values)> &row);

    // Changes whenever the data this connection sees may have changed: a write on this
    // connection (even one rolled back), a commit by another connection, or a new opening.
    // Lets a reader keep rows in memory between queries. Empty while closed.
    struct ChangeStamp
    {
        quint64 opening = 0;
        qint64 ownChanges = 0;
        qint64 dataVersion = 0;
        friend bool operator==(const ChangeStamp &, const ChangeStamp &) = default;
    };
    std::optional<ChangeStamp> changeStamp();
    // Counts the openings of this object: a statement prepared on one opening is prepared again
    // on the next. 0 while never opened.
    quint64 opening() const { return isOpen() ? m_opening : 0; }
    // Whether a Transaction is open on this connection.
    bool inTransaction() const { return m_transactionDepth > 0; }

    // A failure of the file rather than of the data. SQLite may roll a whole transaction back on
    // a full disk or an I/O error; the Transactions still open would then go on in autocommit,
    // each later write landing on its own. So once one is seen inside a transaction, every write
    // is refused until the outermost transaction has ended, and the bulk writers end their run.
    enum class StorageFault {
        None,
        DiskFull,        // SQLITE_FULL
        WriteError,      // SQLITE_IOERR
        TransactionLost, // SQLite ended the transaction by itself
    };
    // The fault seen since the outermost transaction began (kept after it ended, for its message).
    StorageFault storageFault();
    // Between transactions: the fault of one that ended is no longer told (a step that fails
    // before its own transaction begins must not report an earlier one's full disk).
    void forgetStorageFault()
    {
        if (m_transactionDepth == 0)
            m_storageFault = StorageFault::None;
    }
    // SQLite's result code of a failed write, or the driver's error holding it: remembers a
    // storage fault (for writers that run statements of their own on the connection).
    void noteWriteFailure(int code);
    void noteWriteFailure(const QSqlError &error);
    // True, with lastError set, when a write must not run: a storage fault inside a transaction.
    bool refusesWrites();
    // Whether a bulk writer (an import, an export) is at work, also between its transactions, or
    // a Transaction is open: background writers such as the reminder pass wait meanwhile.
    bool isBusy() const { return m_transactionDepth > 0 || m_bulkWriters > 0; }

    // The row with this ID, none when there is no such row.
    ReadResult<std::optional<Row>> readById(const QString &table, qint64 id);
    // Appends a row and returns the ID the database gave it.
    std::optional<qint64> append(const QString &table, const RowValues &values);
    // Updates the row with this ID only; NoSuchRow when it is gone.
    WriteResult updateById(const QString &table, qint64 id, const RowValues &values);
    WriteResult deleteById(const QString &table, qint64 id);

    // The free fields of an address-book record, in RNo order.
    ReadResult<QList<Row>> addressBookFields(qint64 ownerId);
    // The free fields of every record in one ordered pass, by the record's ID, each in RNo order:
    // for lists, reports and exports. Rows whose OwnerID is not an ID's text belong to no record.
    ReadResult<QHash<qint64, QList<Row>>> allAddressBookFields();
    Cursor addressBook(const AddressBookFilter &filter);

private:
    friend class Transaction;
    friend class RowAppender;
    friend class BulkWork;
    bool fail(const QString &error);
    // fail() with the error's text, noting a storage fault by its code.
    bool failQuery(const QSqlError &error);
    template <typename T>
    ReadResult<T> failRead(const QString &error)
    {
        fail(error);
        return ReadResult<T>::failure(error);
    }
    bool prepareWrite(const QString &table, const RowValues &values, QStringList *columns,
                      QVariantList *bound);
    // The fields of one record, or of every record: one reader for both.
    ReadResult<QHash<qint64, QList<Row>>> readAddressBookFields(std::optional<qint64> ownerId);
    // SQLite's handle of the open connection; null, with the error set, when none is open.
    sqlite3 *readHandle();

    std::unique_ptr<SqliteConnection> m_conn;
    QString m_path;
    quint64 m_opening = 0;
    QString m_lastError;
    int m_transactionDepth = 0;
    int m_bulkWriters = 0;
    StorageFault m_storageFault = StorageFault::None;
    // Appenders holding SQLite statements on this connection: let go of before it closes, as an
    // unfinished statement would keep the file open.
    QList<RowAppender *> m_appenders;
};

// A transaction that rolls back unless committed: a write of several rows lands whole or not at
// all. A transaction opened inside another is a savepoint of it: its rollback undoes its own
// writes only, and its commit lets them land with the outer one.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    bool stillOpen() const;
    void end();
    Database &m_db;
    bool m_active = false;
    int m_level = 0;      // 0: the outermost transaction; else the savepoint's depth
    quint64 m_opening = 0; // a transaction never outlives the opening it began on
};
