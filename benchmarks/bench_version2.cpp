// The version-2 import of 10,000 appointments, 5,000 alarms, 5,000 contacts with three free fields
// and 5,000 notes, against reading the same seven files alone.
//
// untilTheProgressAnswers: a folder of many notes (AMBRELL_BENCH_V2_NOTES, 200,000 unless set; the
// 147 MB folder of the trial had 1,000,000) from Import to the first slice, as the wizard runs it:
// the reading starts on the thread pool, the window's thread looks every 20 ms whether it is
// done, then takes the files and writes the first slice. longest_gap_ms is the longest the
// window's thread was held in that time (the target: at most 250 ms); read_in_prepare_ms is the
// same folder read in prepare() on the window's thread, as before.
//
// bigFolderImport is the memory of that import: a folder of AMBRELL_BENCH_V2_NOTES notes (200,000
// unless set; about 150 bytes of file a note) read on the thread pool and written whole into a new
// database, as the wizard does. It reports the peak resident size above the size before the
// reading, and that peak against the folder's size (the target: at most 4; the database's page
// cache is part of it). Run it alone in its process for a clean peak.

#include "benchmain.h"
#include "residentmemory.h"
#include "data/database.h"
#include "data/datapacket.h"
#include "data/schema.h"
#include "exchange/importrun.h"
#include "exchange/version2import.h"
#include "platform/clock.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/version2offer.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>

#include <malloc.h>

namespace {

// Builds an empty table from name and type pairs, in the order given; the rows appended below must
// list their values in that same order. Text columns get a width of 250 and the other types 0.
DataTable table(const QList<std::pair<QString, FieldType>> &fields)
{
    QList<FieldDef> defs;
    for (const auto &[name, type] : fields)
        defs.append({name, type, type == FieldType::String ? 250 : 0});
    return DataTable(defs);
}

// A distinct UTC time for each n, 3,700 s apart: n = 0 is 08:00:00 on 1 January 2020, n = 1 is
// 09:01:40. The rows use it as their identifier, so equal n in two tables means linked rows. The
// product is taken in qint64 because from n = 580,401 on, which a folder of 1,000,000 notes
// reaches, it would overflow a 32-bit int.
QDateTime moment(int n) { return QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(n) * 3700); }

// A version-2 folder on disk, written whole by the constructor and removed with the object. Only
// the number of notes varies; the other six files have the same content whatever noteCount is.
struct Folder
{
    QTemporaryDir dir;
    explicit Folder(int noteCount = 5000)
    {
        using F = FieldType;
        DataTable tasks = table({{"ID", F::DateTime}, {"Task", F::String}, {"Description", F::Memo},
                                 {"Complete", F::String}, {"Type", F::String}, {"Repeat", F::String},
                                 {"B_Date", F::DateTime}, {"End_Date", F::DateTime}, {"Per_Date", F::DateTime},
                                 {"Remind", F::DateTime}, {"Priority", F::String}, {"Remind_Check", F::String}});
        // Each appointment lasts 30 minutes and reminds 15 minutes ahead. Repeat cycles through 0
        // to 4, so a fifth of the rows fall on each value.
        for (int n = 0; n < 10000; ++n)
            tasks.appendRow({moment(n), QStringLiteral("Task %1").arg(n), QStringLiteral("First line\r\nsecond line"),
                             QStringLiteral("10"), QStringLiteral("0"), QString::number(n % 5), moment(n),
                             moment(n).addSecs(1800), QVariant(), moment(n).addSecs(-900), QStringLiteral("1"),
                             QStringLiteral("Y")});
        DataTable todo = table({{"ID", F::DateTime}, {"ID1", F::DateTime}});
        DataTable groups = table({{"Type", F::String}, {"ID0", F::String}, {"Open", F::String}});
        // Each of the ten names is entered twice, under Type 1 and Type 2. Contacts and notes pick
        // theirs with n % 10, so the group they name is always in this table.
        for (int g = 0; g < 10; ++g) {
            groups.appendRow({QStringLiteral("1"), QStringLiteral("Group %1").arg(g), QStringLiteral("1")});
            groups.appendRow({QStringLiteral("2"), QStringLiteral("Group %1").arg(g), QStringLiteral("2")});
        }
        DataTable addresses = table({{"ID0", F::String}, {"ID1", F::DateTime}, {"Title", F::String},
                                     {"Photo", F::Graphic}, {"Birthday", F::Date}, {"Remind_New", F::Date},
                                     {"Remind_Again", F::DateTime}, {"Remind", F::String}, {"Email", F::Memo},
                                     {"Internet", F::Memo}});
        DataTable fields = table({{"ID1", F::DateTime}, {"RNo", F::Integer}, {"FieldName", F::String},
                                  {"Contents", F::Memo}});
        // Contact 12, for example, goes into Group 2 with the birthday 13 January 1980. The modulo
        // 365 keeps all birthdays within 1980 and all Remind_New dates within 2027.
        for (int n = 0; n < 5000; ++n) {
            addresses.appendRow({QStringLiteral("Group %1").arg(n % 10), moment(n), QStringLiteral("Contact %1").arg(n),
                                 QVariant(), QDate(1980, 1, 1).addDays(n % 365), QDate(2027, 1, 1).addDays(n % 365),
                                 QVariant(), QStringLiteral("Y"), QStringLiteral("a%1@example.org").arg(n), QVariant()});
            // The free fields are tied to their contact by the same moment(n) in ID1, and RNo
            // numbers them 1 to 3. That makes 15,000 rows in addr2.cds.
            for (int f = 1; f <= 3; ++f)
                fields.appendRow({moment(n), qint64(f), QStringLiteral("Field %1").arg(f), QStringLiteral("Value %1").arg(n)});
        }
        DataTable alarms = table({{"ID", F::DateTime}, {"Task", F::String}, {"Message", F::Memo},
                                  {"FileName", F::String}, {"Repeat", F::String}, {"B_Date", F::DateTime},
                                  {"Per_Date", F::DateTime}});
        for (int n = 0; n < 5000; ++n)
            alarms.appendRow({moment(n), QString::number(n % 2), QStringLiteral("Alarm %1").arg(n),
                              QStringLiteral("x.exe"), QStringLiteral("0"), moment(n), QVariant()});
        // Holds pointers to the local tables, so nothing is copied. The notes are left out because
        // writeNotes makes their file in batches.
        const std::pair<const char *, const DataTable *> files[] = {
            {"tasks.cds", &tasks}, {"todo.cds", &todo},   {"group.cds", &groups}, {"addr1.cds", &addresses},
            {"addr2.cds", &fields}, {"alarm.cds", &alarms}};
        for (const auto &[name, data] : files)
            writeDataPacketFile(dir.filePath(QString::fromLatin1(name)), *data);
        writeNotes(noteCount);
    }

    // Written a batch of rows at a time, so a large folder is made without holding it.
    void writeNotes(int noteCount)
    {
        using F = FieldType;
        QFile out(dir.filePath(QStringLiteral("notes.cds")));
        if (!out.open(QIODevice::WriteOnly))
            return;
        QByteArray tail;
        // The test for from == 0 lets the loop run once even for no notes, so the file still gets
        // its head and tail.
        for (int from = 0; from == 0 || from < noteCount; from += 10000) {
            DataTable notes = table({{"ID0", F::String}, {"ID1", F::DateTime}, {"DTTitle", F::DateTime},
                                     {"Left", F::String}, {"Top", F::String}, {"Width", F::String},
                                     {"Height", F::String}, {"Color", F::String}, {"OnTop", F::String},
                                     {"Open", F::String}, {"Notes", F::Memo}, {"STitle", F::String}});
            for (int n = from; n < std::min(noteCount, from + 10000); ++n)
                notes.appendRow({QStringLiteral("Group %1").arg(n % 10), moment(n), moment(n), QStringLiteral("10"),
                                 QStringLiteral("20"), QStringLiteral("200"), QStringLiteral("150"),
                                 QString::number(n % 10), QStringLiteral("N"), QStringLiteral("2"),
                                 QStringLiteral("A note\r\nof two lines"), QStringLiteral("Note %1").arg(n)});
            const QByteArray bytes = writeDataPacket(notes);
            // The 9 is the length of <ROWDATA>, so rows points just behind the opening tag and end
            // at the closing one. What lies between is the batch's rows without their wrapping.
            const qsizetype rows = bytes.indexOf("<ROWDATA>") + 9, end = bytes.lastIndexOf("</ROWDATA>");
            if (from == 0)
                out.write(bytes.left(rows));
            out.write(bytes.mid(rows, end - rows));
            // Overwritten by each batch and written once after the loop, so the row section is
            // closed a single time.
            tail = bytes.mid(end);
        }
        out.write(tail);
    }

    // The size on disk of the files an import requires, in units of 1024 * 1024 bytes, the same
    // unit bigFolderImport uses for its memory figures.
    double megabytes() const
    {
        qint64 bytes = 0;
        for (const QString &name : Version2Offer::requiredFiles())
            bytes += QFileInfo(dir.filePath(name)).size();
        return double(bytes) / (1024.0 * 1024.0);
    }
};

// The folder with 5,000 notes, shared by readFilesAlone and importAll. It is made on the first
// call, and both call it before their timed loop, so writing the files is not measured. The
// library may enter a benchmark function several times; the static keeps it from being rebuilt.
Folder &folder()
{
    static Folder instance;
    return instance;
}

// Takes the reports of an import and drops them, so the timings hold no cost of showing progress.
struct NullProgress : ImportProgress
{
    void setRange(int, int) override {}
    void setPosition(int) override {}
    void addStatus(const QString &, bool) override {}
};

// The baseline for importAll: each file is parsed into a fresh table that is thrown away, with no
// database involved.
void readFilesAlone(benchmark::State &state)
{
    Folder &f = folder();
    for (auto _ : state) {
        for (const QString &name : Version2Offer::requiredFiles()) {
            DataTable t;
            benchmark::DoNotOptimize(readDataPacketFile(f.dir.filePath(name), &t).ok);
        }
    }
}

// Times one whole import into a new, empty database per iteration. Creating, opening and closing
// the database are kept out by pausing the clock.
void importAll(benchmark::State &state)
{
    Folder &f = folder();
    SystemClock clock;
    QTemporaryDir settingsDir;
    IniSettingsBackend backend(settingsDir.filePath(QStringLiteral("settings.ini")));
    SettingsStore settings(backend);
    Version2FileImporter importer(clock, settings, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dbDir;
        Database db;
        const QString path = dbDir.filePath(QStringLiteral("bench.abx"));
        createEmptyDatabase(path);
        db.open(path, false);
        state.ResumeTiming();
        // No beginReading came before, so the files are read inside this call, on this thread, and
        // the reading is part of the time.
        ImportStart start = importer.prepare(db, f.dir.filePath(QStringLiteral("group.cds")));
        // A start without a job means the folder was refused. SkipWithError does not leave the
        // function by itself, hence the return.
        if (!start.job) {
            state.SkipWithError("refused");
            return;
        }
        NullProgress progress;
        ImportRun run(db, *start.job, progress);
        // The order matters: begin, then step until it returns false, then land to finish. If
        // begin fails, no step is made.
        bool ok = run.begin();
        while (ok && run.step(50)) {}
        run.land();
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

// The notes of the big folder: AMBRELL_BENCH_V2_NOTES, 200,000 unless set.
int folderNotes()
{
    // A variable that is set but is not a number gives 0, not the default; the folder then has a
    // notes file without rows.
    return qEnvironmentVariableIsSet("AMBRELL_BENCH_V2_NOTES") ? qEnvironmentVariableIntValue("AMBRELL_BENCH_V2_NOTES") : 200000;
}

void untilTheProgressAnswers(benchmark::State &state)
{
    const int notes = folderNotes();
    // Made once, on the first call. bigFolderImport has its own static folder, so running both in
    // one process writes two big folders.
    static Folder big(notes);
    const QString groupFile = big.dir.filePath(QStringLiteral("group.cds"));
    SystemClock clock;
    QTemporaryDir settingsDir;
    IniSettingsBackend backend(settingsDir.filePath(QStringLiteral("settings.ini")));
    SettingsStore settings(backend);
    Version2FileImporter importer(clock, settings, nullptr);
    for (auto _ : state) {
        QTemporaryDir dbDir;
        Database db;
        const QString path = dbDir.filePath(QStringLiteral("bench.abx"));
        createEmptyDatabase(path);
        db.open(path, false);
        qint64 longest = 0;
        QElapsedTimer held, all;
        all.start();
        // Runs a piece of work as the window's thread would and keeps the longest single stretch
        // in whole milliseconds. Stretches are compared, not added up: 3, 40 and 12 ms give 40.
        const auto hold = [&](auto &&work) {
            held.start();
            work();
            longest = std::max(longest, held.elapsed());
        };
        hold([&] { importer.beginReading(groupFile); });
        // Only the look itself counts as held; during the sleep a window would be free to answer.
        for (bool done = false; !done;) {
            QThread::msleep(20);
            hold([&] { done = importer.readingDone(); });
        }
        // Seen through the 20 ms polling, so it is slightly late: a reading done after 41 ms is
        // noticed at about 60 ms.
        const qint64 readMs = all.elapsed();
        std::unique_ptr<ImportJob> job;
        NullProgress progress;
        std::unique_ptr<ImportRun> run;
        // Takes over the reading begun above for the same file. The job is moved out because start
        // ends with the lambda, while the run still needs the job.
        hold([&] {
            ImportStart start = importer.prepare(db, groupFile);
            job = std::move(start.job);
        });
        if (!job) {
            state.SkipWithError("refused");
            return;
        }
        // Constructing the run, begin and the first slice count as one stretch. The run lives on
        // the heap so that it outlasts the lambda.
        hold([&] {
            run = std::make_unique<ImportRun>(db, *job, progress);
            if (run->begin())
                run->step(50);
        });
        // Only one slice was written, so the import is given up rather than landed. The run goes
        // before the job it was built on.
        run->discard();
        run.reset();
        job.reset();
        QElapsedTimer inPrepare;
        inPrepare.start();
        // The earlier reading has been used up, so this second prepare reads the folder itself and
        // gives the figure for comparison.
        ImportStart again = importer.prepare(db, groupFile);
        state.counters["read_in_prepare_ms"] = double(inPrepare.elapsed());
        state.counters["longest_gap_ms"] = double(longest);
        state.counters["read_ms"] = double(readMs);
        state.counters["notes"] = notes;
        db.close();
    }
}

void bigFolderImport(benchmark::State &state)
{
    const int notes = folderNotes();
    static Folder big(notes);
    const QString groupFile = big.dir.filePath(QStringLiteral("group.cds"));
    SystemClock clock;
    QTemporaryDir settingsDir;
    IniSettingsBackend backend(settingsDir.filePath(QStringLiteral("settings.ini")));
    SettingsStore settings(backend);
    Version2FileImporter importer(clock, settings, nullptr);
    for (auto _ : state) {
        QTemporaryDir dbDir;
        Database db;
        const QString path = dbDir.filePath(QStringLiteral("bench.abx"));
        createEmptyDatabase(path);
        db.open(path, false);
        // What making the folder left free goes back, so it is not counted as idle room reused.
        malloc_trim(0);
        // Reset after the trim and just before idle is taken, so the peak starts from about the
        // same level as the idle size.
        resetPeakResident();
        const qint64 idle = statusKiB("VmRSS");
        importer.beginReading(groupFile);
        while (!importer.readingDone())
            QThread::msleep(20);
        // The peak of the reading alone. It is not reset afterwards, so the later peak covers
        // reading and writing together and cannot be lower.
        const qint64 readPeak = statusKiB("VmHWM");
        ImportStart start = importer.prepare(db, groupFile);
        if (!start.job) {
            state.SkipWithError("refused");
            return;
        }
        NullProgress progress;
        ImportRun run(db, *start.job, progress);
        bool ok = run.begin();
        while (ok && run.step(1000)) {}
        // Guards against reporting the memory of an import that stopped early. The count is a
        // lower bound, since the folder holds appointments, alarms and contacts besides the notes.
        if (!run.land() || run.importedCount() < notes)
            state.SkipWithError("import failed");
        const qint64 peak = statusKiB("VmHWM");
        const double folderMb = big.megabytes();
        state.counters["folder_mb"] = folderMb;
        state.counters["idle_mb"] = double(idle) / 1024.0;
        state.counters["read_peak_above_idle_mb"] = double(readPeak - idle) / 1024.0;
        state.counters["peak_above_idle_mb"] = double(peak - idle) / 1024.0;
        // With 60 MB idle, a peak of 180 MB and a folder of 40 MB this gives 120 / 40 = 3.
        state.counters["peak_to_folder"] = double(peak - idle) / 1024.0 / folderMb;
        state.counters["imported"] = run.importedCount();
        db.close();
    }
}

// The fastest of the repetitions, the one least disturbed by other work on the machine. An empty
// list gives 0, as there is no element to dereference.
double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

BENCHMARK(readFilesAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();
// One iteration, so the counters describe exactly one run. The reported time also covers making
// the database and the second reading; the counters are the figures to look at. Real time is
// needed because the reading runs on another thread and this one mostly sleeps.
BENCHMARK(untilTheProgressAnswers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(bigFolderImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(importAll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", minimum)->UseRealTime();

} // namespace

// No prepare function is passed: each folder is made when a benchmark first needs it, so a
// filtered run writes only the folders it uses.
int main(int argc, char **argv)
{
    // Stored documents are built with the text layout of a GUI application.
    return runBenchmarks<QGuiApplication>(argc, argv);
}
