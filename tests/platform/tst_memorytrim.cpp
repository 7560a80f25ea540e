#include "platform/memorytrim.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>

class TestMemoryTrim : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void trimsOffTheCallingThread();
};

void TestMemoryTrim::cleanup()
{
    setWorkingSetTrimHook({});
}

// Handing back a report's memory takes the kernel half a second: the caller (the event loop)
// goes on while it runs, and what is asked for meanwhile is trimmed after it.
void TestMemoryTrim::trimsOffTheCallingThread()
{
    QSemaphore go;
    std::atomic<QThread *> trimmingThread{nullptr};
    std::atomic<bool> waited{true};
    setWorkingSetTrimHook([&] {
        trimmingThread = QThread::currentThread();
        // Run here, on the calling thread, it cannot be let go: it gives up rather than hang.
        waited = waited && go.tryAcquire(1, 5000);
    });
    const int before = workingSetTrims();
    trimWorkingSet();
    QCOMPARE(workingSetTrims(), before);
    // Memory freed while a trim runs is handed back by one more.
    trimWorkingSet();
    trimWorkingSet();
    go.release(2);
    QTRY_COMPARE(workingSetTrims(), before + 2);
    QVERIFY(waited);
    QVERIFY(trimmingThread.load() != nullptr);
    QVERIFY(trimmingThread.load() != QThread::currentThread());
}

QTEST_GUILESS_MAIN(TestMemoryTrim)
#include "tst_memorytrim.moc"
