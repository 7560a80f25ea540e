// A run killed while its reminder windows list due reminders: the next start lists them again.
// Each run is a child process of this test (the same binary started with --listing-run), which
// opens the file as the program does at start, lets the reminder waves fill the windows, prints
// what they list and waits to be killed.

#include "addressrows.h"
#include "reminderrows.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/testpaths.h"
#include "reminders/reminderstore.h"
#include "reminders/ui/reminderservices.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

const char ChildOption[] = "--listing-run";
// The moment of every run (a function: a namespace-scope Moment would be made before its epoch).
Moment runMoment() { return at(2025, 3, 3, 14, 3); }

QStringList listedIn(ReminderWindow *window, const QString &prefix)
{
    QStringList ids;
    if (!window)
        return ids;
    const auto *model = static_cast<const ReminderListModel *>(window->list()->model());
    for (const qint64 id : model->ids())
        ids << prefix + QString::number(id);
    return ids;
}

int runListing(const QString &path)
{
    Database db;
    if (!db.open(path, false).ok() || !rearmUnansweredReminders(db))
        return 2;
    TestPaths paths;
    FakeClock clock{runMoment()};
    FakeShell shell;
    FakeSoundPlayer sound;
    IniSettingsBackend backend{paths.userDir.filePath(QStringLiteral("s.ini"))};
    SettingsStore settings{backend};
    Options options;
    AppContext context{paths.paths, clock, shell, settings};
    context.setDatabase(&db);
    context.setOptions(&options);
    ReminderServices services{context, sound};
    services.showDueReminders(ReminderKind::Appointments);
    services.showDueReminders(ReminderKind::Addresses);
    const QStringList ids = listedIn(services.appointmentWindow(), QStringLiteral("a"))
        + listedIn(services.addressWindow(), QStringLiteral("b"));
    std::printf("listed %s\n", qPrintable(ids.join(QLatin1Char(' '))));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// 40 plain reminders, 10 daily series and 5 birthdays due at the run's moment; 3 reminders later.
constexpr int DueCount = 55;
constexpr int TaskRows = 40 + 10 + 3;

struct KillFixture
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("kills.abx"));

    bool make()
    {
        if (!createEmptyDatabase(path))
            return false;
        Database db;
        if (!db.open(path, false).ok())
            return false;
        Transaction write(db);
        for (int i = 0; i < 40; ++i)
            AppointmentStore::insert(db, reminded(QStringLiteral("Plain %1").arg(i), at(2025, 3, 3, 14), 10 + i));
        for (int i = 0; i < 10; ++i) {
            AppointmentRecord series = reminded(QStringLiteral("Series %1").arg(i), at(2025, 3, 3, 14), 5 + i);
            series.repeat = QStringLiteral("11");
            series.countVal = 1;
            AppointmentStore::insert(db, series);
        }
        for (int i = 0; i < 3; ++i)
            AppointmentStore::insert(db, reminded(QStringLiteral("Later %1").arg(i), at(2025, 3, 4, 14), 10));
        for (int i = 0; i < 5; ++i)
            storeContact(db, contactRow(QStringLiteral("Born %1").arg(i), QDate(1980, 3, 3 + i), at(2025, 3, 3, 8), i));
        return write.commit();
    }

    // Starts a run; `waitForList` waits until it has listed and returns what it listed.
    QStringList start(QProcess &run, bool waitForList)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildOption), path});
        if (!run.waitForStarted() || !waitForList)
            return {};
        QByteArray out;
        while (!out.contains('\n') && run.waitForReadyRead(60000))
            out += run.readAllStandardOutput();
        QStringList ids = QString::fromLatin1(out.trimmed()).split(QLatin1Char(' '));
        if (ids.value(0) != QLatin1String("listed"))
            return {QStringLiteral("no list: ") + QString::fromLatin1(out)};
        ids.removeFirst();
        ids.sort();
        return ids;
    }

    static void kill(QProcess &run)
    {
        run.kill(); // SIGKILL: no close event, no quit handler
        run.waitForFinished();
    }

    // The rows as the next opening finds them: an intact file, every series split once.
    void checkFile()
    {
        Database db;
        QVERIFY(db.open(path, false).ok());
        Cursor check = db.select(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.next());
        QCOMPARE(check.query().value(0).toString(), QStringLiteral("ok"));
        Cursor rows = db.select(QStringLiteral("SELECT COUNT(*) FROM Tasks"));
        QVERIFY(rows.next());
        const int count = rows.query().value(0).toInt();
        // Before the first whole wave, or after it (each series' due day detached).
        QVERIFY2(count == TaskRows || count == TaskRows + 10, qPrintable(QString::number(count)));
    }
};

} // namespace

class TestReminderKills : public QObject
{
    Q_OBJECT

private slots:
    void listedRemindersComeBackAfterAKill();
    void killsAtRandomMomentsLoseNothing();
};

void TestReminderKills::listedRemindersComeBackAfterAKill()
{
    KillFixture f;
    QVERIFY(f.make());
    QProcess first;
    const QStringList listed = f.start(first, true);
    QCOMPARE(listed.size(), DueCount);
    KillFixture::kill(first);
    f.checkFile();

    QProcess second;
    QCOMPARE(f.start(second, true), listed);
    KillFixture::kill(second);
}

void TestReminderKills::killsAtRandomMomentsLoseNothing()
{
    KillFixture f;
    QVERIFY(f.make());
    QRandomGenerator random(47);
    for (int i = 0; i < 20; ++i) {
        QProcess run;
        // Every third run is killed with its windows open, the others at a random moment of the start.
        if (i % 3 == 2) {
            QCOMPARE(f.start(run, true).size(), DueCount);
        } else {
            f.start(run, false);
            QThread::msleep(random.bounded(400));
        }
        KillFixture::kill(run);
        f.checkFile();
    }
    QProcess last;
    const QStringList listed = f.start(last, true);
    KillFixture::kill(last);
    QCOMPARE(listed.size(), DueCount);
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), DueCount);
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], ChildOption) == 0) {
        QApplication app(argc, argv);
        return runListing(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestReminderKills test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reminderkills.moc"
