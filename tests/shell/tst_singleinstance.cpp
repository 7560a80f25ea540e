/*
 * Checks that the first start in a folder becomes the primary instance, that later starts wake it
 * and step back, and that lock and socket end up in a folder private to the user. Several tests
 * play both sides with objects in one process. Where a real second process matters, the program
 * starts itself with --child, and runChild reports its role and each wake as lines on stdout.
 * Wakes arrive through the event loop, so the tests have to let it run before they count signals.
 */
#include "shell/singleinstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parent and child must use the same name and folder, or they would not find each other.
const QString kName = QStringLiteral("ambrell-test");

// Run as a separate process: holds the instance and reports on stdout.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance(kName, QString::fromLocal8Bit(argv[2]));
    // Connected before start(), so that no wake can arrive unheard.
    QObject::connect(&instance, &SingleInstance::wakeRequested, [] {
        std::fputs("woken\n", stdout);
        // Output to a pipe is buffered, so without the flush the parent would wait in vain for the
        // line.
        std::fflush(stdout);
    });
    const bool primary = instance.start() == SingleInstance::Role::Primary;
    std::fputs(primary ? "primary\n" : "other\n", stdout);
    std::fflush(stdout);
    // A primary child stays in its event loop until the parent kills it; any other role ends at
    // once with code 1.
    return primary ? app.exec() : 1;
}

std::optional<QByteArray> environment(const char *name)
{
    // Keeps an unset variable apart from one set to an empty value, so that setEnvironment can
    // bring back either state.
    return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
}

void setEnvironment(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

// All tests with a fixed folder share m_dir, and killed children leave their lock and socket in it
// for the next test to cope with.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns once the child has announced itself as primary, so the test can rely on the instance
    // being up.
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
        // The count has already reached 1; the extra time would let an unwanted second wake for
        // the same start show itself.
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
        // Must come before start(), since wakes may arrive as soon as the instance is up.
        first.holdWakes();
        QCOMPARE(first.start(), SingleInstance::Role::Primary);

        // Two starts while the first is still starting up, its event loop running (a message box).
        for (int i = 0; i < 2; ++i) {
            // Each sender is gone at the end of its pass, so it is the first instance that has to
            // keep the wake.
            SingleInstance other(kName, m_dir.path());
            QCOMPARE(other.start(), SingleInstance::Role::AlreadyRunning);
        }
        QTest::qWait(300);
        QCOMPARE(wakes.count(), 0);

        first.releaseWakes();
        // Compared without waiting: releaseWakes delivers the held wakes before it returns, one
        // signal for each start rather than one for all.
        QCOMPARE(wakes.count(), 2);
        QTest::qWait(200);
        QCOMPARE(wakes.count(), 2);

        // Once released, a wake is delivered as it arrives.
        SingleInstance later(kName, m_dir.path());
        QCOMPARE(later.start(), SingleInstance::Role::AlreadyRunning);
        QTRY_COMPARE(wakes.count(), 3);
        // Nothing is held any more, so a second release emits nothing.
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
        // The process has to be gone before the next start, or its lock would not yet be that of a
        // dead process.
        QVERIFY(child.waitForFinished());

        SingleInstance next(kName, m_dir.path());
        // Makes sure the stale lock really is there; otherwise the next start would prove nothing.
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
        // The user id is part of the file name, for example -1000.lock, so users sharing a folder
        // do not compete for one lock.
        QVERIFY(first.lockPath().endsWith(QStringLiteral("-%1.lock").arg(::getuid())));
    }

    // The runtime folder is used only if it is a real folder closed to others; an open one is
    // passed over, not changed. The fallback is made when missing and closed when it is the user's
    // own. If it is a link or belongs to someone else, the result is empty.
    void privateFolder_data()
    {
        QTest::addColumn<QString>("runtime");  // "open", "private", "link", "" for XDG_RUNTIME_DIR
        QTest::addColumn<QString>("fallback"); // "", "open", "link": what stands at tmp/ambrell-<uid>
        QTest::addColumn<bool>("otherUser");   // the fallback was made by another user
        QTest::addColumn<QString>("expected"); // "runtime", "fallback" or ""
        QTest::newRow("runtime folder serves") << "private" << "" << false << "runtime";
        QTest::newRow("no runtime folder") << "" << "" << false << "fallback";
        QTest::newRow("runtime folder open to others") << "open" << "" << false << "fallback";
        QTest::newRow("runtime folder is a link") << "link" << "" << false << "fallback";
        QTest::newRow("own fallback left open is closed") << "" << "open" << false << "fallback";
        QTest::newRow("fallback is a link") << "" << "link" << false << "";
        QTest::newRow("fallback of another user") << "" << "" << true << "";
    }

    void privateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(bool, otherUser);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString tmp = root.filePath(QStringLiteral("tmp"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(tmp));
        QVERIFY(QDir().mkpath(elsewhere));
        // The target of the links is itself private, so a refusal can only be due to the link.
        QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0700) == 0);
        const uint uid = ::getuid();
        // A folder made by this process belongs to another user when asked for someone else.
        const uint asked = otherUser ? uid + 1 : uid;
        QString runtimeDir;
        if (runtime == u"link") {
            runtimeDir = root.filePath(QStringLiteral("runtime"));
            QVERIFY(QFile::link(elsewhere, runtimeDir));
        } else if (!runtime.isEmpty()) {
            runtimeDir = root.filePath(QStringLiteral("runtime"));
            QVERIFY(QDir().mkpath(runtimeDir));
            // Set explicitly, because the mode that mkpath gives depends on the umask.
            QVERIFY(::chmod(QFile::encodeName(runtimeDir).constData(), runtime == u"open" ? 0755 : 0700) == 0);
        }
        const QString fallbackDir = tmp + QStringLiteral("/ambrell-%1").arg(asked);
        if (fallback == u"link") {
            QVERIFY(QFile::link(elsewhere, fallbackDir));
        } else if (fallback == u"open") {
            QVERIFY(QDir().mkpath(fallbackDir));
            QVERIFY(::chmod(QFile::encodeName(fallbackDir).constData(), 0777) == 0);
        }

        const QString folder = SingleInstance::privateFolder(runtimeDir, tmp, asked);
        QCOMPARE(folder, expected == u"runtime" ? runtimeDir : expected == u"fallback" ? fallbackDir : QString());
        if (!folder.isEmpty()) {
            struct stat st;
            // lstat does not follow links, so a link returned by mistake would be seen as one.
            QVERIFY(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
            QCOMPARE(st.st_uid, uid);
        }
        // Nothing may have been created through a link, even in the rows where it was refused.
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    void lockOfAnotherUserDoesNotStopTheStart()
    {
        // The runtime folder is unusable, and another user's instance holds the lock that used to
        // be shared by every user in the temporary folder.
        QTemporaryDir root;
        const QString open = root.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(open));
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        // Held until the end of the test, so a start that still used this lock could not become
        // primary.
        QLockFile shared(root.filePath(QStringLiteral("ambrell-std.lock")));
        QVERIFY(shared.tryLock(0));

        const std::optional<QByteArray> oldRuntime = environment("XDG_RUNTIME_DIR");
        const std::optional<QByteArray> oldTmp = environment("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
        qputenv("TMPDIR", QFile::encodeName(root.path()));
        // A failed check returns from the test early; the guard restores the environment even
        // then, so later code does not see these folders.
        auto restore = qScopeGuard([&] {
            setEnvironment("XDG_RUNTIME_DIR", oldRuntime);
            setEnvironment("TMPDIR", oldTmp);
        });

        QElapsedTimer timer;
        timer.start();
        // Made without a name or folder, so it has to work out its place from the variables set
        // above.
        SingleInstance instance;
        QCOMPARE(instance.start(), SingleInstance::Role::Primary);
        QVERIFY(instance.holdsLock());
        QCOMPARE(QFileInfo(instance.lockPath()).absolutePath(), root.filePath(QStringLiteral("ambrell-%1").arg(::getuid())));

        // With the private folder taken over by a link, the start runs without the guarantee
        // and without waiting.
        QVERIFY(QDir(root.filePath(QStringLiteral("ambrell-%1").arg(::getuid()))).removeRecursively());
        QVERIFY(QFile::link(open, root.filePath(QStringLiteral("ambrell-%1").arg(::getuid()))));
        SingleInstance hijacked;
        QCOMPARE(hijacked.start(), SingleInstance::Role::Unavailable);
        // Covers both starts together; waiting for a lock that cannot be had would use up this
        // time.
        QVERIFY(timer.elapsed() < 2000);
    }
};

int main(int argc, char **argv)
{
    // Comes first because QTest::qExec would reject --child as an unknown option, and because
    // runChild makes its own QCoreApplication, of which a process may have only one.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
