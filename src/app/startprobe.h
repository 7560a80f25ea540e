#pragma once

// A measuring hook for the start-up benchmark, idle unless AMBRELL_START_PROBE holds the moment
// of launch (CLOCK_MONOTONIC, nanoseconds). Then every paint of a widget is noted, and once no
// widget has painted for 700 ms the program prints "settled <ms> <kB>" (launch to the last
// paint, and the peak resident memory so far) on standard output and ends. Header only: the benchmark's bare Qt window uses the same hook.

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace StartProbeDetail {

constexpr qint64 QuietNs = 700'000'000;

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class Probe : public QObject
{
public:
    Probe(qint64 launchedNs, QObject *parent) : QObject(parent), m_launched(launchedNs)
    {
        m_quiet.setInterval(50);
        connect(&m_quiet, &QTimer::timeout, this, &Probe::check);
        m_quiet.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_lastPaint = monotonicNs();
        return false;
    }

private:
    void check()
    {
        if (m_lastPaint == 0 || monotonicNs() - m_lastPaint < QuietNs)
            return;
        m_quiet.stop();
        // The peak of this process's own memory: a parent's peak carried over at exec stays out.
        long peakKb = 0;
        if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "VmHWM: %ld kB", &peakKb) == 1)
                    break;
            std::fclose(status);
        }
        std::printf("settled %.1f %ld\n", double(m_lastPaint - m_launched) / 1e6, peakKb);
        std::fflush(stdout);
        // A dialog of the start may still run its own loop: the measurement ends here.
        std::_Exit(0);
    }

    qint64 m_launched;
    qint64 m_lastPaint = 0;
    QTimer m_quiet;
};

} // namespace StartProbeDetail

inline void installStartProbe(QApplication &app)
{
    bool ok = false;
    const qint64 launched = qEnvironmentVariable("AMBRELL_START_PROBE").toLongLong(&ok);
    if (!ok || launched <= 0)
        return;
    app.installEventFilter(new StartProbeDetail::Probe(launched, &app));
}
