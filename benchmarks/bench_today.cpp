// What a rebuild of the Today agenda costs over the sample database (20,000 appointments, 5,000
// contacts): the range read once, the birthdays read once, then each day's entries. A Month
// rebuild should cost less than 50 ms and no more than 31 Day rebuilds.
#include "benchsample.h"
#include "reminders/todayagenda.h"

#include <benchmark/benchmark.h>

namespace {

Database &sampleDatabase()
{
    static Database &db = openSample(QStringLiteral("sample.abx"));
    return db;
}

// state.range(0): the view; state.range(1): days from the sample's today.
void todayRebuild(benchmark::State &state)
{
    Database &db = sampleDatabase();
    const AgendaView view = AgendaView(state.range(0));
    const AgendaRange range = agendaRange(view, SampleToday.date().addDays(state.range(1)), false);
    AgendaBuilder builder(db, false);
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto built = builder.build(view, range, {});
        rows = built ? built->size() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(todayRebuild)
    ->ArgNames({"view", "offset"})
    ->ArgsProduct({{int(AgendaView::Day), int(AgendaView::Week), int(AgendaView::Month)}, {0, -400}})
    ->Unit(benchmark::kMillisecond);

// 31 Day rebuilds in a row, the yardstick of one Month rebuild.
void todayDayRebuilds31(benchmark::State &state)
{
    Database &db = sampleDatabase();
    AgendaBuilder builder(db, false);
    const QDate first = SampleToday.date().addDays(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < 31; ++i) {
            const QDate day = first.addDays(i);
            benchmark::DoNotOptimize(builder.build(AgendaView::Day, {day, day}, {}));
        }
    }
}
BENCHMARK(todayDayRebuilds31)->ArgName("offset")->Arg(0)->Arg(-400)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
