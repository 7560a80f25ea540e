// Find over the sample database's 20,000 appointments: a search for a text no record holds, so
// every row is examined, against reading the same values without matching them.
#include "benchsample.h"
#include "data/database.h"
#include "richtext/storeddocument.h"
#include "workspace/recordsearch.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QSqlQuery>

namespace {

Database &sampleDatabase()
{
    static Database &db = openSample(QStringLiteral("sample.abx"));
    return db;
}

// state.range(0): 1 with descriptions. Slices as the Find window takes them.
void search(benchmark::State &state)
{
    Database &db = sampleDatabase();
    SearchRequest request{RecordKind::Appointment, QStringLiteral("no such text"), false, state.range(0) != 0, false};
    qint64 examined = 0;
    for (auto _ : state) {
        RecordSearch search(db, request);
        if (!search.start())
            state.SkipWithError("search failed");
        while (search.step(1000)) {
        }
        if (!search.hits().isEmpty())
            state.SkipWithError("unexpected hit");
        examined = search.examined();
    }
    state.counters["records"] = double(examined);
}
BENCHMARK(search)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same search where one appointment's title holds 50 MB in one line: it should stay within
// 1.5 times the plain search.
void searchWithHugeTitle(benchmark::State &state)
{
    static Database &db = [&]() -> Database & {
        Database &d = openSample(QStringLiteral("huge.abx"));
        if (!d.exec(QStringLiteral("UPDATE Tasks SET Task = ? WHERE ID = (SELECT MIN(ID) FROM Tasks)"),
                    {QString(50 * 1024 * 1024, QLatin1Char('x'))}))
            qFatal("cannot write the huge title: %s", qPrintable(d.lastError()));
        return d;
    }();
    SearchRequest request{RecordKind::Appointment, QStringLiteral("no such text"), false, false, false};
    for (auto _ : state) {
        RecordSearch search(db, request);
        if (!search.start())
            state.SkipWithError("search failed");
        while (search.step(1000)) {
        }
        benchmark::DoNotOptimize(search.hits().size());
    }
}
BENCHMARK(searchWithHugeTitle)->Unit(benchmark::kMillisecond);

// The floor: the titles (and descriptions with their text) read in one pass, nothing compared.
void readOnly(benchmark::State &state)
{
    Database &db = sampleDatabase();
    const bool descriptions = state.range(0) != 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        q.exec(descriptions ? QStringLiteral("SELECT ID, Task, Description FROM Tasks ORDER BY ID")
                            : QStringLiteral("SELECT ID, Task FROM Tasks ORDER BY ID"));
        rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0).toLongLong());
            benchmark::DoNotOptimize(q.value(1).toString());
            if (descriptions) {
                const QByteArray stored = q.value(2).toByteArray();
                if (!stored.isEmpty())
                    benchmark::DoNotOptimize(RichText::plainTextOfStored(stored));
            }
            ++rows;
        }
    }
    state.counters["records"] = double(rows);
}
BENCHMARK(readOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
