// Opening the sample database (with its schema check and both reminder queue heads) and the
// day query the calendar runs for every selected day.
#include "data/appointmentqueries.h"
#include "data/database.h"
#include "data/passwordvault.h"
#include "data/recordranges.h"
#include "data/rowappender.h"
#include "data/schema.h"
#include "data/reminderqueue.h"
#include "platform/keystore.h"
#include "benchsample.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>

namespace {

const Moment &Today = SampleToday;

void openWithQueues(benchmark::State &state)
{
    const QString &path = samplePath();
    for (auto _ : state) {
        Database db;
        const OpenResult r = db.open(path, true);
        if (!r.ok())
            state.SkipWithError("open failed");
        auto a = ReminderQueue(db, ReminderQueue::Table::Appointments).head();
        auto b = ReminderQueue(db, ReminderQueue::Table::AddressBook).head();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(openWithQueues)->Unit(benchmark::kMillisecond);

// The first opening of a database from an older build: every password of the sample encrypted
// in one transaction, the marker set.
void passwordMigration(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.abx"));
    auto keys = std::make_shared<MemoryKeyStore>();
    QString keyId;
    PasswordVault vault(keys, {[&] { return keyId; }, [&](const QString &id) { keyId = id; }});
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(samplePath(), copy);
        Database db;
        if (!db.open(copy, true).ok())
            state.SkipWithError("open failed");
        state.ResumeTiming();
        if (vault.check(db).finding != PasswordVault::Finding::None)
            state.SkipWithError("migration failed");
    }
}
BENCHMARK(passwordMigration)->Unit(benchmark::kMillisecond);

void passwordReveal(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.abx"));
    QFile::copy(samplePath(), copy);
    Database db;
    db.open(copy, true);
    QString keyId;
    PasswordVault vault(std::make_shared<MemoryKeyStore>(), {[&] { return keyId; }, [&](const QString &id) { keyId = id; }});
    vault.check(db);
    const QString stored = *vault.protect(QStringLiteral("correct horse battery staple"));
    for (auto _ : state) {
        PasswordVault::Revealed revealed = vault.reveal(stored);
        benchmark::DoNotOptimize(revealed);
    }
}
BENCHMARK(passwordReveal)->Unit(benchmark::kMicrosecond);

// Opens the sample database for a benchmark; false (the benchmark skipped) when it cannot.
bool openSample(Database &db, benchmark::State &state)
{
    if (db.open(samplePath(), true).ok())
        return true;
    state.SkipWithError("open failed");
    return false;
}

// Runs `query` on the sample database once an iteration and walks the rows it gives, touching
// each with `touch` (by default its id); the counter "rows" is the number of rows of one run.
template<typename Query, typename Touch>
void walkRows(benchmark::State &state, Query query, Touch touch)
{
    Database db;
    if (!openSample(db, state))
        return;
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        Cursor c = query(db);
        while (c.next()) {
            touch(c);
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

template<typename Query>
void walkRows(benchmark::State &state, Query query)
{
    walkRows(state, query, [](Cursor &c) { benchmark::DoNotOptimize(c.id()); });
}

// state.range(0): days from the sample's today.
void dayQuery(benchmark::State &state)
{
    const qint64 day = Today.serialDay() + state.range(0);
    walkRows(state, [&](Database &db) { return queryDay(db, day); });
}
BENCHMARK(dayQuery)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

// The columns a day list and the recurrence rules need, without documents and stickers.
void dayQueryListColumns(benchmark::State &state)
{
    const QStringList columns = {"ID", "Task", "B_Date", "End_Date", "Priority", "Completion", "Remind_Check",
                                 "Repeat", "Count_Val", "Week_Days", "Day_M", "Month_Y", "W_NUM", "DOW",
                                 "Per_Type", "Repeat_Count", "Per_Date"};
    const qint64 day = Today.serialDay();
    walkRows(state, [&](Database &db) { return queryDay(db, day, columns); });
}
BENCHMARK(dayQueryListColumns)->Unit(benchmark::kMicrosecond);

void dayQueryIdsOnly(benchmark::State &state)
{
    const qint64 day = Today.serialDay();
    walkRows(
        state, [&](Database &db) { return queryDay(db, day, {QStringLiteral("ID")}); },
        [](Cursor &c) { benchmark::DoNotOptimize(c.query().value(0)); });
}
BENCHMARK(dayQueryIdsOnly)->Unit(benchmark::kMicrosecond);

// The rows the day view applies the recurrence rules to: series that cannot fall on the day
// are left out by their pattern.
void dayCandidates(benchmark::State &state)
{
    const qint64 day = Today.serialDay() + state.range(0);
    walkRows(state, [&](Database &db) { return queryDayCandidates(db, day); });
}
BENCHMARK(dayCandidates)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same day's rows without the recurring series, which every day brings along.
void daySinglesOnly(benchmark::State &state)
{
    const qint64 day = Today.serialDay();
    walkRows(state, [&](Database &db) { return querySingleAppointments(db, day, day); });
}
BENCHMARK(daySinglesOnly)->Unit(benchmark::kMicrosecond);

// The free fields of every contact, as a list, a report or an export needs them: one query per
// contact against the one ordered pass.
void freeFieldsOneContactAtATime(benchmark::State &state)
{
    Database db;
    if (!openSample(db, state))
        return;
    QList<qint64> contacts;
    for (Cursor c = db.select(QStringLiteral("SELECT ID FROM AddressBook WHERE Type = '1' ORDER BY ID")); c.next();)
        contacts.append(c.id());
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (qint64 id : std::as_const(contacts)) {
            const auto fields = db.addressBookFields(id);
            if (fields.failed())
                state.SkipWithError("read failed");
            rows += fields->size();
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["contacts"] = double(contacts.size());
}
BENCHMARK(freeFieldsOneContactAtATime)->Unit(benchmark::kMillisecond);

void freeFieldsOfAllContacts(benchmark::State &state)
{
    Database db;
    if (!openSample(db, state))
        return;
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        const auto fields = db.allAddressBookFields();
        if (fields.failed())
            state.SkipWithError("read failed");
        for (const QList<Row> &list : *fields)
            rows += list.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(freeFieldsOfAllContacts)->Unit(benchmark::kMillisecond);

// 20,000 appointments written in one transaction, as an import writes them: through RowAppender
// (one prepared statement), through Database::append (a statement prepared per row), and through
// SQLite's own prepared insert binding the same values, as sqlite3's .import does.
constexpr int BulkRows = 20000;

RowValues bulkRow(int i)
{
    const Moment begin = Today.addDays(i % 700).addMSecs(qint64(i % 20) * 1800 * 1000);
    RowValues v;
    v.setText("Type", "1").setText("Task", QStringLiteral("Imported appointment %1").arg(i))
        .setMoment("B_Date", begin).setMoment("End_Date", begin.addMSecs(3600 * 1000)).setText("Repeat", "0")
        .setText("Remind_Check", "N").setText("Alarm_Action", "0").setInt("Completion", 0)
        .setBlob("Description", QByteArray("plain text description"));
    return v;
}

template <typename Write>
void bulkInsert(benchmark::State &state, Write write)
{
    QTemporaryDir dir;
    int round = 0;
    QList<RowValues> rows;
    for (int i = 0; i < BulkRows; ++i)
        rows.append(bulkRow(i));
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("bulk%1.abx").arg(++round));
        Database db;
        if (!createEmptyDatabase(path) || !db.open(path, false).ok()) {
            state.SkipWithError("cannot create the database");
            return;
        }
        state.ResumeTiming();
        Transaction transaction(db);
        if (!write(db, rows) || !transaction.commit())
            state.SkipWithError("write failed");
    }
}

void appendThroughRowAppender(benchmark::State &state)
{
    bulkInsert(state, [](Database &db, const QList<RowValues> &rows) {
        RowAppender appender(db, "Tasks");
        for (const RowValues &row : rows) {
            if (!appender.append(row))
                return false;
        }
        return true;
    });
}
BENCHMARK(appendThroughRowAppender)->Unit(benchmark::kMillisecond);

void appendThroughDatabaseAppend(benchmark::State &state)
{
    bulkInsert(state, [](Database &db, const QList<RowValues> &rows) {
        for (const RowValues &row : rows) {
            if (!db.append("Tasks", row))
                return false;
        }
        return true;
    });
}
BENCHMARK(appendThroughDatabaseAppend)->Unit(benchmark::kMillisecond);

// The baseline: SQLite's own statement, prepared once, the values bound as they are.
void appendRawSqlite(benchmark::State &state)
{
    bulkInsert(state, [](Database &db, const QList<RowValues> &rows) {
        const QVariant handle = db.connection().driver()->handle();
        sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(sqlite,
                               "INSERT INTO Tasks (Type, Task, B_Date, End_Date, Repeat, Remind_Check, Alarm_Action, "
                               "Completion, Description) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               -1, &stmt, nullptr)
            != SQLITE_OK)
            return false;
        bool ok = true;
        for (const RowValues &row : rows) {
            int at = 1;
            for (const auto &[column, value] : row.entries()) {
                const QVariant &v = value.value;
                if (v.typeId() == QMetaType::QString) {
                    const QString text = v.toString();
                    sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                } else if (v.typeId() == QMetaType::Double) {
                    sqlite3_bind_double(stmt, at, v.toDouble());
                } else if (v.typeId() == QMetaType::QByteArray) {
                    const QByteArray bytes = v.toByteArray();
                    sqlite3_bind_blob(stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_int64(stmt, at, v.toLongLong());
                }
                ++at;
            }
            ok = sqlite3_step(stmt) == SQLITE_DONE && ok;
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        return ok;
    });
}
BENCHMARK(appendRawSqlite)->Unit(benchmark::kMillisecond);

// Every contact with its free fields, as a report reads them, against the raw SQL of the same
// rows (the records and the fields, each one pass, without sorting or building rows).
void contactsWithFieldsRangeReader(benchmark::State &state)
{
    Database db;
    if (!openSample(db, state))
        return;
    qint64 rows = 0;
    for (auto _ : state) {
        const auto read = RecordRanges::contacts(db, false);
        if (read.failed())
            state.SkipWithError("read failed");
        rows = read->rows.size();
    }
    state.counters["contacts"] = double(rows);
}
BENCHMARK(contactsWithFieldsRangeReader)->Unit(benchmark::kMillisecond);

// The same read, then what a contact list printout takes of each row: the title, the e-mail and
// every free field's name and contents as text.
void contactsWithFieldsRangeReaderAndTexts(benchmark::State &state)
{
    Database db;
    if (!openSample(db, state))
        return;
    for (auto _ : state) {
        const auto read = RecordRanges::contacts(db, false);
        if (read.failed())
            state.SkipWithError("read failed");
        qint64 size = 0;
        for (const ContactRow &contact : read->rows) {
            size += contact.row.text(QStringLiteral("Title")).size() + contact.row.text(QStringLiteral("Email")).size();
            for (const StoredRow &field : contact.fields)
                size += field.text(QStringLiteral("FieldName")).size() + field.text(QStringLiteral("Contents")).size();
        }
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(contactsWithFieldsRangeReaderAndTexts)->Unit(benchmark::kMillisecond);

void contactsWithFieldsRawSql(benchmark::State &state)
{
    Database db;
    if (!openSample(db, state))
        return;
    const QVariant handle = db.connection().driver()->handle();
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const char *sql : {"SELECT * FROM AddressBook WHERE Type = '1' ORDER BY ID",
                                "SELECT * FROM AddressBookFields ORDER BY OwnerID, RNo"}) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(sqlite, sql, -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                    bytes += sqlite3_column_bytes(stmt, i);
            }
            sqlite3_finalize(stmt);
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(contactsWithFieldsRawSql)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    samplePath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
