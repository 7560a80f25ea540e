/*
 * Checks how a program ends on a termination signal or a lost display: through its event loop when
 * that turns, otherwise by force after saving published contents. The signal cases with a live
 * loop run in the test process. Those that end a process start this same binary again with an
 * option that main() looks for, wait for a line on its output, then send the signal or stop the X
 * server. The parent judges the child by its exit status and the file it left.
 */
#include "../support/skipunlessci.h"
#include "../support/privatexserver.h"
#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {
const char HeldOption[] = "--held-event-loop";
const char DisplayOption[] = "--on-display";

// The length is passed because the contents hold a zero byte: without it QByteArray would stop
// after the first 14 bytes, and the test could not show that later bytes are kept.
const QByteArray Kept("kept contents \0 with a zero", 28);

// A run whose event loop never comes back: a long step holds the main thread. With a file named,
// it publishes contents to keep first.
int runHeld(const char *keptFile)
{
    QuitSignals bridge;
    if (keptFile)
        QuitSignals::publishRecovery(QString::fromLocal8Bit(keptFile), Kept);
    // Printed after the bridge and the contents are in place, since the parent sends SIGTERM on
    // reading it. Output to a pipe is buffered, so without the flush the parent would wait in
    // vain.
    std::printf("held\n");
    std::fflush(stdout);
    // Longer than the two minutes the parent waits for the end, so simply waking up cannot pass
    // for a termination.
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 0;
}
// A run with a window on the X display named by DISPLAY, with contents published to keep; it
// says so once the window is shown and runs until the display goes away.
int runOnDisplay(int &argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QuitSignals bridge;
    QuitSignals::publishRecovery(QString::fromLocal8Bit(argv[2]), Kept);
    QWindow window;
    window.resize(100, 80);
    window.show();
    // A zero timer fires only once exec() is running, so the line tells the parent that the loop
    // turns as well as that the window was shown.
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return QGuiApplication::exec();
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
        // The step before the quit runs on the GUI thread, before the loop ends.
        bool stepRan = false;
        bridge.setBeforeQuit([&stepRan] {
            stepRan = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        QSignalSpy quitting(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
        // Raised from inside the loop, since a quit asked for before exec() has no effect.
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        QTimer guard;
        guard.setSingleShot(true);
        // If the signal does not end the loop, this does so after five seconds with code 1, and
        // the compare with 0 fails instead of the test hanging.
        connect(&guard, &QTimer::timeout, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(quitting.size(), 1);
        QVERIFY(stepRan);
    }

    void terminationEndsAHeldEventLoop_data()
    {
        QTest::addColumn<bool>("keeps");
        QTest::newRow("nothing to keep") << false;
        QTest::newRow("contents published") << true;
    }

    // The watchdog writes what was published (owner-only) before it ends the process.
    void terminationEndsAHeldEventLoop()
    {
        QFETCH(bool, keeps);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.dat"));
        QStringList arguments{QString::fromLatin1(HeldOption)};
        if (keeps)
            arguments << file;
        QProcess held;
        // Runs this binary again; main() sees the option and goes to runHeld() instead of the
        // tests.
        held.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(held.waitForStarted());
        QByteArray out;
        // Output may come in pieces, so it is gathered up to the line end. A child that says
        // nothing ends the loop by timeout, and the compare then fails.
        while (!out.contains('\n') && held.waitForReadyRead(60000))
            out += held.readAllStandardOutput();
        QCOMPARE(out, QByteArray("held\n"));
        held.terminate(); // SIGTERM
        QVERIFY(held.waitForFinished(120000));
        // NormalExit means the process ended itself: dying of the signal would be reported as
        // CrashExit. The code follows the shell's custom, 128 + 15 = 143 for SIGTERM.
        QCOMPARE(held.exitStatus(), QProcess::NormalExit);
        QCOMPARE(held.exitCode(), 128 + SIGTERM);
        QCOMPARE(QFile::exists(file), keeps);
        // The contents are first written to a .part file, which must not outlast the write.
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        if (keeps) {
            const QFile::Permissions modes = QFile::permissions(file);
            QVERIFY(modes.testFlags(QFile::ReadOwner | QFile::WriteOwner));
            QVERIFY(!(modes & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
            QFile kept(file);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), Kept);
        }
    }

    // Qt ends the process with exit() when its display goes away (a session that dies, a remote
    // display dropped): no abort, and the published contents are kept as for a held loop.
    void lostDisplayEndsWithoutAbort()
    {
        PrivateXServer server;
        if (!server.start())
            SKIP_UNLESS_CI("No X server could be started here");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kept.dat"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child sees the private display, so stopping that server leaves the session of
        // the test itself alone.
        environment.insert(QStringLiteral("DISPLAY"), server.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(DisplayOption), file});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        QCOMPARE(out, QByteArray("shown\n"));

        server.stop();
        QVERIFY(child.waitForFinished(60000));
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
        QCOMPARE(child.exitCode(), 1);
        // The C++ runtime prints this text when an exception or a joinable thread ends the process
        // through std::terminate.
        QVERIFY2(!errors.contains("terminate called"), errors.constData());
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), Kept);
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    }

    void ownerOnlyFileReplacesAnOldOne()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("kept.dat")));
        QFile old(QString::fromLocal8Bit(path));
        // The old contents are longer than the three new bytes, so a file overwritten without
        // being cut would show a tail.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older and longer contents");
        // Others may read the old file. Unlike AtomicFile by default, this writer must not carry
        // the old mode over.
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        old.close();
        QVERIFY(writeOwnerOnlyFile(path.constData(), (path + ".part").constData(), "new", 3));
        QFile now(QString::fromLocal8Bit(path));
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readAll(), QByteArray("new"));
        QVERIFY(!(now.permissions() & QFile::ReadOther));
        // A folder that is not there: refused, nothing left behind.
        const QByteArray missing = QFile::encodeName(dir.filePath(QStringLiteral("no/kept.dat")));
        QVERIFY(!writeOwnerOnlyFile(missing.constData(), (missing + ".part").constData(), "x", 1));
    }
};

int main(int argc, char **argv)
{
    // Comes before the QCoreApplication below because runOnDisplay() makes a QGuiApplication, and
    // a process may have only one application object.
    if (argc >= 3 && qstrcmp(argv[1], DisplayOption) == 0)
        return runOnDisplay(argc, argv);
    QCoreApplication app(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], HeldOption) == 0)
        return runHeld(argc >= 3 ? argv[2] : nullptr);
    TestQuitSignals test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_quitsignals.moc"
