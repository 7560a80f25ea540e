// Taking over 1,000 due appointment reminders at once (half of them daily series, whose due
// occurrence is detached first), against the single row write each listed reminder costs.
#include "../tests/appointments/tasksdb.h"
#include "platform/clock.h"
#include "reminders/reminderstore.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const Moment Now = Moment::fromDateTime(QDate(2025, 3, 10), QTime(9, 0)).value();
constexpr int DueCount = 1000;

// Holds the store's time at Now, so the prepared reminders are due whatever the day of the run.
class FixedClock final : public Clock
{
public:
    Moment now() const override { return Now; }
};

// Half of them daily series, the rest plain; their reminders fell due within the last hour.
AppointmentRecord dueReminder(int n)
{
    // Begins run from 09:15 (n = 0) back to 08:16 (n = 59), which puts the reminders 15 minutes
    // earlier, from 09:00 to 08:01. None lies after Now; the 15 here, in remindBefore and in
    // remind must change together.
    const Moment begin = Now.addMinutes(15 - n % 60);
    AppointmentRecord r = TasksDb::appointment(QStringLiteral("Reminder %1").arg(n), begin, begin.addMinutes(30));
    r.remindCheck = QStringLiteral("Y");
    r.remindBefore = 15;
    r.remindBeforeVal = QStringLiteral("0");
    r.remind = begin.addMinutes(-15);
    r.playSound = QStringLiteral("Y");
    r.soundFile = QStringLiteral("/nonexistent/bell.wav");
    // Odd n become the series, 500 of the 1,000.
    if (n % 2) {
        r.repeat = QStringLiteral("11");
        r.countVal = 1;
    }
    return r;
}

// A database holding the due reminders, written once and copied for every run.
const QString &preparedPath()
{
    // Static, so the folder and the prepared file outlast every benchmark that copies from them.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("due.abx"));
        Database db;
        if (!createEmptyDatabase(p) || !db.open(p, false).ok())
            qFatal("cannot create the database");
        // One transaction around all the inserts, instead of a commit for each. It has to be
        // committed before the path is handed out, because callers copy the file itself.
        db.exec(QStringLiteral("BEGIN"));
        for (int n = 0; n < DueCount; ++n) {
            if (!AppointmentStore::insert(db, dueReminder(n)))
                qFatal("cannot store a reminder: %s", qPrintable(db.lastError()));
        }
        db.exec(QStringLiteral("COMMIT"));
        return p;
    }();
    return path;
}

// Each iteration needs a fresh copy, since taking the reminders over changes their rows. Copying,
// opening and closing stay outside the timing, leaving fill() alone to be measured.
void fillThousandDue(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.abx"));
    const FixedClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite, so the last iteration's file has to go first.
        QFile::remove(copy);
        QFile::copy(preparedPath(), copy);
        Database db;
        if (!db.open(copy, false).ok())
            state.SkipWithError("open failed");
        AppointmentReminderStore store(db, clock, false);
        state.ResumeTiming();
        const ReminderFill fill = store.fill();
        // A fill that lists fewer than DueCount has done less work, so its time must not count as
        // a result.
        if (fill.listed.size() != DueCount || !fill.errors.isEmpty())
            state.SkipWithError("not every reminder was listed");
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * DueCount);
}
// Wall time, so that waiting on the disk is counted; CPU time would leave it out.
BENCHMARK(fillThousandDue)->Unit(benchmark::kMillisecond)->UseRealTime();

// What marking one listed reminder given writes, alone.
void oneUpdateById(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.abx"));
    QFile::copy(preparedPath(), copy);
    Database db;
    if (!db.open(copy, false).ok())
        state.SkipWithError("open failed");
    // Relies on the prepared rows having the IDs 1 to DueCount.
    qint64 id = 1;
    for (auto _ : state) {
        RowValues given;
        given.setText(QStringLiteral("Remind_Check"), QStringLiteral("G"))
            .setNull(QStringLiteral("Remind"))
            .setMoment(QStringLiteral("Modified"), Now);
        if (db.updateById(QStringLiteral("Tasks"), id, given) != WriteResult::Ok)
            state.SkipWithError("update failed");
        // Cycles through the rows: 999 leads to 1000, and 1000 back to 1.
        id = id % DueCount + 1;
    }
}
BENCHMARK(oneUpdateById)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
