// What the address, password and note lists cost over the sample database: a refill (query,
// model reset, sort) against the bare query of the same columns, a list filled as it is shown
// (first screen first), and a header sort.
#include "data/database.h"
#include "benchsample.h"
#include "workspace/listroles.h"
#include "workspace/recordlistmodel.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>

namespace {

const Moment &Today = SampleToday;

Database &sampleDatabase()
{
    static Database &db = openSample(QStringLiteral("sample.abx"));
    return db;
}

// state.range(0): 0 addresses, 1 passwords, 2 notes.
void refill(benchmark::State &state)
{
    Database &db = sampleDatabase();
    RecordListModel model(RecordListKind(state.range(0)));
    for (auto _ : state) {
        if (!model.refill(db, false))
            state.SkipWithError("refill failed");
        benchmark::DoNotOptimize(model.recordCount());
    }
    state.counters["records"] = double(model.recordCount());
}
BENCHMARK(refill)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One record of each kind titled with 50 MB in one line (and a contact's e-mail and custom title
// as long).
void writeHugeValues(Database &d)
{
    const QString huge(50 * 1024 * 1024, QLatin1Char('x'));
    for (const QString &table : {QStringLiteral("AddressBook"), QStringLiteral("Passwords"), QStringLiteral("Notes")}) {
        const bool contact = table == QLatin1String("AddressBook");
        const QString columns = contact ? QStringLiteral("Title = ?, CustomTitle = ?, Email = ?")
                                        : QStringLiteral("Title = ?");
        if (!d.exec(QStringLiteral("UPDATE %1 SET %2 WHERE ID = (SELECT MIN(ID) FROM %1 WHERE Type = '1')")
                        .arg(table, columns),
                    contact ? QVariantList{huge, huge, huge} : QVariantList{huge}))
            qFatal("cannot write the huge titles: %s", qPrintable(d.lastError()));
    }
}

// The same sample with the huge values: the refill should stay within 1.5 times the plain one.
Database &hugeDatabase()
{
    static Database &db = [&]() -> Database & {
        Database &d = openSample(QStringLiteral("huge.abx"));
        writeHugeValues(d);
        return d;
    }();
    return db;
}

// state.range(0): 0 addresses, 1 passwords, 2 notes.
void refillWithHugeTitles(benchmark::State &state)
{
    Database &db = hugeDatabase();
    RecordListModel model(RecordListKind(state.range(0)));
    for (auto _ : state) {
        if (!model.refill(db, state.range(0) == 0))
            state.SkipWithError("refill failed");
        benchmark::DoNotOptimize(model.recordCount());
    }
    state.counters["records"] = double(model.recordCount());
}
BENCHMARK(refillWithHugeTitles)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The contact list showing custom titles, every contact having one (the sample has none, so
// refillWithHugeTitles/0 holds the other contacts' empty custom titles against refill/0's titles):
// state.range(0) 0 the sample, 1 the sample with the huge values; both sides list in one mode.
void refillCustomTitles(benchmark::State &state)
{
    static const auto withCustomTitles = [](const QString &name, bool huge) -> Database & {
        Database &d = openSample(name);
        if (!d.exec(QStringLiteral("UPDATE AddressBook SET CustomTitle = Title || ' (custom)'")))
            qFatal("cannot write the custom titles: %s", qPrintable(d.lastError()));
        if (huge)
            writeHugeValues(d);
        return d;
    };
    static Database &plain = withCustomTitles(QStringLiteral("custom.abx"), false);
    static Database &huge = withCustomTitles(QStringLiteral("customhuge.abx"), true);
    Database &db = state.range(0) == 0 ? plain : huge;
    RecordListModel model(RecordListKind::Addresses);
    for (auto _ : state) {
        if (!model.refill(db, true))
            state.SkipWithError("refill failed");
        benchmark::DoNotOptimize(model.recordCount());
    }
    state.counters["records"] = double(model.recordCount());
}
BENCHMARK(refillCustomTitles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The list query alone, every value read: the floor a refill stands on.
void bareQuery(benchmark::State &state)
{
    Database &db = sampleDatabase();
    const QString sql = RecordListModel::selectSql(RecordListKind(state.range(0)), false);
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(QStringLiteral("1"));
        q.exec();
        rows = 0;
        while (q.next()) {
            for (int c = 0; c < 6; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.counters["records"] = double(rows);
}
BENCHMARK(bareQuery)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

Database &scaledDatabase(int scale)
{
    if (scale == 1)
        return sampleDatabase();
    static Database &db = openScaledSample(QStringLiteral("scaled.abx"), 5);
    return db;
}

// A list filled as the workspace shows it, over the sample (scale 1) or five times it (scale 5:
// 25,000 contacts, 10,000 passwords and notes). state.range(0): 0 addresses, 1 passwords,
// 2 notes; state.range(2): 0 every record read whole (refill), 1 the sort keys of every record
// and the cells of the first screen (what the first paint needs), 2 then the rest of the cells
// as the idle slices read them.
void fillShownList(benchmark::State &state)
{
    Database &db = scaledDatabase(int(state.range(1)));
    const int mode = int(state.range(2));
    RecordListModel model(RecordListKind(state.range(0)));
    constexpr int ScreenRows = 30;
    for (auto _ : state) {
        const bool ok = mode == 0 ? model.refill(db, false) : model.refillByScreens(db, false);
        if (!ok)
            state.SkipWithError("refill failed");
        for (int row = 0; row < ScreenRows; ++row)
            for (int column = 0; column < 4; ++column)
                benchmark::DoNotOptimize(model.index(row, column).data(ListRoles::Picture));
        if (mode == 2)
            model.finishCells();
    }
    state.counters["records"] = double(model.recordCount());
    state.SetLabel(mode == 0 ? "whole" : mode == 1 ? "firstScreen" : "firstScreenThenRest");
}
BENCHMARK(fillShownList)
    ->ArgsProduct({{0, 1, 2}, {1, 5}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// A click on the title header: the direction flips and every record moves.
void headerSort(benchmark::State &state)
{
    Database &db = sampleDatabase();
    RecordListModel model(RecordListKind::Addresses);
    model.refill(db, false);
    Qt::SortOrder order = Qt::DescendingOrder;
    for (auto _ : state) {
        model.sort(0, order);
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.counters["records"] = double(model.recordCount());
}
BENCHMARK(headerSort)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
