#include "platform/offthread.h"

#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <atomic>

class TestOffThread : public QObject
{
    Q_OBJECT
private slots:
    void loopTurnsWhileTheWorkRuns();
    void workDoneAtOnceStillReturns();
};

// The work waits for a timer of the calling thread: it ends only if that thread's loop turns.
void TestOffThread::loopTurnsWhileTheWorkRuns()
{
    QSemaphore released;
    QTimer::singleShot(0, [&] { released.release(); });
    bool timerSeen = false;
    QThread *workThread = nullptr;
    runOffThread([&] {
        workThread = QThread::currentThread();
        timerSeen = released.tryAcquire(1, 60000);
    });
    QVERIFY(timerSeen);
    QVERIFY(workThread != QThread::currentThread());
}

void TestOffThread::workDoneAtOnceStillReturns()
{
    std::atomic<int> runs{0};
    for (int i = 0; i < 200; ++i)
        runOffThread([&] { ++runs; });
    QCOMPARE(runs.load(), 200);
}

QTEST_GUILESS_MAIN(TestOffThread)
#include "tst_offthread.moc"
