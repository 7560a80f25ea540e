// Export of the sample database's 20,000 appointments to delimited text and to XML (which also
// reads its bytes back before it replaces the target), against the sqlite3 shell writing the
// same columns of the same rows as CSV in the same run. Each runs repeatedly; min and median
// are reported.
#include "benchsample.h"
#include "data/database.h"
#include "exchange/textexportwriter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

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

double minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// state.range(0): 0 delimited text, 1 XML.
void exportAppointments(benchmark::State &state)
{
    Database &db = sampleDatabase();
    TextExportWriter::Settings settings;
    settings.format = state.range(0) == 0 ? ExportFormat::DelimitedText : ExportFormat::Xml;
    settings.target = outputDir().filePath(state.range(0) == 0 ? QStringLiteral("a.csv") : QStringLiteral("a.xml"));
    settings.text = DelimitedTextFormat::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates),
                                                    QStringLiteral("mm/dd/yyyy"));
    int rows = 0;
    for (auto _ : state) {
        TextExportWriter writer(db, nullptr, ExportSelection{}, settings);
        if (!writer.run())
            state.SkipWithError(qPrintable(writer.error()));
        rows = writer.table().rowCount();
    }
    state.counters["records"] = double(rows);
}
BENCHMARK(exportAppointments)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minimum)->ReportAggregatesOnly(true);

// The reference: the sqlite3 shell writes the stored columns of the same rows as CSV.
void sqliteCsv(benchmark::State &state)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    const QString path = samplePath();
    const QString target = outputDir().filePath(QStringLiteral("sqlite.csv"));
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(target);
        process.start(sqlite, {QStringLiteral("-csv"), QStringLiteral("-header"), QStringLiteral("-readonly"), path,
                               QStringLiteral("SELECT Task, Description, Completion, B_Date, End_Date, Repeat, "
                                              "Remind_Check, Remind, Priority FROM Tasks ORDER BY ID")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}
BENCHMARK(sqliteCsv)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
