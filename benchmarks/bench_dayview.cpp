// What a day view costs over the sample database: the rows of one day read for the listers,
// then the recurrence rules deciding which occur.
#include "benchmain.h"
#include "appointments/dayoccurrences.h"
#include "data/database.h"
#include "benchsample.h"
#include "workspace/daylistmodel.h"
#include "workspace/monthmarks.h"
#include "workspace/ui/daylistview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>


namespace {

const Moment &Today = SampleToday;
// The day list's begin and end as the options give them at first.
const DayViewOptions ListOptions{DayTimeDisplay::Automatic, DayTimeDisplay::Automatic, false};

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

// The day list shows day as the workspace fills it: the kept reader's listing, the model reset.
// The day's single appointments.
qsizetype listDay(DayReader &reader, DayListModel &model, QDate day)
{
    auto listing = reader.readDay(day, false);
    const qsizetype singles = listing ? listing->singles.size() : 0;
    model.setListing(listing ? std::move(*listing) : DayListing(), day, ListOptions);
    return singles;
}

// What a day selection costs in the day list: the kept reader, the day's entries, the model reset.
void dayListFill(benchmark::State &state)
{
    Database &db = sampleDatabase();
    DayReader reader(db);
    DayListModel model;
    model.sort(DayListModel::Begin);
    const QDate day = Today.date().addDays(state.range(0));
    for (auto _ : state) {
        listDay(reader, model, day);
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
        read += listDay(reader, model, day);
        benchmark::DoNotOptimize(model.rowCount());
        shown += model.rowCount();
        ++days;
    }
    // Per day: the single appointments shown, and the entries shown.
    state.counters["singles"] = double(read) / double(std::max<qint64>(1, days));
    state.counters["shown"] = double(shown) / double(std::max<qint64>(1, days));
}
BENCHMARK(dayListSwitch)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

// A day switch as the user sees it in the day list: the kept reader, the day's entries, the model
// reset under the view (the main window's list at its first size), the first row selected as the
// workspace does, the view's posted layout, and the repaint of the list, a new day every time.
// state.range(0): the 20,000 sample (1) or the one five times its size (5).
void dayListViewSwitch(benchmark::State &state)
{
    static Database &large = openScaledSample(QStringLiteral("sample100k.abx"), 5);
    Database &db = state.range(0) == 1 ? sampleDatabase() : large;
    DayReader reader(db);
    DayListModel model;
    DayListView view(&model);
    view.resize(389, 358);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    int offset = 0;
    qint64 shown = 0, singles = 0, days = 0;
    for (auto _ : state) {
        const QDate day = Today.date().addDays(offset++ % 60 - 30);
        singles += listDay(reader, model, day);
        view.selectRow(rowAfterRefill(model, std::nullopt, std::nullopt, 0));
        QCoreApplication::processEvents();
        view.viewport()->render(&image);
        benchmark::ClobberMemory();
        shown += model.recordCount();
        ++days;
    }
    // Per day: the single appointments shown, and the entries shown.
    state.counters["singles"] = double(singles) / double(std::max<qint64>(1, days));
    state.counters["shown"] = double(shown) / double(std::max<qint64>(1, days));
}
BENCHMARK(dayListViewSwitch)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The part of a day switch that does not grow with what the day shows: days twenty years before
// the sample, with nothing to show, on the 20,000 sample (1) and the one five times its size (5).
void emptyDaySwitch(benchmark::State &state)
{
    static Database &large = openScaledSample(QStringLiteral("sample100k.abx"), 5);
    Database &db = state.range(0) == 1 ? sampleDatabase() : large;
    DayReader reader(db);
    DayListModel model;
    model.sort(DayListModel::Begin);
    int offset = 0;
    qint64 shown = 0, days = 0;
    for (auto _ : state) {
        const QDate day = Today.date().addYears(-20).addDays(offset++ % 60);
        listDay(reader, model, day);
        shown += model.rowCount();
        ++days;
    }
    state.counters["shown"] = double(shown) / double(std::max<qint64>(1, days));
}
BENCHMARK(emptyDaySwitch)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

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

// The 20,000 sample (factor 1) or the one five times its size (5), by path.
QString scaledPath(int factor)
{
    if (factor == 1)
        return samplePath();
    static const QString name = QStringLiteral("sample100k.abx");
    static Database &large = openScaledSample(name, 5);
    (void)large;
    return sampleDir().filePath(name);
}

// The page cache SQLite holds for db, in KiB: the pages a read left behind stay in memory.
double cacheKiB(Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    int used = 0, highwater = 0;
    sqlite3_db_status(sqlite, SQLITE_DBSTATUS_CACHE_USED, &used, &highwater, 0);
    return double(used) / 1024.0;
}

// What the start reads of the appointments on a database just opened: the shown month's marks and
// the shown day's list. The opening itself is not timed. state.range(0): the sample's factor.
void startReads(benchmark::State &state)
{
    const QString path = scaledPath(int(state.range(0)));
    const MonthGrid grid = gridAround(0);
    const QDate day = Today.date();
    double cache = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Database>();
        if (!db->open(path, true).ok())
            qFatal("cannot open the sample");
        state.ResumeTiming();
        DayReader reader(*db);
        const auto spans = reader.readSpans(grid.firstShownDate(), grid.dateAt(5, 6));
        benchmark::DoNotOptimize(spans ? computeMonthMarks(*spans, grid) : 0);
        const auto rows = reader.read(day, day);
        shown = rows ? buildDayEntries(*rows, day, {DayTimeDisplay::Automatic, DayTimeDisplay::Automatic, false}).size() : 0;
        state.PauseTiming();
        cache = cacheKiB(*db);
        db.reset();
        state.ResumeTiming();
    }
    state.counters["cacheKiB"] = cache;
    state.counters["shown"] = double(shown);
}
BENCHMARK(startReads)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// A month switch with the reader kept: the six shown weeks read and marked, a new month each time.
void monthSwitch(benchmark::State &state)
{
    static Database &large = openScaledSample(QStringLiteral("sample100k.abx"), 5);
    Database &db = state.range(0) == 1 ? sampleDatabase() : large;
    DayReader reader(db);
    int offset = 0;
    qint64 rows = 0, months = 0;
    for (auto _ : state) {
        const QDate day = Today.date().addMonths(offset++ % 13 - 6);
        const MonthGrid grid(day.year(), day.month(), false);
        const auto read = reader.readSpans(grid.firstShownDate(), grid.dateAt(5, 6));
        benchmark::DoNotOptimize(read ? computeMonthMarks(*read, grid) : 0);
        rows += read ? read->size() : 0;
        ++months;
    }
    state.counters["rows"] = double(rows) / double(std::max<qint64>(1, months));
    state.counters["cacheKiB"] = cacheKiB(db);
}
BENCHMARK(monthSwitch)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
