// Reading a 100,000-row appointments file into the import wizard's preview, against sqlite3's own
// ".import --csv" of the same file in the same run (the target: within twice its time). Each
// runs five times; min and median are reported. importAppointments reads the same file, maps its
// columns and writes every row as an appointment into a new database (one transaction, the
// table's indexes in place), the whole way a delimited import takes (target: within 8 times
// sqlite3's import).
#include "benchmain.h"
#include "data/database.h"
#include "data/passwordvault.h"
#include "data/schema.h"
#include "exchange/delimitedimport.h"
#include "exchange/delimitedreader.h"
#include "exchange/fieldmapping.h"
#include "exchange/importrun.h"
#include "platform/clock.h"
#include "exchange/ui/delimitedtablemodel.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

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
BENCHMARK(sqliteImport)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Stored documents are built with the text layout of a GUI application.
    return runBenchmarks<QGuiApplication>(argc, argv);
}
