// What a day view costs over the sample database: the rows of one day read for the listers,
// then the recurrence rules deciding which occur.
#include "appointments/dayoccurrences.h"
#include "data/database.h"
#include "benchsample.h"
#include "workspace/daylistmodel.h"
#include "workspace/monthmarks.h"

#include <benchmark/benchmark.h>


namespace {

const Moment &Today = SampleToday;

// The sample database; with longSingles, ten single appointments of one to three years (a
// semester, a contract, a mistyped end year) added, which a day read must not pay for.
Database &sampleDatabase(bool longSingles = false)
{
    static Database *dbs[2] = {};
    Database *&db = dbs[longSingles ? 1 : 0];
    if (!db) {
        db = &openSample(longSingles ? QStringLiteral("long.abx") : QStringLiteral("sample.abx"));
        for (int i = 0; longSingles && i < 10; ++i) {
            const Moment begin = Today.addDays(-90 * i - 30).addMinutes(9 * 60);
            const Moment end = begin.addDays(365 * (1 + i % 3));
            if (!db->append(QStringLiteral("Tasks"),
                            RowValues().setText("Task", "long").setText("Repeat", "0").setMoment("B_Date", begin)
                                .setMoment("End_Date", end)))
                qFatal("cannot add a long appointment");
        }
    }
    return *db;
}

// state.range(0): days from the sample's today; state.range(1): 1 with the long appointments.
void readDay(benchmark::State &state)
{
    Database &db = sampleDatabase(state.range(1));
    const QDate day = Today.date().addDays(state.range(0));
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto read = readDayRange(db, day, day);
        rows = read ? read->size() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(readDay)->ArgsProduct({{0, -400, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);

void agendaOfDay(benchmark::State &state)
{
    Database &db = sampleDatabase(state.range(1));
    const QDate day = Today.date().addDays(state.range(0));
    qsizetype shown = 0;
    for (auto _ : state) {
        const auto read = readDayRange(db, day, day);
        shown = read ? occurrencesOfDay(*read, day, false).size() : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(agendaOfDay)->ArgsProduct({{0, -400, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The day view's reader, which keeps the series in memory between days.
void readDayKept(benchmark::State &state)
{
    Database &db = sampleDatabase(state.range(1));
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
BENCHMARK(readDayKept)->ArgsProduct({{0, -400, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);

void agendaOfDayKept(benchmark::State &state)
{
    Database &db = sampleDatabase(state.range(1));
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
BENCHMARK(agendaOfDayKept)->ArgsProduct({{0, -400, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The six weeks a month view shows, read in one range: every series of the sample comes.
void readSixWeeks(benchmark::State &state)
{
    Database &db = sampleDatabase(state.range(1));
    const QDate first = Today.date().addDays(state.range(0));
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto read = readDayRange(db, first, first.addDays(41));
        rows = read ? read->size() : 0;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(readSixWeeks)->ArgsProduct({{0, -400}, {0, 1}})->Unit(benchmark::kMillisecond);

// What a day selection costs in the day list: the kept reader, the day's entries, the model reset.
void dayListFill(benchmark::State &state)
{
    Database &db = sampleDatabase();
    DayReader reader(db);
    DayListModel model;
    model.sort(DayListModel::Begin);
    const QDate day = Today.date().addDays(state.range(0));
    for (auto _ : state) {
        const auto read = reader.read(day, day);
        model.setEntries(read ? buildDayEntries(*read, day, {DayTimeDisplay::Automatic, DayTimeDisplay::Automatic, false})
                              : QList<DayEntry>());
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["shown"] = double(model.rowCount());
}
BENCHMARK(dayListFill)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

// A day switch in the day list on the 20,000 sample (state.range(0) 1) and one five times its
// size (5): every call a new day, so nothing of the last day's read is reused.
void dayListSwitch(benchmark::State &state)
{
    static Database &large = openScaledSample(QStringLiteral("sample100k.abx"), 5);
    Database &db = state.range(0) == 1 ? sampleDatabase() : large;
    DayReader reader(db);
    DayListModel model;
    model.sort(DayListModel::Begin);
    int offset = 0;
    qint64 shown = 0, read = 0, days = 0;
    for (auto _ : state) {
        const QDate day = Today.date().addDays(offset++ % 60 - 30);
        const auto rows = reader.read(day, day);
        model.setEntries(rows ? buildDayEntries(*rows, day, {DayTimeDisplay::Automatic, DayTimeDisplay::Automatic, false})
                              : QList<DayEntry>());
        benchmark::DoNotOptimize(model.rowCount());
        shown += model.rowCount();
        read += rows ? rows->size() : 0;
        ++days;
    }
    // Per day: the rows the reader gave the rules, and the entries shown.
    state.counters["read"] = double(read) / double(std::max<qint64>(1, days));
    state.counters["shown"] = double(shown) / double(std::max<qint64>(1, days));
}
BENCHMARK(dayListSwitch)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

MonthGrid gridAround(int offset)
{
    const QDate day = Today.date().addDays(offset);
    return MonthGrid(day.year(), day.month(), false);
}

// The busy-day marks of a month: one read of the six shown weeks, then the rows marked.
void monthMarks(benchmark::State &state)
{
    Database &db = sampleDatabase();
    DayReader reader(db);
    const MonthGrid grid = gridAround(int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto read = reader.readSpans(grid.firstShownDate(), grid.dateAt(5, 6));
        rows = read ? read->size() : 0;
        benchmark::DoNotOptimize(read ? computeMonthMarks(*read, grid) : 0);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(monthMarks)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

// The part of monthMarks after the read, per row to compare with BM_MonthMarks (bench_recurrence).
void monthMarksAfterRead(benchmark::State &state)
{
    Database &db = sampleDatabase();
    DayReader reader(db);
    const MonthGrid grid = gridAround(int(state.range(0)));
    const QList<DayRangeRow> rows = reader.readSpans(grid.firstShownDate(), grid.dateAt(5, 6)).value_or(QList<DayRangeRow>());
    for (auto _ : state)
        benchmark::DoNotOptimize(computeMonthMarks(rows, grid));
    state.counters["rows"] = double(rows.size());
    state.counters["per10000rows"] = benchmark::Counter(double(rows.size()) / 10000.0,
                                                        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(monthMarksAfterRead)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
