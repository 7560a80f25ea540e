// What a day view costs over the sample database: the rows of one day read for the listers,
// then the recurrence rules deciding which occur.
#include "appointments/dayoccurrences.h"
#include "data/database.h"
#include "tools/sampledatabase.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

const Moment Today = Moment::fromDate(QDate(2025, 3, 10)).value();

Database &sampleDatabase()
{
    // Left open until the process ends: closing it during static destruction would outlive the
    // SQL driver.
    static QTemporaryDir dir;
    static Database *db = [] {
        const QString path = dir.filePath(QStringLiteral("sample.abx"));
        QString error;
        if (!writeSampleDatabase(path, SampleSizes(), Today, &error))
            qFatal("cannot write the sample database: %s", qPrintable(error));
        auto *opened = new Database;
        if (!opened->open(path, true).ok())
            qFatal("cannot open the sample database");
        return opened;
    }();
    return *db;
}

void readDay(benchmark::State &state)
{
    Database &db = sampleDatabase();
    const QDate day = Today.date().addDays(state.range(0));
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto read = readDayRange(db, day, day);
        rows = read ? read->size() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(readDay)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

void agendaOfDay(benchmark::State &state)
{
    Database &db = sampleDatabase();
    const QDate day = Today.date().addDays(state.range(0));
    qsizetype shown = 0;
    for (auto _ : state) {
        const auto read = readDayRange(db, day, day);
        shown = read ? occurrencesOfDay(*read, day, false).size() : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(agendaOfDay)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

// The day view's reader, which keeps the series in memory between days.
void readDayKept(benchmark::State &state)
{
    Database &db = sampleDatabase();
    DayReader reader(db);
    const QDate day = Today.date().addDays(state.range(0));
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto read = reader.read(day, day);
        rows = read ? read->size() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(readDayKept)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

void agendaOfDayKept(benchmark::State &state)
{
    Database &db = sampleDatabase();
    DayReader reader(db);
    const QDate day = Today.date().addDays(state.range(0));
    qsizetype shown = 0;
    for (auto _ : state) {
        const auto read = reader.read(day, day);
        shown = read ? occurrencesOfDay(*read, day, false).size() : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(agendaOfDayKept)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
