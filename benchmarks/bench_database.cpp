// Opening the sample database (with its schema check and both reminder queue heads) and the
// day query the calendar runs for every selected day.
#include "data/appointmentqueries.h"
#include "data/database.h"
#include "data/reminderqueue.h"
#include "tools/sampledatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const Moment Today = Moment::fromDate(QDate(2025, 3, 10));

const QString &samplePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("sample.abx"));
        QString error;
        if (!writeSampleDatabase(p, SampleSizes(), Today, &error))
            qFatal("cannot write the sample database: %s", qPrintable(error));
        return p;
    }();
    return path;
}

void openWithQueues(benchmark::State &state)
{
    const QString &path = samplePath();
    for (auto _ : state) {
        Database db;
        const OpenResult r = db.open(path, true);
        if (!r.ok())
            state.SkipWithError("open failed");
        auto a = ReminderQueue(db, ReminderQueue::Table::Appointments).head();
        auto b = ReminderQueue(db, ReminderQueue::Table::AddressBook).head();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(openWithQueues)->Unit(benchmark::kMillisecond);

// state.range(0): days from the sample's today.
void dayQuery(benchmark::State &state)
{
    Database db;
    if (!db.open(samplePath(), true).ok()) {
        state.SkipWithError("open failed");
        return;
    }
    const qint64 day = Today.serialDay() + state.range(0);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        Cursor c = queryDay(db, day);
        while (c.next()) {
            benchmark::DoNotOptimize(c.id());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(dayQuery)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

// The columns a day list and the recurrence rules need, without documents and stickers.
void dayQueryListColumns(benchmark::State &state)
{
    Database db;
    if (!db.open(samplePath(), true).ok()) {
        state.SkipWithError("open failed");
        return;
    }
    const QStringList columns = {"ID", "Task", "B_Date", "End_Date", "Priority", "Completion", "Remind_Check",
                                 "Repeat", "Count_Val", "Week_Days", "Day_M", "Month_Y", "W_NUM", "DOW",
                                 "Per_Type", "Repeat_Count", "Per_Date"};
    const qint64 day = Today.serialDay();
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        Cursor c = queryDay(db, day, columns);
        while (c.next()) {
            benchmark::DoNotOptimize(c.id());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(dayQueryListColumns)->Unit(benchmark::kMicrosecond);

void dayQueryIdsOnly(benchmark::State &state)
{
    Database db;
    if (!db.open(samplePath(), true).ok()) {
        state.SkipWithError("open failed");
        return;
    }
    const qint64 day = Today.serialDay();
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        Cursor c = queryDay(db, day, {QStringLiteral("ID")});
        while (c.next()) {
            benchmark::DoNotOptimize(c.query().value(0));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(dayQueryIdsOnly)->Unit(benchmark::kMicrosecond);

// The rows the day view applies the recurrence rules to: series that cannot fall on the day
// are left out by their pattern.
void dayCandidates(benchmark::State &state)
{
    Database db;
    if (!db.open(samplePath(), true).ok()) {
        state.SkipWithError("open failed");
        return;
    }
    const qint64 day = Today.serialDay() + state.range(0);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        Cursor c = queryDayCandidates(db, day);
        while (c.next()) {
            benchmark::DoNotOptimize(c.id());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(dayCandidates)->Arg(0)->Arg(-400)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same day's rows without the recurring series, which every day brings along.
void daySinglesOnly(benchmark::State &state)
{
    Database db;
    if (!db.open(samplePath(), true).ok()) {
        state.SkipWithError("open failed");
        return;
    }
    const double day = double(Today.serialDay());
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        Cursor c = db.select(QStringLiteral("SELECT * FROM Tasks WHERE Repeat = '0' AND B_Date < ? AND End_Date >= ? "
                                            "AND B_Date >= ? - (SELECT max(0, ifnull(max(End_Date - B_Date), 0)) "
                                            "FROM Tasks WHERE Repeat = '0') - 1e-6"),
                             {day + 1, day, day});
        while (c.next()) {
            benchmark::DoNotOptimize(c.id());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(daySinglesOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    samplePath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
