// Reading a 100,000-row appointments file into the import wizard's preview, against sqlite3's own
// ".import --csv" of the same file in the same run (the target: within twice its time). Each
// runs five times; min and median are reported.
#include "exchange/delimitedreader.h"
#include "exchange/ui/delimitedtablemodel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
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
BENCHMARK(sqliteImport)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
