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

// The 20,000 sample (0) and one five times its size (1).
Database &scaledSample(int scale)
{
    if (scale == 0)
        return sampleDatabase();
    static Database &db = openScaledSample(QStringLiteral("sample100k.abx"), 5);
    return db;
}

// The address book searched with descriptions and fields, as the Find window does.
// state.range(0): 0 the 20,000 sample, 1 the 100,000 one.
void searchContactsWithFields(benchmark::State &state)
{
    Database &db = scaledSample(int(state.range(0)));
    SearchRequest request{RecordKind::Address, QStringLiteral("no such text"), false, true, true};
    qint64 examined = 0;
    for (auto _ : state) {
        RecordSearch search(db, request);
        if (!search.start())
            state.SkipWithError("search failed");
        while (search.step(1000)) {
        }
        examined = search.examined();
    }
    state.counters["records"] = double(examined);
}
BENCHMARK(searchContactsWithFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same search as one statement (titles, descriptions and fields matched by SQLite), the
// floor the sliced search is held against.
void searchContactsAsOneQuery(benchmark::State &state)
{
    Database &db = scaledSample(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT ID FROM AddressBook WHERE Type = '1' AND (Title LIKE ? OR Description LIKE ?) "
                                 "UNION SELECT CAST(OwnerID AS INTEGER) FROM AddressBookFields "
                                 "WHERE FieldName LIKE ? OR Contents LIKE ?"));
        for (int i = 0; i < 4; ++i)
            q.bindValue(i, QStringLiteral("%no such text%"));
        if (!q.exec())
            state.SkipWithError("query failed");
        int rows = 0;
        while (q.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(searchContactsAsOneQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The slices' statement alone over the address book, 1,000 rows a slice: state.range(0) 0 lets
// SQLite take the Type/Title index (a sort of the whole kind per slice), 1 the ID range.
void contactSlices(benchmark::State &state)
{
    Database &db = scaledSample(int(state.range(1)));
    const QString type = state.range(0) == 0 ? QStringLiteral("Type") : QStringLiteral("+Type");
    for (auto _ : state) {
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT ID, Title, Description FROM AddressBook WHERE ID > ? AND %1 = '1' "
                                 "ORDER BY ID LIMIT 1000").arg(type));
        qint64 last = -1;
        for (;;) {
            q.bindValue(0, last);
            q.exec();
            int read = 0;
            while (q.next()) {
                last = q.value(0).toLongLong();
                ++read;
            }
            q.finish();
            if (read < 1000)
                break;
        }
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(contactSlices)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
