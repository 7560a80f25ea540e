// What the day list's reader alone costs at a day switch: the day's single appointments and the
// kept series that fall on it, without the list's model or view.
#include "benchmain.h"
#include "appointments/dayoccurrences.h"
#include "benchsample.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

Database &sample(int factor)
{
    if (factor == 1) {
        static Database &db = openSample(QStringLiteral("sample.abx"));
        return db;
    }
    static Database &db = openScaledSample(QStringLiteral("sample100k.abx"), 5);
    return db;
}

// state.range(0): the 20,000 sample (1) or one five times its size (5). Every call a new day of
// the sixty around the sample's today, so the kept series are read once and then only used.
void dayReaderSwitch(benchmark::State &state)
{
    DayReader reader(sample(int(state.range(0))));
    int offset = 0;
    qint64 rows = 0, days = 0;
    for (auto _ : state) {
        const auto listing = reader.readDay(SampleToday.date().addDays(offset++ % 60 - 30), false);
        rows += listing ? listing->rows.size() : 0;
        ++days;
    }
    state.counters["rows"] = double(rows) / double(std::max<qint64>(1, days));
}
BENCHMARK(dayReaderSwitch)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
