// The program itself, started on a database where a contact and one of today's appointments hold
// 50 MB in one line, and sent SIGTERM while it fills its lists: it ends at once, and the file is
// whole with the values as they were.

#include "../support/skipunlessci.h"
#include "data/database.h"
#include "tools/sampledatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

// Counted in characters. The filler is the ASCII letter x, one byte each in UTF-8, so 52,428,800
// characters are as many bytes, and the same number can be compared with what SQLite's length()
// returns.
constexpr qint64 HugeLength = 50 * 1024 * 1024;

// Whether the process holds the file open (Linux: its descriptors in /proc).
bool holdsOpen(qint64 pid, const QString &path)
{
    // The links under /proc name the real path, so symbolic links in the temporary directory's
    // path have to be resolved before the two can match.
    const QString target = QFileInfo(path).canonicalFilePath();
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == target)
            return true;
    }
    // A process that is gone or whose descriptors cannot be read gives an empty listing and ends
    // up here too, so false does not mean that it is still starting.
    return false;
}

} // namespace

class TestHugeValueQuit : public QObject
{
    Q_OBJECT

private slots:
    void terminationDuringAHugeFillEndsAtOnce_data()
    {
        // Milliseconds between seeing the database open and sending the signal.
        QTest::addColumn<int>("delayMs");
        QTest::newRow("while the lists fill at start") << 0;
        QTest::newRow("once started") << 1500;
    }

    void terminationDuringAHugeFillEndsAtOnce()
    {
        QFETCH(int, delayMs);
        const QString program = QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/ambrell");
        if (!QFileInfo(program).isExecutable())
            SKIP_UNLESS_CI("the program is not built");
        // Declared before the process object, so it is destroyed after it: the directory is
        // removed only when QProcess has let go of the child.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString data = home.filePath(QStringLiteral("data"));
        const QString userDir = data + QStringLiteral("/Halvex/Ambrell");
        QVERIFY(QDir().mkpath(userDir) && QDir().mkpath(home.filePath(QStringLiteral("run"))));
        // The XDG base directory specification wants the runtime directory open to its owner
        // alone, mode 0700.
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString path = userDir + QStringLiteral("/ambrell.abx");

        SampleSizes sizes;
        sizes.appointments = 300;
        sizes.series = 30;
        sizes.contacts = 100;
        sizes.passwords = 30;
        sizes.notes = 30;
        const Moment today = Moment::fromDate(QDate::currentDate()).value();
        QString error;
        QVERIFY2(writeSampleDatabase(path, sizes, today, &error), qPrintable(error));
        {
            // Lives in its own block, so this Database object is gone before the program starts on
            // the same file.
            Database db;
            QVERIFY(db.open(path, false).ok());
            const QString huge(HugeLength, QLatin1Char('x'));
            // Serial dates count days: 0.375 of a day is 09:00, and the 0.04 added for the end is
            // 57.6 minutes. The dates are overwritten so that the row falls on today whatever the
            // sample gave it.
            const double nine = today.toSerial() + 0.375;
            QVERIFY(db.exec(QStringLiteral("UPDATE Tasks SET Task = ?, B_Date = ?, End_Date = ?, Repeat = '0' "
                                           "WHERE ID = (SELECT MIN(ID) FROM Tasks)"),
                            {huge, nine, nine + 0.04}));
            // Two huge fields in one contact, 100 MiB together. The checks at the end find the row
            // again with the same subquery.
            QVERIFY(db.exec(QStringLiteral("UPDATE AddressBook SET Title = ?, Email = ? "
                                           "WHERE ID = (SELECT MIN(ID) FROM AddressBook WHERE Type = '1')"),
                            {huge, huge}));
        }

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Needs no display. The variables below point the program at the temporary home instead of
        // the user's own files.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.setStandardOutputFile(QProcess::nullDevice());
        run.start(program, {});
        QVERIFY(run.waitForStarted());
        // The lists fill right after the database opens.
        QElapsedTimer waited;
        waited.start();
        // Looks every 5 ms, for at most a minute, from outside the program, which needs no hook
        // for the test.
        while (!holdsOpen(run.processId(), path) && run.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::msleep(5);
        QVERIFY2(run.state() == QProcess::Running, "the program ended before it opened the database");
        QThread::msleep(delayMs);

        QElapsedTimer ending;
        ending.start();
        ::kill(pid_t(run.processId()), SIGTERM);
        // Waits far longer than the 3 s allowed below, so a slow ending fails with its measured
        // time and not just as a timeout.
        QVERIFY(run.waitForFinished(20000));
        // Orderly or at the watchdog's grace (or, before the handler is in place, at once).
        QVERIFY2(ending.elapsed() < 3000, qPrintable(QString::number(ending.elapsed())));

        Database db;
        QVERIFY(db.open(path, false).ok());
        // SQLite answers with the single row "ok" when it finds no damage, and with descriptions
        // of the problems otherwise.
        Cursor check = db.select(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.next());
        QCOMPARE(check.query().value(0).toString(), QStringLiteral("ok"));
        // Length and first letters are worked out inside SQLite, so the huge text is not carried
        // back into the test.
        Cursor task = db.select(QStringLiteral("SELECT length(Task), substr(Task, 1, 3) FROM Tasks "
                                               "WHERE ID = (SELECT MIN(ID) FROM Tasks)"));
        QVERIFY(task.next());
        QCOMPARE(task.query().value(0).toLongLong(), HugeLength);
        QCOMPARE(task.query().value(1).toString(), QStringLiteral("xxx"));
        Cursor contact = db.select(QStringLiteral("SELECT length(Title), length(Email) FROM AddressBook "
                                                  "WHERE ID = (SELECT MIN(ID) FROM AddressBook WHERE Type = '1')"));
        QVERIFY(contact.next());
        QCOMPARE(contact.query().value(0).toLongLong(), HugeLength);
        QCOMPARE(contact.query().value(1).toLongLong(), HugeLength);
    }
};

// The windows belong to the child process; the test itself needs only a core application.
QTEST_GUILESS_MAIN(TestHugeValueQuit)
#include "tst_hugevaluequit.moc"
