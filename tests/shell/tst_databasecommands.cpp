/*
 * Checks packing, backing up, restoring and automatically backing up a live database, with real
 * files in a temporary folder but no dialog waiting for a user. Each database test builds its own
 * Fixture, then calls the commands or windows directly and compares the recorded messages, the
 * file contents and the databaseClosing and databaseReopened signals. Choices a user would make
 * come from callbacks: a dialog runner, a file chooser and a preset message box answer. The clock
 * is fixed, so file names and due dates can be written out as constants.
 */
#include "backupfixture.h"

#include "../support/fakeclock.h"
#include "../support/fakerecordwindow.h"
#include "../support/messagerecorder.h"
#include "../support/fakeshell.h"
#include "shell/appcontext.h"
#include "shell/cabinetarchive.h"
#include "shell/databasebackup.h"
#include "shell/settingsstore.h"
#include "shell/ui/autobackupwindow.h"
#include "shell/ui/backuppathfield.h"
#include "shell/ui/backupwindow.h"
#include "shell/ui/databasecommands.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/restorewindow.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace backupfixture;

namespace {

// Everything a command needs, over a seeded database in a temporary user folder.
struct Fixture : MessageRecorder
{
    // Members are built in this order and destroyed in reverse. The folder comes first so that the
    // database and settings built on it are gone before it is deleted, and db and options precede
    // context so that the pointers handed to it outlive it.
    QTemporaryDir dir;
    // Proposed backup names depend on this date: 5 March 2027 becomes "ambrell03-05-2027.cab",
    // month first.
    FakeClock clock{Moment::fromDateTime(QDate(2027, 3, 5), QTime(10, 0)).value()};
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    Options options;
    Database db;
    AppContext context{AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.filePath(QStringLiteral("user"))), clock,
                       shell, settings};
    QString dbPath = dir.filePath(QStringLiteral("user/ambrell.abx"));
    QWidget mainWindow;

    Fixture()
    {
        // The folder has to exist before seedDatabase can create a file in it.
        QDir().mkpath(dir.filePath(QStringLiteral("user")));
        seedDatabase(dbPath, 20);
        db.open(dbPath, true);
        context.setDatabase(&db);
        context.setOptions(&options);
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the test of the same name.
class TestDatabaseCommands : public QObject
{
    Q_OBJECT
private slots:
    void refusalBringsWindowsForward();
    void packWithOnlyTheMainWindow();
    void packRefusesReadOnlyDatabase();
    void backupWindowProposesAndWrites();
    void backupBrowseForcesCabAndAsksBeforeReplacing();
    void restoreWindowChecksAndRestores();
    void closingAnnouncedBeforeEachClose_data();
    void closingAnnouncedBeforeEachClose();
    void autoBackup_data();
    void autoBackup();
    void pathShortening();
};

// Pack and restore must refuse while another window is open, and bring forward the window that
// blocks them. With both an editor and a sticker minimized, the editor is restored and the sticker
// stays minimized.
void TestDatabaseCommands::refusalBringsWindowsForward()
{
    Fixture f;
    FakeEditor editor;
    FakeSticker sticker;
    QWidget today;
    editor.show();
    editor.setWindowState(Qt::WindowMinimized);
    sticker.show();
    sticker.setWindowState(Qt::WindowMinimized);
    f.context.windows().add(&editor);
    f.context.windows().add(&sticker);
    DatabaseCommands commands(f.context, &f.mainWindow);
    int dialogs = 0;
    // Counts the dialogs and returns 0, the value of QDialog::Rejected, without showing anything.
    commands.setDialogRunner([&](QDialog &) { return ++dialogs, 0; });
    const QByteArray before = readAll(f.dbPath);
    QSignalSpy reopened(&f.context.events(), &DataEvents::databaseReopened);

    commands.pack();
    QCOMPARE(f.texts(), QStringList{"Before continuing, please close all Ambrell windows except the main window."});
    QCOMPARE(f.messages.first().kind, MessageKind::Warning);
    QVERIFY(f.messages.first().messageBoxUp);
    QVERIFY(!(editor.windowState() & Qt::WindowMinimized));
    QVERIFY(sticker.windowState() & Qt::WindowMinimized);
    QCOMPARE(readAll(f.dbPath), before);
    QCOMPARE(reopened.count(), 0);

    // Restore refuses the same way, also for a single window such as Today.
    f.context.windows().remove(&editor);
    // With both registered windows gone, the next refusal can only come from the single windows
    // set below.
    f.context.windows().remove(&sticker);
    today.show();
    today.setWindowState(Qt::WindowMinimized);
    // The null entry checks that a window which does not exist is skipped rather than dereferenced
    // or counted as open.
    commands.setSingleWindows([&] { return QList<QWidget *>{&today, nullptr}; });
    commands.restore();
    QCOMPARE(f.messages.size(), 2);
    QCOMPARE(dialogs, 0);
    QVERIFY(!(today.windowState() & Qt::WindowMinimized));
    // An empty function removes the single windows, so restore now gets as far as its dialog and
    // the count goes from 0 to 1.
    commands.setSingleWindows({});
    commands.restore();
    QCOMPARE(dialogs, 1);
}

void TestDatabaseCommands::packWithOnlyTheMainWindow()
{
    Fixture f;
    QVERIFY(f.db.exec(QStringLiteral("DELETE FROM Notes WHERE ID > 3")));
    // Taken after the delete, so the final comparison shows that packing kept exactly the rows
    // that were left.
    const QStringList rows = contents(f.db);
    QSignalSpy reopened(&f.context.events(), &DataEvents::databaseReopened);
    DatabaseCommands commands(f.context, &f.mainWindow);
    commands.pack();
    QCOMPARE(f.texts(), QStringList{"Database was packed successfully."});
    QCOMPARE(f.messages.first().kind, MessageKind::Information);
    QVERIFY(!f.messages.first().messageBoxUp);
    // Packing closes and reopens the database, which must be announced once.
    QCOMPARE(reopened.count(), 1);
    QVERIFY(f.db.isOpen());
    QCOMPARE(contents(f.db), rows);
}

void TestDatabaseCommands::packRefusesReadOnlyDatabase()
{
    Fixture f;
    // Root writes whatever the permissions say: the writes are refused through the test.
    setWritableTestForTesting([](const QString &) { return false; });
    // A failing QCOMPARE returns from the function at once. The guard still resets the global hook
    // then, so later tests are not left with a read-only database.
    auto restore = qScopeGuard([] { setWritableTestForTesting({}); });
    const QByteArray before = readAll(f.dbPath);
    QSignalSpy reopened(&f.context.events(), &DataEvents::databaseReopened);
    DatabaseCommands commands(f.context, &f.mainWindow);
    commands.pack();
    QCOMPARE(f.texts(), QStringList{QStringLiteral("Database %1 is read-only and cannot be packed.")
                                        .arg(QDir::toNativeSeparators(f.dbPath))});
    QCOMPARE(f.messages.first().kind, MessageKind::Warning);
    QCOMPARE(reopened.count(), 0);
    QVERIFY(f.db.isOpen());
    QCOMPARE(readAll(f.dbPath), before);
}

void TestDatabaseCommands::backupWindowProposesAndWrites()
{
    Fixture f;
    QSignalSpy reopened(&f.context.events(), &DataEvents::databaseReopened);
    {
        BackupWindow window(f.context);
        const QString expected = f.dir.filePath(QStringLiteral("user/Export/ambrell03-05-2027.cab"));
        QCOMPARE(window.targetFile(), expected);
        // Called directly in place of a click, so the window is never shown; its outcome is read
        // from result() below.
        window.runBackup();
        QCOMPARE(f.texts(), QStringList{"Backup copy was created successfully."});
        QString error;
        QCOMPARE(CabinetArchive::members(expected, &error), QStringList{QLatin1String(BackupMemberName)});
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(reopened.count(), 1);
        QVERIFY(f.db.isOpen());
        // The folder of the finished backup is remembered, with its trailing slash.
        QCOMPARE(f.settings.readString(QStringLiteral("Main/BackupPath")), f.dir.filePath(QStringLiteral("user/Export/")));
    }
    // The next backup proposes the folder of the last one; the automatic backup's folder comes
    // only when no BackupPath is stored.
    f.settings.writeString(QStringLiteral("Main/BackupPath"), f.dir.filePath(QStringLiteral("last")));
    // Set while BackupPath still holds a value, to show that BackupPath wins over the automatic
    // backup's folder.
    f.options.general.autoBackupFile = f.dir.filePath(QStringLiteral("auto/a.cab"));
    BackupWindow window(f.context);
    // The stored folder had no trailing slash, yet folder and file name are joined correctly.
    QCOMPARE(window.targetFile(), f.dir.filePath(QStringLiteral("last/ambrell03-05-2027.cab")));
    // An empty BackupPath counts as none. Only the folder of "auto/a.cab" is then used; the file
    // name still comes from the date.
    f.settings.writeString(QStringLiteral("Main/BackupPath"), QString());
    BackupWindow autoFolder(f.context);
    QCOMPARE(autoFolder.targetFile(), f.dir.filePath(QStringLiteral("auto/ambrell03-05-2027.cab")));
}

void TestDatabaseCommands::backupBrowseForcesCabAndAsksBeforeReplacing()
{
    Fixture f;
    const QString existing = f.dir.filePath(QStringLiteral("old.cab"));
    QFile file(existing);
    // Opening for writing creates an empty file, which is enough for the replace question.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    BackupWindow window(f.context);
    QStringList offered;
    // One answer is used per opening of the chooser. "old.CAB" becomes "old.cab" and is declined,
    // then "new" gains the extension and is accepted as "new.cab" without a question.
    QStringList answers{f.dir.filePath(QStringLiteral("old.CAB")), f.dir.filePath(QStringLiteral("new"))};
    window.setFileChooser([&](const QString &current) {
        offered << current;
        return answers.takeFirst();
    });
    f.answer = QMessageBox::No;
    window.browse();
    // "old.CAB" is "old.cab", which exists: No reopens the dialog on that name.
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.messages.first().isQuestion);
    QVERIFY(f.messages.first().text.startsWith(QStringLiteral("File ") + existing + QStringLiteral(" already exists.\n\r")));
    // The second opening starts from the corrected name, not from the "old.CAB" that was typed.
    QCOMPARE(offered.last(), existing);
    QCOMPARE(window.targetFile(), f.dir.filePath(QStringLiteral("new.cab")));
    QCOMPARE(window.targetFolder(), f.dir.path() + QLatin1Char('/'));

    answers = {QString()};
    window.browse(); // cancelled: nothing changes
    QCOMPARE(window.targetFile(), f.dir.filePath(QStringLiteral("new.cab")));
}

// One window goes through each refusal before the restore that succeeds. None of the refusals may
// touch the database or announce a reopening.
void TestDatabaseCommands::restoreWindowChecksAndRestores()
{
    Fixture f;
    const QStringList original = contents(f.db);
    const QString cab = f.dir.filePath(QStringLiteral("b.cab"));
    // Made before the notes are deleted, so a successful restore has to bring them back.
    QVERIFY(backupDatabase(f.db, f.dbPath, cab).ok);
    QVERIFY(f.db.exec(QStringLiteral("DELETE FROM Notes")));
    QSignalSpy reopened(&f.context.events(), &DataEvents::databaseReopened);

    RestoreWindow window(f.context);
    int browsed = 0;
    QStringList offered;
    window.setFileChooser([&](const QString &start) {
        offered << start;
        // The chosen path becomes the window's file, which is why the next runRestore reports a
        // missing file instead of browsing again.
        return ++browsed, f.dir.filePath(QStringLiteral("missing.cab"));
    });
    window.runRestore(); // no file yet: browse instead
    QCOMPARE(browsed, 1);
    QVERIFY(f.messages.isEmpty());
    window.runRestore();
    QCOMPARE(f.texts().last(), QStringLiteral("Cannot find a Backup file."));
    // The picker opens where the backup proposes ("Export" does not exist yet: the home folder),
    // then at the file chosen.
    window.browse();
    QCOMPARE(offered, (QStringList{QDir::homePath(), f.dir.filePath(QStringLiteral("missing.cab"))}));

    const QString protectedDb = f.dir.filePath(QStringLiteral("p.abx"));
    QVERIFY(seedDatabase(protectedDb, 1));
    {
        // The inner scope ends this Database before its file is packed into a cabinet.
        Database p;
        QVERIFY(p.open(protectedDb, true).ok());
        // A value in F_Value is what makes the restore report the database as password protected.
        QVERIFY(p.exec(QStringLiteral("UPDATE Additional SET F_Value = 'x'")));
    }
    const QString protectedCab = f.dir.filePath(QStringLiteral("p.cab"));
    QString error;
    QVERIFY(writeBackupCabinet(protectedDb, protectedCab, &error));
    window.setRestoreFile(protectedCab);
    window.runRestore();
    QCOMPARE(f.texts().last(), QStringLiteral("Database is password protected."));

    const QString twoMembers = f.dir.filePath(QStringLiteral("two.cab"));
    // The expected member is present and holds a real database, so the extra member "x" is the
    // reason for the refusal.
    QVERIFY(writeCabinet(twoMembers, {QLatin1String(BackupMemberName), QStringLiteral("x")}, readAll(f.dbPath)));
    window.setRestoreFile(twoMembers);
    window.runRestore();
    QCOMPARE(f.texts().last(), QStringLiteral("Selected file is not a Ambrell Backup file."));
    // The notes are still deleted, so no refused restore has replaced the data.
    QVERIFY(contents(f.db) != original);
    QCOMPARE(reopened.count(), 0);

    window.setRestoreFile(cab);
    window.runRestore();
    QCOMPARE(f.texts().last(), QStringLiteral("Current database was restored successfully."));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(reopened.count(), 1);
    QCOMPARE(contents(f.db), original);
}

void TestDatabaseCommands::closingAnnouncedBeforeEachClose_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Pack") << "pack";
    QTest::newRow("Backup") << "backup";
    QTest::newRow("Restore") << "restore";
}

// Listeners need databaseClosing while the database can still be used, and databaseReopened only
// once it can be used again. Each handler therefore records whether the database is open at the
// moment of the signal.
void TestDatabaseCommands::closingAnnouncedBeforeEachClose()
{
    QFETCH(QString, command);
    Fixture f;
    const QString cab = f.dir.filePath(QStringLiteral("b.cab"));
    QVERIFY(backupDatabase(f.db, f.dbPath, cab).ok); // announces nothing: no hub given
    QStringList events;
    QObject::connect(&f.context.events(), &DataEvents::databaseClosing, [&] {
        events << (f.db.isOpen() ? QStringLiteral("closing while open") : QStringLiteral("closing after close"));
    });
    QObject::connect(&f.context.events(), &DataEvents::databaseReopened, [&] {
        events << (f.db.isOpen() ? QStringLiteral("reopened") : QStringLiteral("reopened while closed"));
    });

    if (command == QLatin1String("pack")) {
        DatabaseCommands(f.context, &f.mainWindow).pack();
    } else if (command == QLatin1String("backup")) {
        BackupWindow window(f.context);
        window.runBackup();
    } else {
        RestoreWindow window(f.context);
        // Without a file set, runRestore would open the file chooser instead of restoring.
        window.setRestoreFile(cab);
        window.runRestore();
    }
    // Comparing the whole list also catches a repeated, missing or swapped signal.
    QCOMPARE(events, (QStringList{"closing while open", "reopened"}));
}

void TestDatabaseCommands::autoBackup_data()
{
    QTest::addColumn<bool>("confirmation");
    QTest::addColumn<QString>("action"); // what the user does in the window
    QTest::addColumn<bool>("cabinet");
    QTest::addColumn<bool>("dateMoves");
    QTest::addColumn<bool>("confirmationAfter");
    QTest::newRow("unseen") << false << "" << true << true << false;
    QTest::newRow("asked, OK") << true << "ok" << true << true << true;
    QTest::newRow("asked, don't show again, OK") << true << "dontshow ok" << true << true << false;
    // Cancel writes no cabinet but still moves the date, and the ticked box is not saved.
    QTest::newRow("asked, don't show again, Cancel") << true << "dontshow cancel" << false << true << true;
    // A failure leaves the old date in place, so the backup stays due.
    QTest::newRow("unseen, fails") << false << "fail" << false << false << false;
    QTest::newRow("asked, fails, Cancel") << true << "fail ok cancel" << false << false << true;
}

void TestDatabaseCommands::autoBackup()
{
    QFETCH(bool, confirmation);
    QFETCH(QString, action);
    QFETCH(bool, cabinet);
    QFETCH(bool, dateMoves);
    QFETCH(bool, confirmationAfter);
    Fixture f;
    // The automatic backup is given only a path and runs here with the database closed.
    f.db.close();
    const QString cab = f.dir.filePath(QStringLiteral("auto/ambrell.cab"));
    const bool failing = action.contains(QStringLiteral("fail"));
    // A folder standing where the cabinet should go makes the write fail.
    QVERIFY(QDir().mkpath(failing ? cab : f.dir.filePath(QStringLiteral("auto"))));
    // 13 days before the fixture's clock, long enough ago for a backup to be due.
    const double lastDate = Moment::fromDate(QDate(2027, 2, 20)).value().toSerial();
    f.settings.writeBool(QStringLiteral("Main/AutoBackup"), true);
    f.settings.writeString(QStringLiteral("Main/BackupDate"), QString::number(lastDate));
    f.settings.writeString(QStringLiteral("Main/BackupFile"), cab);
    if (confirmation)
        f.settings.writeBool(QStringLiteral("Main/BackupConfirmation"), true);
    // The flag lives both in the settings and in the loaded options. They start out equal here and
    // must still agree after the run.
    f.options.general.backupConfirmation = confirmation;

    DatabaseCommands commands(f.context, &f.mainWindow);
    int shown = 0;
    commands.setDialogRunner([&](QDialog &dialog) {
        ++shown;
        // The cast is unchecked. It holds because runAutoBackupIfDue is the only command this test
        // calls, and its dialog is an AutoBackupWindow.
        auto &window = static_cast<AutoBackupWindow &>(dialog);
        if (action.contains(QStringLiteral("dontshow")))
            window.dontShowAgainCheck()->setChecked(true);
        if (action.contains(QStringLiteral("ok")))
            window.runBackup();
        // The words are matched in this fixed order, so "fail ok cancel" tries the backup, fails,
        // and then leaves the window by Cancel.
        if (action.contains(QStringLiteral("cancel")))
            window.reject();
        return window.result();
    });
    commands.runAutoBackupIfDue(f.dbPath);

    // Checked before the second run below, which shows the window again when the first attempt
    // failed.
    QCOMPARE(shown, confirmation ? 1 : 0);
    QCOMPARE(QFileInfo(cab).isFile(), cabinet);
    // The stored date is the whole day, without the clock's 10:00.
    const double expectedDate = dateMoves ? Moment::fromDate(QDate(2027, 3, 5)).value().toSerial() : lastDate;
    QCOMPARE(AutoBackupSettings::read(f.settings).backupDate, expectedDate);
    QCOMPARE(f.settings.readBool(QStringLiteral("Main/BackupConfirmation"), false), confirmationAfter);
    QCOMPARE(f.options.general.backupConfirmation, confirmationAfter);
    QCOMPARE(f.messages.size(), failing ? 1 : 0);
    // Neither success nor failure may leave temporary files next to the database.
    QCOMPARE(entries(f.dir.filePath(QStringLiteral("user"))), QStringList{QStringLiteral("ambrell.abx")});

    // Once done (or moved on), the same day does not run it again; a failure is retried.
    f.messages.clear();
    commands.runAutoBackupIfDue(f.dbPath);
    QCOMPARE(f.messages.size(), dateMoves ? 0 : (failing ? 1 : 0));
    // No database file: nothing is attempted.
    f.messages.clear();
    commands.runAutoBackupIfDue(f.dir.filePath(QStringLiteral("none.abx")));
    QVERIFY(f.messages.isEmpty());
}

// A path that is too wide first loses its leading folders to "/.../", and is cut further only if
// that is still too wide.
void TestDatabaseCommands::pathShortening()
{
    const QFontMetrics fm(QApplication::font());
    const QString path = QStringLiteral("/home/someone/Documents/Backups/ambrell03-05-2027.cab");
    QCOMPARE(shortenPath(path, fm, 10000), path);
    // The limit is measured from the expected text in the same font, so the result does not depend
    // on which font is installed.
    const QString shorter = shortenPath(path, fm, fm.horizontalAdvance(QStringLiteral("/.../Backups/ambrell03-05-2027.cab")));
    QCOMPARE(shorter, QStringLiteral("/.../Backups/ambrell03-05-2027.cab"));
    const QString tiny = shortenPath(path, fm, fm.horizontalAdvance(QStringLiteral("/.../ambrell")));
    // How much of the name fits varies with the font, so either the shortened start or a closing
    // ellipsis character is accepted.
    QVERIFY(tiny.startsWith(QStringLiteral("/.../ambrell")) || tiny.endsWith(QChar(0x2026)));
}

// Creates the QApplication that the widgets and QApplication::font() need. The moc include follows
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestDatabaseCommands)
#include "tst_databasecommands.moc"
