// The notes report through the shipped titles template, against the raw bound read of the same rows.
// Arguments: the number of notes in the sample database.
#include "benchmain.h"
#include "data/database.h"
#include "reports/recordreportsources.h"
#include "reports/reportbuilder.h"
#include "reports/reporttemplate.h"
#include "tools/sampledatabase.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>

#include <map>
#include <memory>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

Database &sample(int notes)
{
    // Kept open to the end of the run: closed after the application, the SQL driver is gone.
    static auto *opened = new std::map<int, std::unique_ptr<Database>>;
    auto &db = (*opened)[notes];
    if (!db) {
        SampleSizes sizes;
        sizes.appointments = 10;
        sizes.series = 1;
        sizes.contacts = 10;
        sizes.passwords = 10;
        sizes.notes = notes;
        const QString path = folder().filePath(QStringLiteral("notes%1.abx").arg(notes));
        QString error;
        writeSampleDatabase(path, sizes, Moment::fromDate(QDate(2025, 3, 1)).value(), &error);
        db = std::make_unique<Database>();
        db->open(path, false);
    }
    return *db;
}

// The notes titles report of the sample. The print dialog builds into the report window's
// document, which is laid out at the end of the build; `laidOut` false builds into a document that
// is never laid out (the build alone, without Qt's layout of the result).
void buildNotesTitles(benchmark::State &state, bool laidOut)
{
    Database &db = sample(int(state.range(0)));
    const std::optional<ReportTemplate> titles =
        ReportTemplates::read(QStringLiteral(AMBRELL_BIN_DIR "/Templates.RPT/Notes2.rep"));
    if (!titles) {
        state.SkipWithError("no titles template");
        return;
    }
    for (auto _ : state) {
        NotesReportSource source;
        source.read(db, std::nullopt, NotesReportSource::ByTitle);
        QTextDocument report;
        if (!laidOut)
            report.setPageSize(QSizeF(0, 0));
        ReportBuilder(source).build(*titles, &report);
        benchmark::DoNotOptimize(report.characterCount());
    }
}

void notesTitlesReport(benchmark::State &state) { buildNotesTitles(state, true); }
BENCHMARK(notesTitlesReport)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void notesTitlesReportUnlaid(benchmark::State &state) { buildNotesTitles(state, false); }
BENCHMARK(notesTitlesReportUnlaid)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void rawBoundRead(benchmark::State &state)
{
    Database &db = sample(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery query = db.query();
        query.prepare(QStringLiteral("SELECT ID, Title, Modified, Notes FROM Notes WHERE Type = ? ORDER BY Title, ID"));
        query.addBindValue(QStringLiteral("1"));
        query.exec();
        qint64 bytes = 0;
        while (query.next())
            bytes += query.value(1).toString().size() + query.value(3).toByteArray().size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(rawBoundRead)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
