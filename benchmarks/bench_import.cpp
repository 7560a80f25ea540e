// Reading a 100,000-row appointments file into the import wizard's preview, against sqlite3's own
// ".import --csv" of the same file in the same run (the target: within twice its time). Each
// runs five times; min and median are reported. importAppointments reads the same file, maps its
// columns and writes every row as an appointment into a new database (one transaction, the
// table's indexes in place), the whole way a delimited import takes (target: within 8 times
// sqlite3's import).
//
// bigNotesImport is a large import's memory: a file of one short note a line (10 bytes a row, as
// "r0000000,"; AMBRELL_BENCH_CSV_ROWS rows, 4,500,000 unless set: 43 MB) read into the preview, handed to
// the import and written with the importing page's status list, as the wizard does. It reports the
// peak resident size above the size before reading, and that peak against the file's size (the
// target: at most 4; the database's page cache, 32 MB at least, is part of it). Run it alone in
// its process for a clean peak.
#include "benchmain.h"
#include "residentmemory.h"
#include "data/database.h"
#include "data/passwordvault.h"
#include "data/schema.h"
#include "exchange/delimitedimport.h"
#include "exchange/delimitedreader.h"
#include "exchange/fieldmapping.h"
#include "exchange/importrun.h"
#include "platform/clock.h"
#include "exchange/ui/delimitedtablemodel.h"
#include "exchange/ui/importstatuspage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

constexpr int Rows = 100000;

// The form the delimited export writes: every value quoted, memo lines joined by CR LF.
const QString &sampleFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("appointments.csv"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write("\"Task\",\"Description\",\"%Complete\",\"BeginDate\",\"BeginTime\",\"EndDate\",\"EndTime\"\r\n");
        QByteArray line;
        for (int i = 0; i < Rows; ++i) {
            const int day = 1 + i % 28, month = 1 + i / 28 % 12;
            line = "\"Meeting " + QByteArray::number(i) + " with \"\"the team\"\"\",";
            line += i % 10 == 0 ? "\"Agenda:\r\n- budget\r\n- plans\"," : "\"Room 4, bring the notes\",";
            line += "\"" + QByteArray::number(i % 101) + "\",";
            line += "\"" + QByteArray::number(month) + "/" + QByteArray::number(day) + "/2027\",\"09:30:00\",";
            line += "\"" + QByteArray::number(month) + "/" + QByteArray::number(day) + "/2027\",\"10:30:00\"\r\n";
            out.write(line);
        }
        return file;
    }();
    return path;
}

void readIntoPreview(benchmark::State &state)
{
    const QString path = sampleFile();
    DelimitedTableModel model;
    for (auto _ : state) {
        DelimitedTable table;
        if (readDelimitedFile(path, QLatin1Char(','), &table) != DelimitedReadStatus::Done || table.rowCount() != Rows)
            state.SkipWithError("read failed");
        model.setTable(std::move(table));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

struct NoProgress : ImportProgress
{
    void setRange(int, int) override {}
    void setPosition(int) override {}
    void addStatus(const QString &, bool) override {}
};

void importAppointments(benchmark::State &state)
{
    const QString path = sampleFile();
    SystemClock clock;
    PasswordVault vault(nullptr, {});
    DelimitedImporter importer(clock, vault, [] { return QString(); });
    importer.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("import%1.abx").arg(round++));
        Database db;
        if (!createEmptyDatabase(file) || !db.open(file, false).ok()) {
            state.SkipWithError("no database");
            return;
        }
        state.ResumeTiming();
        DelimitedImportInput input;
        input.kind = ImportKind::Appointments;
        if (readDelimitedFile(path, QLatin1Char(','), &input.table) != DelimitedReadStatus::Done) {
            state.SkipWithError("read failed");
            return;
        }
        FieldMapping mapping;
        mapping.enter(ImportKind::Appointments, input.table.header);
        input.sourceFieldNames = mapping.sourceFieldNames();
        input.destFieldNames = mapping.destinationFieldNames();
        ImportStart start = importer.prepare(db, input);
        NoProgress progress;
        ImportRun run(db, *start.job, progress);
        bool ok = run.begin();
        while (ok && run.step(50)) {}
        if (!run.land() || run.importedCount() != Rows)
            state.SkipWithError("import failed");
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

void bigNotesImport(benchmark::State &state)
{
    const int rows = qEnvironmentVariableIsSet("AMBRELL_BENCH_CSV_ROWS") ? qEnvironmentVariableIntValue("AMBRELL_BENCH_CSV_ROWS")
                                                                          : 4500000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.csv"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no file");
            return;
        }
        out.write("Title,Text\n");
        QByteArray line;
        for (int i = 0; i < rows; ++i) {
            line = QByteArray::number(i).rightJustified(7, '0');
            out.write("r" + line + ",\n");
        }
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    SystemClock clock;
    PasswordVault vault(nullptr, {});
    DelimitedImporter importer(clock, vault, [] { return QString(); });
    for (auto _ : state) {
        const QString file = dir.filePath(QStringLiteral("notes.abx"));
        QFile::remove(file);
        Database db;
        if (!createEmptyDatabase(file) || !db.open(file, false).ok()) {
            state.SkipWithError("no database");
            return;
        }
        DelimitedTableModel preview;
        auto previewView = std::make_unique<QTableView>();
        previewView->setModel(&preview);
        ImportStatusPage status;
        resetPeakResident();
        const qint64 idle = statusKiB("VmRSS");

        DelimitedReader reader(path, QLatin1Char(','));
        if (!reader.start()) {
            state.SkipWithError("read failed");
            return;
        }
        while (reader.step(4096)) {}
        const qint64 readPeak = statusKiB("VmHWM");
        preview.setTable(reader.takeTable());
        DelimitedImportInput input;
        input.kind = ImportKind::Notes;
        input.table = preview.takeTable();
        // The wizard gives back the preview's row header when the import starts.
        previewView.reset();
        input.sourceFieldNames = input.destFieldNames = QStringList{QStringLiteral("Title")};
        ImportStart start = importer.prepare(db, input);
        input = DelimitedImportInput();
        if (!start.job) {
            state.SkipWithError("not started");
            return;
        }
        ImportRun run(db, *start.job, status);
        bool ok = run.begin();
        while (ok && run.step(1000)) {}
        if (!run.land() || run.importedCount() != rows)
            state.SkipWithError("import failed");
        status.flush();
        const qint64 peak = statusKiB("VmHWM");
        state.counters["file_mb"] = fileMb;
        state.counters["idle_mb"] = double(idle) / 1024.0;
        state.counters["read_peak_above_idle_mb"] = double(readPeak - idle) / 1024.0;
        state.counters["peak_above_idle_mb"] = double(peak - idle) / 1024.0;
        state.counters["peak_to_file"] = double(peak - idle) / 1024.0 / fileMb;
        state.counters["status_rows"] = status.statusRows().rowCount();
        db.close();
    }
}

void sqliteImport(benchmark::State &state)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        state.SkipWithError("sqlite3 not found");
        return;
    }
    const QString path = sampleFile();
    for (auto _ : state) {
        QProcess process;
        process.start(sqlite, {QStringLiteral(":memory:"), QStringLiteral(".import --csv %1 t").arg(path),
                               QStringLiteral("SELECT count(*) FROM t;")});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}

double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

BENCHMARK(readIntoPreview)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();
BENCHMARK(importAppointments)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();
BENCHMARK(bigNotesImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(sqliteImport)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Stored documents are built with the text layout of a GUI application; the importing page
    // is a widget.
    return runBenchmarks<QApplication>(argc, argv);
}
