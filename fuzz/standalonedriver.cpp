// Runs a libFuzzer entry point without libFuzzer: every corpus file, then mutations of them
// (byte changes, cuts, splices) for a bounded time. Arguments: -max_total_time=<seconds>,
// -runs=<count>, -seed=<n>, -timeout=<seconds> (one input taking longer ends the run as a
// failure, as with libFuzzer), then corpus files or folders.

#include <QByteArray>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <cstdint>
#include <cstdio>
#include <csignal>
#include <cstring>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Limit for one input in seconds, set by `-timeout`. At 0 no alarm is armed and no handler is
// installed.
unsigned inputSeconds = 0;

// Runs inside a signal that may have interrupted the allocator or stdio, so it keeps to `write`
// and `_exit`, which are async-signal-safe; `printf` or `exit` could deadlock here. The message
// goes out without its closing NUL, and the process ends with status 70.
extern "C" void inputTimedOut(int)
{
    static const char message[] = "timeout: one input ran past -timeout\n";
    [[maybe_unused]] const auto written = ::write(2, message, sizeof message - 1);
    _exit(70);
}

void run(const QByteArray &input)
{
    if (inputSeconds)
        alarm(inputSeconds);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    // Disarms the alarm, so that the time spent building the next mutation does not count against
    // an input.
    if (inputSeconds)
        alarm(0);
}

// Applies one to six random edits to its own copy of the input. `bounded(n)` gives 0 to n - 1,
// hence the checks for empty arrays before an index is drawn, and the `size + 1` where an
// insertion may also land at the end. The corpus must hold at least one entry.
QByteArray mutate(QByteArray input, const QList<QByteArray> &corpus, QRandomGenerator &random)
{
    const int steps = 1 + random.bounded(6);
    for (int i = 0; i < steps; ++i) {
        switch (random.bounded(5)) {
        case 0:
            if (!input.isEmpty())
                input[random.bounded(int(input.size()))] = char(random.bounded(256));
            break;
        case 1:
            if (!input.isEmpty())
                input.truncate(random.bounded(int(input.size())));
            break;
        case 2: {
            const int at = random.bounded(int(input.size()) + 1);
            input.insert(at, char(random.bounded(256)));
            break;
        }
        case 3: {
            const QByteArray &other = corpus.at(random.bounded(int(corpus.size())));
            if (!other.isEmpty()) {
                const int from = random.bounded(int(other.size()));
                // The piece stays inside `other`: with 10 bytes and `from` 7, the length is 1 to
                // 3, so it ends at byte 10 at the latest.
                const int length = 1 + random.bounded(int(other.size()) - from);
                input.insert(random.bounded(int(input.size()) + 1), other.mid(from, length));
            }
            break;
        }
        default:
            if (input.size() > 1) {
                const int from = random.bounded(int(input.size()));
                input.remove(from, 1 + random.bounded(int(input.size()) - from));
            }
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    double seconds = 5;
    qint64 runs = -1;
    quint32 seed = 1;
    QList<QByteArray> corpus;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, "-max_total_time=", 16) == 0) {
            seconds = std::atof(arg + 16);
        } else if (std::strncmp(arg, "-runs=", 6) == 0) {
            runs = std::atoll(arg + 6);
        } else if (std::strncmp(arg, "-timeout=", 9) == 0) {
            inputSeconds = unsigned(std::atoi(arg + 9));
        } else if (std::strncmp(arg, "-seed=", 6) == 0) {
            seed = quint32(std::atoll(arg + 6));
        } else if (arg[0] != '-') {
            // Arguments that begin with a dash and match no option above are passed over silently;
            // the others are paths.
            const QString path = QString::fromLocal8Bit(arg);
            QStringList files;
            if (QFileInfo(path).isDir()) {
                QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
                while (it.hasNext())
                    files << it.next();
                // The directory iterator promises no order. Sorting keeps the corpus indexes
                // stable, so that one seed picks the same inputs again.
                files.sort();
            } else {
                files << path;
            }
            for (const QString &file : std::as_const(files)) {
                QFile f(file);
                if (f.open(QIODevice::ReadOnly))
                    corpus.append(f.readAll());
            }
        }
    }
    // Drawing a corpus entry needs a non-empty list. An empty input serves as the start, and
    // insertions let it grow.
    if (corpus.isEmpty())
        corpus.append(QByteArray());
    if (inputSeconds)
        std::signal(SIGALRM, inputTimedOut);

    // Every corpus input runs once, outside the time limit and the run count, which both start
    // below.
    for (const QByteArray &input : std::as_const(corpus))
        run(input);

    QRandomGenerator random(seed);
    QElapsedTimer timer;
    timer.start();
    qint64 done = 0;
    // A negative `runs` sets no count limit. Time is checked between runs, so the last one may
    // overshoot; with 0 seconds or `-runs=0` only the corpus is run.
    while ((runs < 0 || done < runs) && timer.elapsed() < qint64(seconds * 1000)) {
        run(mutate(corpus.at(random.bounded(int(corpus.size()))), corpus, random));
        ++done;
    }
    std::printf("Done %lld mutated runs over %lld corpus inputs in %lld ms\n", static_cast<long long>(done),
                static_cast<long long>(corpus.size()), static_cast<long long>(timer.elapsed()));
    return 0;
}
