#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {
const char HeldOption[] = "--held-event-loop";

// A run whose event loop never comes back: a long step holds the main thread.
int runHeld()
{
    QuitSignals bridge;
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 0;
}
} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT

private slots:
    void terminationQuitsThroughTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void terminationQuitsThroughTheEventLoop()
    {
        QFETCH(int, signal);
        QuitSignals bridge;
        QSignalSpy quitting(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(quitting.size(), 1);
    }

    void terminationEndsAHeldEventLoop()
    {
        QProcess held;
        held.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HeldOption)});
        QVERIFY(held.waitForStarted());
        QByteArray out;
        while (!out.contains('\n') && held.waitForReadyRead(60000))
            out += held.readAllStandardOutput();
        QCOMPARE(out, QByteArray("held\n"));
        held.terminate(); // SIGTERM
        QVERIFY(held.waitForFinished(120000));
        QCOMPARE(held.exitStatus(), QProcess::NormalExit);
        QCOMPARE(held.exitCode(), 128 + SIGTERM);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], HeldOption) == 0)
        return runHeld();
    TestQuitSignals test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_quitsignals.moc"
