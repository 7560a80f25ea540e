#include "shell/singleinstance.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

const QString kName = QStringLiteral("ambrell-test");

// Run as a separate process: holds the instance and reports on stdout.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance(kName, QString::fromLocal8Bit(argv[2]));
    QObject::connect(&instance, &SingleInstance::wakeRequested, [] {
        std::fputs("woken\n", stdout);
        std::fflush(stdout);
    });
    const bool primary = instance.start() == SingleInstance::Role::Primary;
    std::fputs(primary ? "primary\n" : "other\n", stdout);
    std::fflush(stdout);
    return primary ? app.exec() : 1;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    void startChild(QProcess &child)
    {
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), m_dir.path()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(5000));
        QCOMPARE(child.readLine(), QByteArray("primary\n"));
    }

private slots:
    void secondStartWakesTheFirstOnce()
    {
        SingleInstance first(kName, m_dir.path());
        QSignalSpy wakes(&first, &SingleInstance::wakeRequested);
        QCOMPARE(first.start(), SingleInstance::Role::Primary);

        SingleInstance second(kName, m_dir.path());
        QCOMPARE(second.start(), SingleInstance::Role::AlreadyRunning);
        QTRY_COMPARE(wakes.count(), 1);
        QTest::qWait(200);
        QCOMPARE(wakes.count(), 1);

        SingleInstance third(kName, m_dir.path());
        QCOMPARE(third.start(), SingleInstance::Role::AlreadyRunning);
        QTRY_COMPARE(wakes.count(), 2);
    }

    void wakesDuringStartUpAreKeptUntilReleased()
    {
        SingleInstance first(kName, m_dir.path());
        QSignalSpy wakes(&first, &SingleInstance::wakeRequested);
        first.holdWakes();
        QCOMPARE(first.start(), SingleInstance::Role::Primary);

        // Two starts while the first is still starting up, its event loop running (a message box).
        for (int i = 0; i < 2; ++i) {
            SingleInstance other(kName, m_dir.path());
            QCOMPARE(other.start(), SingleInstance::Role::AlreadyRunning);
        }
        QTest::qWait(300);
        QCOMPARE(wakes.count(), 0);

        first.releaseWakes();
        QCOMPARE(wakes.count(), 2);
        QTest::qWait(200);
        QCOMPARE(wakes.count(), 2);

        // Once released, a wake is delivered as it arrives.
        SingleInstance later(kName, m_dir.path());
        QCOMPARE(later.start(), SingleInstance::Role::AlreadyRunning);
        QTRY_COMPARE(wakes.count(), 3);
        first.releaseWakes();
        QCOMPARE(wakes.count(), 3);
    }

    void wakesAnotherProcess()
    {
        QProcess child;
        startChild(child);
        SingleInstance second(kName, m_dir.path());
        QCOMPARE(second.start(), SingleInstance::Role::AlreadyRunning);
        QVERIFY(child.waitForReadyRead(5000));
        QCOMPARE(child.readLine(), QByteArray("woken\n"));
        child.kill();
        child.waitForFinished();
    }

    void staleLockOfDeadProcessIsTakenOver()
    {
        QProcess child;
        startChild(child);
        child.kill(); // SIGKILL: lock file and socket stay behind
        QVERIFY(child.waitForFinished());

        SingleInstance next(kName, m_dir.path());
        QVERIFY(QFile::exists(next.lockPath()));
        QSignalSpy wakes(&next, &SingleInstance::wakeRequested);
        QCOMPARE(next.start(), SingleInstance::Role::Primary);

        // The old socket was replaced: a later start reaches the new instance.
        SingleInstance later(kName, m_dir.path());
        QCOMPARE(later.start(), SingleInstance::Role::AlreadyRunning);
        QTRY_COMPARE(wakes.count(), 1);
    }

    void socketIsPrivateToTheUser()
    {
        SingleInstance first(kName, m_dir.path());
        QCOMPARE(first.start(), SingleInstance::Role::Primary);
        const QFile::Permissions perms = QFile::permissions(first.socketPath());
        QVERIFY(perms & QFile::ReadOwner);
        QVERIFY(!(perms & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup)));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
