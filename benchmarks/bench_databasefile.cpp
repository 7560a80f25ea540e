// Each list of the sample database exported to an ".abx" file, and that file imported back into
// an empty database, against the sqlite3 shell copying the same columns of the same rows between
// two files (ATTACH, INSERT ... SELECT) in the same run. state.range(0) is the list:
// 0 appointments, 1 address book (with the free fields), 2 passwords, 3 notes. Each runs
// repeatedly; min and median are reported.
#include "benchsample.h"
#include "data/database.h"
#include "data/passwordvault.h"
#include "data/schema.h"
#include "exchange/databasefileexport.h"
#include "exchange/databasefileimport.h"
#include "exchange/importrun.h"
#include "exchange/recordcopy.h"
#include "platform/keystore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Opened on the first call and then shared by every export of the run. The benchmarks call it
// before their loops, which keeps the opening out of the measured time.
Database &sampleDatabase()
{
    static Database &db = openSample(QStringLiteral("sample.abx"));
    return db;
}

QTemporaryDir &outputDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Needs at least one value, since it dereferences the smallest element; the registrations below
// repeat each benchmark five times.
double minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// The index is not checked: list must be 0 to 3, as the registered ranges give it, and the order
// must match the one in pageOf, so that 2 means passwords in both.
RecordKind kindOf(int list)
{
    static const RecordKind kinds[] = {RecordKind::Appointment, RecordKind::Address, RecordKind::Password,
                                       RecordKind::Note};
    return kinds[list];
}

MainPage pageOf(int list)
{
    static const MainPage pages[] = {MainPage::Appointments, MainPage::AddressBook, MainPage::Passwords,
                                     MainPage::Notes};
    return pages[list];
}

// A fresh file of the program with no rows, copied from one made once.
QString emptyCopy(const QString &name)
{
    static const QString empty = [] {
        const QString path = outputDir().filePath(QStringLiteral("empty.abx"));
        if (!createEmptyDatabase(path))
            qFatal("cannot create the empty database");
        return path;
    }();
    const QString path = outputDir().filePath(name);
    // QFile::copy does not overwrite, so the previous target goes first. Its rollback journal goes
    // too, because SQLite could otherwise apply a leftover one to the new file of the same name.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    if (!QFile::copy(empty, path))
        qFatal("cannot copy the empty database");
    // The target must be writable whatever permissions the copy came with: the import and the
    // sqlite3 shell both insert into it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString exportedFile(int list) { return outputDir().filePath(QStringLiteral("list%1.abx").arg(list)); }

bool exportList(int list, const QString &target)
{
    ExportSelection selection;
    selection.page = pageOf(list);
    selection.allRecords = true;
    return DatabaseFileExportWriter().write(sampleDatabase(), selection, target, {}).ok;
}

// One user key for every database of the run.
struct Keys
{
    std::shared_ptr<MemoryKeyStore> store = std::make_shared<MemoryKeyStore>();
    QString keyId;
    // The callbacks hold this, so the Keys object must outlive the vaults it makes. An id stored
    // through one vault is what the next one reads.
    PasswordVault vault()
    {
        return PasswordVault(store, {[this] { return keyId; }, [this](const QString &id) { keyId = id; }});
    }
};

// Discards what the import reports, so that no display work is measured.
struct NoProgress : ImportProgress
{
    void setRange(int, int) override {}
    void setPosition(int) override {}
    void addStatus(const QString &, bool) override {}
};

void exportToAbx(benchmark::State &state)
{
    const int list = int(state.range(0));
    sampleDatabase();
    const QString target = exportedFile(list);
    for (auto _ : state) {
        if (!exportList(list, target))
            state.SkipWithError("export failed");
    }
}
BENCHMARK(exportToAbx)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minimum)->ReportAggregatesOnly(true);

void importFromAbx(benchmark::State &state)
{
    const int list = int(state.range(0));
    sampleDatabase();
    const QString source = exportedFile(list);
    // Exports its own source, untimed, so the benchmark does not depend on exportToAbx having run
    // before it.
    if (!exportList(list, source)) {
        state.SkipWithError("export failed");
        return;
    }
    // Static because the library calls this function again for each list and repetition; all of
    // them then share one key store and key id.
    static Keys keys;
    int records = 0;
    for (auto _ : state) {
        // Only the import is timed: the fresh target, its opening and the vault's check fall in
        // the pause. A new empty file each time keeps the rows of the last iteration out of this
        // one.
        state.PauseTiming();
        Database db;
        if (!db.open(emptyCopy(QStringLiteral("into.abx")), false).ok()) {
            state.SkipWithError("cannot open the target");
            break;
        }
        PasswordVault vault = keys.vault();
        vault.check(db);
        state.ResumeTiming();
        DatabaseFileImport importer(vault, {[](const QString &) { return true; }, [] { return QString(); }, {}});
        ImportStart start = importer.prepare(db, source, db.path());
        if (start.status != ImportStart::Status::Ready) {
            state.SkipWithError(qPrintable(start.message));
            break;
        }
        NoProgress progress;
        ImportRun run(db, *start.job, progress);
        // A failed begin and a step that returns false both lead to the check below, where the
        // state tells an ended run from a broken one. land() is called only after Ended.
        if (run.begin()) {
            while (run.step(500)) {
            }
        }
        if (run.state() != ImportRun::State::Ended || !run.land()) {
            state.SkipWithError(qPrintable(run.error()));
            break;
        }
        // Replaced, not summed, so the counter shows the records of one import however many
        // iterations ran.
        records = run.importedCount();
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
}
BENCHMARK(importFromAbx)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minimum)->ReportAggregatesOnly(true);

// The script that copies a list's rows, as the export and the import carry them, from the
// attached file `from` into the main one.
QString copyScript(int list, const QString &from)
{
    const RecordKind kind = kindOf(list);
    const QString table = RecordCopy::tableOf(kind);
    QStringList into;
    QStringList select;
    // Both lists grow together, so each target column meets its own source. A TopLevel column is
    // named in the INSERT but selected as the constant '0', which drops its stored value.
    for (const RecordCopy::Column &column : RecordCopy::columnsOf(kind)) {
        const QString name = QLatin1Char('"') + QLatin1String(column.name) + QLatin1Char('"');
        into << name;
        select << (column.carry == RecordCopy::Carry::TopLevel ? QStringLiteral("'0'") : name);
    }
    QString script = QStringLiteral("ATTACH '%1' AS s; BEGIN;").arg(from);
    // For appointments %4 is empty and every row is copied; the other lists take only the rows of
    // Type '1'. BEGIN and COMMIT around the inserts make them one transaction.
    script += QStringLiteral(" INSERT INTO main.%1 (%2) SELECT %3 FROM s.%1%4;")
                  .arg(table, into.join(QLatin1Char(',')), select.join(QLatin1Char(',')),
                       kind == RecordKind::Appointment ? QString() : QStringLiteral(" WHERE Type = '1'"));
    if (kind == RecordKind::Address) {
        // OwnerID is added by hand, ahead of the columns of fieldColumns(), and is copied
        // unchanged. The same list fills both places of %1, so the columns pair up by name.
        QStringList fields = {QStringLiteral("OwnerID")};
        for (const RecordCopy::Column &column : RecordCopy::fieldColumns())
            fields << QLatin1String(column.name);
        const QString list = fields.join(QLatin1Char(','));
        script += QStringLiteral(" INSERT INTO main.AddressBookFields (%1) SELECT %1 FROM s.AddressBookFields;").arg(list);
    }
    return script + QStringLiteral(" COMMIT;");
}

// state.range(1): 0 the sample into a new file (the export's copy), 1 the exported file into a
// new file (the import's copy).
void sqliteAttachCopy(benchmark::State &state)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    const int list = int(state.range(0));
    sampleDatabase();
    QString from = samplePath();
    if (state.range(1) == 1) {
        // The file is written anew before the loop, so the shell reads the same kind of export as
        // importFromAbx does.
        from = exportedFile(list);
        if (!exportList(list, from)) {
            state.SkipWithError("export failed");
            return;
        }
    }
    const QString script = copyScript(list, from);
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = emptyCopy(QStringLiteral("sqlite.abx"));
        state.ResumeTiming();
        // The measured time includes starting the shell as well as the copy. The arguments go to
        // it as a list, so the script needs no command line quoting, and -1 waits without a time
        // limit.
        QProcess process;
        process.start(sqlite, {target, script});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError(qPrintable(QString::fromUtf8(process.readAllStandardError())));
    }
}
// Four lists times two sources give eight cases, each repeated five times.
BENCHMARK(sqliteAttachCopy)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minimum)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argv. A filter among them can select a single
    // benchmark, so each one has to prepare its own files.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
