// "Build custom titles" over the sample database's contacts, against reading their fields once
// (the least a build must do).
#include "addressbook/customtitlerule.h"
#include "data/database.h"
#include "benchsample.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const Moment &Today = SampleToday;

void readAllFields(benchmark::State &state)
{
    Database db;
    // A failed open ends the benchmark: a state already skipped gives the loop below no iteration.
    if (!db.open(samplePath(), true).ok())
        state.SkipWithError("open failed");
    for (auto _ : state) {
        auto fields = db.allAddressBookFields();
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(readAllFields)->Unit(benchmark::kMillisecond);

void buildCustomTitles(benchmark::State &state)
{
    // The build runs on a copy, so the sample stays as readAllFields reads it. dir comes before db
    // so that the database is destroyed before its directory is deleted.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.abx"));
    QFile::copy(samplePath(), copy);
    Database db;
    if (!db.open(copy, true).ok())
        state.SkipWithError("open failed");
    CustomTitleSettings settings = CustomTitleSettings::read(db)->value_or(CustomTitleSettings{});
    settings.names = {QStringLiteral("Last name"), QStringLiteral("First name"), QStringLiteral("Company")};
    for (auto _ : state) {
        // Arg(0) passes false and Arg(1) true. All iterations use the same copy, so a later build
        // starts from what the one before left.
        const CustomTitleBuild::Outcome out = CustomTitleBuild::run(db, settings, state.range(0) != 0);
        if (!out.ok)
            state.SkipWithError("build failed");
    }
}
BENCHMARK(buildCustomTitles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
