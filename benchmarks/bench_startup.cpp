// The whole start: process launch to the last paint before 700 ms of quiet (the program's start
// probe), and the peak resident memory of the process, on an empty database and the 2,000,
// 20,000 and 100,000 samples. Every iteration launches the baselines and the program in turn, so
// the ratios compare runs made side by side:
//   bare        a bare Qt Widgets window showing a line of text (start_x_bare, rss_x_bare);
//   bare_empty  the same window painting no text, so no font is ever loaded;
//   floor       the windows this start shows (splash, main window, one small text window per
//               sticker the sample reopens, a tip dialog) made of plain Qt widgets with no data:
//               what Qt itself takes for them (start_x_floor, floor_x_bare).
//
// Run under X as a user would see it, e.g.
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/benchmarks/bench_startup --benchmark_repetitions=5
// (QT_QPA_PLATFORM=offscreen works too). Each sample gets a home folder of its own with the
// database at the default place; a first, unmeasured start answers the first-run windows.
#include "benchsample.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstring>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Launch
{
    double settledMs = 0;
    double peakMb = 0;
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Launches program with home as its home folder and waits for its "settled" line and its end.
std::optional<Launch> launch(const QString &program, const QString &home, const QStringList &arguments = {})
{
    QList<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("HOME=") && !entry.startsWith("XDG_") && !entry.startsWith("AMBRELL_START_PROBE="))
            env.append(entry);
    }
    const QByteArray h = QFile::encodeName(home);
    env << "HOME=" + h << "XDG_CONFIG_HOME=" + h + "/config" << "XDG_DATA_HOME=" + h + "/data"
        << "XDG_CACHE_HOME=" + h + "/cache" << "XDG_RUNTIME_DIR=" + h + "/run";
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const QByteArray path = QFile::encodeName(program);
    QList<QByteArray> args{path};
    for (const QString &argument : arguments)
        args.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    env << "AMBRELL_START_PROBE=" + QByteArray::number(monotonicNs());
    std::vector<char *> envp;
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    QByteArray text;
    char buffer[512];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return std::nullopt;
    const qsizetype at = text.lastIndexOf("settled ");
    if (at < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(at + 8).trimmed().split(' ');
    bool ok = fields.size() == 2;
    const double ms = ok ? fields.at(0).toDouble(&ok) : 0;
    const double kb = ok ? fields.at(1).toDouble(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return Launch{ms, kb / 1024.0};
}

QString binDir() { return QStringLiteral(AMBRELL_BIN_DIR); }

// The program on a fresh copy of the home's sample: the probe ends a run without answering the
// reminders it listed, which the next start would otherwise take over as a crashed run's.
std::optional<Launch> launchOn(const QString &home)
{
    const QString database = home + QStringLiteral("/data/Halvex/Ambrell/ambrell.abx");
    QFile::remove(database);
    if (!QFile::copy(home + QStringLiteral("/sample.abx"), database))
        return std::nullopt;
    QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return launch(binDir() + QStringLiteral("/ambrell"), home);
}

// The home folder of a sample: its database at the default place, the first run done.
QString homeOf(int sample)
{
    static QString homes[4];
    QString &home = homes[sample];
    if (!home.isEmpty())
        return home;
    home = sampleDir().filePath(QStringLiteral("home%1").arg(sample));
    const QString data = home + QStringLiteral("/data/Halvex/Ambrell");
    for (const QString &dir : {data, home + QStringLiteral("/config"), home + QStringLiteral("/cache"), home + QStringLiteral("/run")})
        QDir().mkpath(dir);
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SampleSizes sizes;
    const double scale = sample == 0 ? 0.0 : sample == 1 ? 0.1 : sample == 2 ? 1.0 : 5.0;
    sizes.appointments = int(sizes.appointments * scale);
    sizes.series = int(sizes.series * scale);
    sizes.contacts = int(sizes.contacts * scale);
    sizes.passwords = int(sizes.passwords * scale);
    sizes.notes = int(sizes.notes * scale);
    QString error;
    if (!writeSampleDatabase(home + QStringLiteral("/sample.abx"), sizes, SampleToday, &error))
        qFatal("cannot write the sample: %s", qPrintable(error));
    if (!launchOn(home))
        qFatal("the program did not start and settle");
    // The runs start from the file as the first run left it (its passwords protected), with the
    // reminders that run listed and never answered due again, as the program itself would.
    const QString database = data + QStringLiteral("/ambrell.abx");
    {
        Database db;
        if (!db.open(database, false).ok()
            || !db.exec(QStringLiteral("UPDATE Tasks SET Remind_Check = 'Y' WHERE Remind_Check = 'L'"))
            || !db.exec(QStringLiteral("UPDATE AddressBook SET Remind_Check = 'Y' WHERE Remind_Check = 'L'")))
            qFatal("cannot prepare the sample for the runs");
    }
    QFile::remove(home + QStringLiteral("/sample.abx"));
    if (!QFile::copy(database, home + QStringLiteral("/sample.abx")))
        qFatal("cannot keep the sample");
    return home;
}

// state.range(0): 0 empty, 1 the 2,000 sample, 2 the 20,000 one, 3 the 100,000 one.
void start(benchmark::State &state)
{
    const QString home = homeOf(int(state.range(0)));
    const QString bareHome = sampleDir().filePath(QStringLiteral("bare"));
    QDir().mkpath(bareHome + QStringLiteral("/run"));
    QFile::setPermissions(bareHome + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString baseline = binDir() + QStringLiteral("/benchmarks/bench_startbare");
    // The samples reopen three notes as stickers; the empty database none.
    const QStringList floorArguments{QStringLiteral("--windows"), state.range(0) == 0 ? QStringLiteral("0") : QStringLiteral("3")};
    Launch bare, bareEmpty, floor, program;
    for (auto _ : state) {
        const auto b = launch(baseline, bareHome);
        const auto e = launch(baseline, bareHome, {QStringLiteral("--empty")});
        const auto f = launch(baseline, bareHome, floorArguments);
        const auto p = launchOn(home);
        if (!b || !e || !f || !p) {
            state.SkipWithError("a start did not settle");
            return;
        }
        state.SetIterationTime(p->settledMs / 1000.0);
        for (auto [sum, run] : {std::pair{&bare, &*b}, {&bareEmpty, &*e}, {&floor, &*f}, {&program, &*p}}) {
            sum->settledMs += run->settledMs;
            sum->peakMb += run->peakMb;
        }
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = bare.settledMs / n;
    state.counters["start_x_bare"] = program.settledMs / bare.settledMs;
    state.counters["rss_MB"] = program.peakMb / n;
    state.counters["bare_rss_MB"] = bare.peakMb / n;
    state.counters["rss_x_bare"] = program.peakMb / bare.peakMb;
    state.counters["bare_empty_ms"] = bareEmpty.settledMs / n;
    state.counters["bare_empty_rss_MB"] = bareEmpty.peakMb / n;
    state.counters["start_x_bare_empty"] = program.settledMs / bareEmpty.settledMs;
    state.counters["rss_x_bare_empty"] = program.peakMb / bareEmpty.peakMb;
    state.counters["floor_ms"] = floor.settledMs / n;
    state.counters["floor_x_bare"] = floor.settledMs / bare.settledMs;
    state.counters["start_x_floor"] = program.settledMs / floor.settledMs;
}
BENCHMARK(start)->DenseRange(0, 3)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
