/*
 * Runs the backup and restore code on real SQLite files and cabinets in a temporary folder, and
 * checks that a failure on the way leaves the user's previous data as it was. A typical test seeds
 * a database, backs it up, changes some rows so that old and new content can be told apart, then
 * restores and compares rows, status and reopen result. The subclasses of DatabaseRestore override
 * single steps of the swap to make them fail or to record their order. Listing the data folder
 * afterwards shows whether temporary files were left behind. The last tests cover file names,
 * target folders and the automatic backup's due date, the latter with settings held in memory.
 */
#include "backupfixture.h"

#include "platform/apppaths.h"
#include "shell/cabinetarchive.h"
#include "shell/databasebackup.h"
#include "shell/settingsstore.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// After glib's headers (the cabinet code's), which Qt's "signals" macro would break.
#include "../support/filesizelimit.h"
#include "../support/fulldiskvfs.h"
#include "../support/skipunlessci.h"

#include <unistd.h>

using namespace backupfixture;

namespace {

Moment day(int y, int m, int d) { return Moment::fromDate(QDate(y, m, d)).value(); }

// Keeps settings in a map from full path to value, so a test can start from exactly the entries it
// lists and touches no real configuration.
class MemoryBackend final : public SettingsBackend
{
public:
    QMap<QString, QVariant> values;
    bool contains(const QString &path) const override { return values.contains(path); }
    // A key is a group of values, found by its prefix with the slash included: "Main" exists once
    // "Main/AutoBackup" is stored, but "MainOther/x" does not count. An empty key stands for the
    // root and exists as soon as one value does.
    bool keyExists(const QString &key) const override
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            if (key.isEmpty() || it.key().startsWith(key + QLatin1Char('/')))
                return true;
        return false;
    }
    QVariant value(const QString &path) const override { return values.value(path); }
    void setValue(const QString &path, const QVariant &value) override { values.insert(path, value); }
    // Removes the value at the path and also everything stored below it. The slash keeps
    // neighbours whose names merely begin the same way.
    void remove(const QString &path) override
    {
        values.remove(path);
        values.removeIf([&](QMap<QString, QVariant>::iterator it) { return it.key().startsWith(path + QLatin1Char('/')); });
    }
    bool sync() override { return true; }
    QString location() const override { return QStringLiteral("memory"); }
};

// Moves the file and then reports a failure, as a move interrupted half way would.
class FailingAfterMove : public DatabaseRestore
{
protected:
    // The base class's result is ignored on purpose: the new file may already be in place when the
    // caller hears of a failure, so the caller has to put the previous database back over it.
    bool installFile(const QString &from, const QString &to, QString *error) override
    {
        DatabaseRestore::installFile(from, to, error);
        *error = QStringLiteral("injected");
        return false;
    }
};

// Installs a file that no longer opens, so the opening after the swap fails.
class DamagingInstall : public DatabaseRestore
{
protected:
    // The unpacked file is overwritten just before the real move, after the restore has had its
    // chance to check it. The move then succeeds, and only opening the database can reveal the
    // damage.
    bool installFile(const QString &from, const QString &to, QString *error) override
    {
        QFile f(from);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(QByteArray(4096, 'z'));
        f.close();
        return DatabaseRestore::installFile(from, to, error);
    }
};

// Leaves a folder where the database was, so that neither the move nor the put-back can succeed.
class BlockedInstall : public DatabaseRestore
{
protected:
    bool installFile(const QString &, const QString &to, QString *error) override
    {
        QFile::remove(to);
        // The subfolder makes the obstacle a folder with content, which neither a rename nor a
        // plain removal of an empty folder can clear away.
        QDir().mkpath(to + QStringLiteral("/blocker"));
        *error = QStringLiteral("injected");
        return false;
    }
};

// Records the flushes around the swap, in order with the swap itself.
class RecordingRestore : public DatabaseRestore
{
public:
    QStringList events;

protected:
    bool installFile(const QString &from, const QString &to, QString *error) override
    {
        // Only the file name is recorded, because the scratch folder that holds the file has a
        // varying name.
        events << QStringLiteral("install ") + QFileInfo(from).fileName();
        return DatabaseRestore::installFile(from, to, error);
    }
    bool syncFile(const QString &path, QString *error) override
    {
        events << QStringLiteral("sync file ") + QFileInfo(path).fileName();
        return DatabaseRestore::syncFile(path, error);
    }
    bool syncFolder(const QString &path, QString *error) override
    {
        // The whole path is kept here, since the test must see which folder was flushed.
        events << QStringLiteral("sync folder ") + path;
        return DatabaseRestore::syncFolder(path, error);
    }
};

// A data folder with little room left; nothing may be unpacked.
class FullDisk : public DatabaseRestore
{
public:
    // Set when the restore gets as far as flushing or installing a file, which must not happen
    // when space is short.
    bool touched = false;

protected:
    qint64 freeSpace(const QString &) const override { return 4096; }
    // The comma expression sets the flag and then returns the value after it: true for the flush
    // and false for the install below.
    bool syncFile(const QString &, QString *) override { return touched = true, true; }
    bool installFile(const QString &, const QString &, QString *) override { return touched = true, false; }
};

} // namespace

class TestDatabaseBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void cabinetRoundTrip();
    void cabinetWriteFailureKeepsPreviousFile();
    void fullDiskKeepsTheOldBackup_data();
    void fullDiskKeepsTheOldBackup();
    void packShrinksAndKeepsRows();
    void backupThenRestoreGivesBackTheData();
    void restoreThroughSymbolicLink();
    void refusedCabinets_data();
    void refusedCabinets();
    void protectedBackupIsRefused();
    void memberThatIsNoDatabaseIsRefused();
    void failedSwapKeepsOriginal_data();
    void failedSwapKeepsOriginal();
    void failedPutBackKeepsThePreviousFile();
    void failedCompactionReopensTheDatabase();
    void readOnlyDatabaseIsBackedUp_data();
    void readOnlyDatabaseIsBackedUp();
    void restoreFlushesAroundTheSwap();
    void memberLargerThanFreeSpaceIsRefused();
    void staleScratchFoldersAreRemoved();
    void names_data();
    void names();
    void targetFolder();
    void autoBackupDue_data();
    void autoBackupDue();

private:
    // Replaced by init() before each test and each data row, which also deletes the previous
    // folder with all its content.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dbPath;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

// The database is the only file in its folder, so later listings of "data" show leftovers at once.
// Its name contains a space to exercise paths that need care, and the 50 notes get the IDs 1 to
// 50, on which later tests rely.
void TestDatabaseBackup::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dbPath = path(QStringLiteral("data/my notes.abx"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("data"))));
    QVERIFY(seedDatabase(m_dbPath, 50));
}

void TestDatabaseBackup::cabinetRoundTrip()
{
    const QString source = path(QStringLiteral("source.bin"));
    // The values run from 0 to 250 and start again. A cycle of 251 does not line up with block
    // sizes that are powers of two, so a lost or exchanged block would change the comparison. At
    // 100000 bytes the content also spans several of a cabinet's 32 KiB data blocks.
    QByteArray payload;
    for (int i = 0; i < 100000; ++i)
        payload += char(i % 251);
    {
        // The extra scope closes the file, so that its buffer is written out before the cabinet is
        // made from it.
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(payload);
    }
    // The folder does not exist yet, so write() has to create it.
    const QString cab = path(QStringLiteral("new folder/out.cab"));
    QString error;
    QVERIFY2(CabinetArchive::write(cab, source, QLatin1String(BackupMemberName), &error), qPrintable(error));
    QCOMPARE(CabinetArchive::members(cab, &error), QStringList{QLatin1String(BackupMemberName)});
    // The mask keeps only the read bits for group and others, and the comparison with an empty set
    // requires both to be off.
    QCOMPARE(QFileInfo(cab).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // Also where it replaces a backup others could read.
    QVERIFY(QFile::setPermissions(cab, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QVERIFY2(CabinetArchive::write(cab, source, QLatin1String(BackupMemberName), &error), qPrintable(error));
    QCOMPARE(QFileInfo(cab).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    const QString out = path(QStringLiteral("unpacked.bin"));
    QVERIFY(CabinetArchive::extract(cab, QLatin1String(BackupMemberName), out, &error));
    QCOMPARE(readAll(out), payload);
    // Member names are matched by exact case, so the capitals find nothing, and the failed call
    // must not leave an output file either.
    QVERIFY(!CabinetArchive::extract(cab, QStringLiteral("AMBRELL_BACKUP.ABX"), path(QStringLiteral("x")), &error));
    QVERIFY(!QFile::exists(path(QStringLiteral("x"))));
    // Nothing but the cabinet in its folder: no temporary file remains.
    QCOMPARE(entries(path(QStringLiteral("new folder"))), QStringList{QStringLiteral("out.cab")});

    // The system's own cabinet tool reads it.
    const QString gcab = QStandardPaths::findExecutable(QStringLiteral("gcab"));
    if (gcab.isEmpty())
        SKIP_UNLESS_CI("the gcab tool is not installed");
    QProcess tool;
    tool.start(gcab, {QStringLiteral("-t"), cab});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), QLatin1String(BackupMemberName));
    QProcess unpack;
    // Unpacks into the temporary folder under the member's own name, so the foreign tool has to
    // reproduce the payload byte for byte.
    unpack.start(gcab, {QStringLiteral("-x"), QStringLiteral("-C"), m_dir->path(), cab});
    QVERIFY(unpack.waitForFinished());
    QCOMPARE(readAll(path(QLatin1String(BackupMemberName))), payload);
}

void TestDatabaseBackup::cabinetWriteFailureKeepsPreviousFile()
{
    const QString cab = path(QStringLiteral("keep.cab"));
    {
        QFile f(cab);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous backup");
    }
    QString error;
    // The source is missing, so the write fails while a file already stands at the target. That
    // file must survive unchanged.
    QVERIFY(!CabinetArchive::write(cab, path(QStringLiteral("missing.abx")), QLatin1String(BackupMemberName), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(cab), QByteArray("previous backup"));
    // The kept file holds plain text, so reading it as a cabinet has to fail too.
    QVERIFY(!CabinetArchive::members(path(QStringLiteral("keep.cab")), &error));

    // A backup named like the database never replaces it.
    const QByteArray database = readAll(m_dbPath);
    // Source and target are the same path here. Writing the cabinet would destroy the only copy of
    // the data, so the call must refuse before it touches the file.
    QVERIFY(!writeBackupCabinet(m_dbPath, m_dbPath, &error));
    QCOMPARE(readAll(m_dbPath), database);
}

void TestDatabaseBackup::fullDiskKeepsTheOldBackup_data()
{
    QTest::addColumn<QString>("fillsAt");
    // A small database's cabinet fits the file's write buffer: the full disk shows only when
    // the buffer is flushed.
    QTest::newRow("cabinet") << "cabinet";
    QTest::newRow("compaction") << "compaction";
}

void TestDatabaseBackup::fullDiskKeepsTheOldBackup()
{
    QFETCH(QString, fillsAt);
    const QString cab = path(QStringLiteral("backups/old.cab"));
    QString error;
    QVERIFY2(writeBackupCabinet(m_dbPath, cab, &error), qPrintable(error));
    const QByteArray old = readAll(cab);
    // Guards the assumption behind the "cabinet" row: 50 notes pack to less than 16384 bytes, and
    // the 5 notes of the other database are smaller still, so the cabinet stays small enough to be
    // buffered.
    QVERIFY(old.size() < 16384);
    QVERIFY(seedDatabase(path(QStringLiteral("data/other.abx")), 5));
    if (fillsAt == QLatin1String("cabinet")) {
        // The limit of 100 bytes lasts until the end of this block, so the checks after it run
        // under normal conditions again.
        FileSizeLimit disk(100);
        QVERIFY(disk.isSet());
        QVERIFY(!CabinetArchive::write(cab, path(QStringLiteral("data/other.abx")), QLatin1String(BackupMemberName), &error));
    } else {
        FullDiskVfs disk;
        disk.failAfter(0, INT_MAX);
        QVERIFY(!writeBackupCabinet(m_dbPath, cab, &error));
        // Proves that the simulated failure was really reached. Otherwise the backup could have
        // failed for some other reason and the test would still pass.
        QVERIFY(disk.failures() > 0);
    }
    // Both routes must end in the same message, whether the space ran out in the cabinet or in the
    // compaction.
    QCOMPARE(error, QStringLiteral("The disk is full."));
    QCOMPARE(readAll(cab), old);
    QCOMPARE(entries(path(QStringLiteral("backups"))), QStringList{QStringLiteral("old.cab")});
    // checkCabinet() gets no database and so restores nothing. Restored is the status it gives for
    // a cabinet that could be restored.
    QCOMPARE(DatabaseRestore::checkCabinet(cab), DatabaseRestore::Status::Restored);
}

void TestDatabaseBackup::packShrinksAndKeepsRows()
{
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    // Removes 45 of the 50 notes, each more than 200 characters long. SQLite keeps the freed pages
    // in the file, so only the pack can make it smaller.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM Notes WHERE ID > 5")));
    const QStringList before = contents(db);
    const qint64 sizeBefore = QFileInfo(m_dbPath).size();
    const MaintenanceResult result = packDatabase(db, m_dbPath);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.reopen.ok());
    QVERIFY(db.isOpen());
    QVERIFY(QFileInfo(m_dbPath).size() < sizeBefore);
    QCOMPARE(contents(db), before);
    // IDs are never reused after a pack.
    RowValues note;
    note.setText(QStringLiteral("Title"), QStringLiteral("after"));
    // The highest ID left is 5, yet the next one must be 51, because 50 had been given out. A pack
    // that lost the counter would yield 6, and a failed append yields 0 here.
    QCOMPARE(db.append(QStringLiteral("Notes"), note).value_or(0), 51);
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
}

void TestDatabaseBackup::backupThenRestoreGivesBackTheData()
{
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    const QStringList original = contents(db);
    const QString cab = path(QStringLiteral("backups/b.cab"));
    int steps = 0;
    const MaintenanceResult backup = backupDatabase(db, m_dbPath, cab, [&] { ++steps; });
    QVERIFY2(backup.ok, qPrintable(backup.error));
    QVERIFY(db.isOpen());
    // The callback is a progress signal, and one complete backup calls it twice.
    QCOMPARE(steps, 2);
    QString error;
    QCOMPARE(CabinetArchive::members(cab, &error), QStringList{QLatin1String(BackupMemberName)});
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});

    // Both tables are changed, so a restore that brought back only one of them would be noticed.
    // The check that follows makes sure that there is a difference to undo.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM Notes WHERE ID < 10")));
    QVERIFY(db.exec(QStringLiteral("UPDATE Tasks SET Task = 'Changed'")));
    QVERIFY(contents(db) != original);

    DatabaseRestore restore;
    const DatabaseRestore::Result result = restore.restore(db, m_dbPath, cab);
    QCOMPARE(result.status, DatabaseRestore::Status::Restored);
    QVERIFY(result.reopen.ok());
    QVERIFY(db.isOpen());
    QCOMPARE(contents(db), original);
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
    // The restored file must be closed to group and others, like the cabinets.
    QCOMPARE(QFileInfo(m_dbPath).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

void TestDatabaseBackup::restoreThroughSymbolicLink()
{
    // The database is reached through a link (a synchronised folder, say): the restore must land
    // in the linked file and leave the link in place.
    const QString link = path(QStringLiteral("link.abx"));
    QVERIFY(QFile::link(m_dbPath, link));
    Database db;
    QVERIFY(db.open(link, true).ok());
    const QStringList original = contents(db);
    const QString cab = path(QStringLiteral("b.cab"));
    QVERIFY(backupDatabase(db, link, cab).ok);
    QVERIFY(db.exec(QStringLiteral("UPDATE Tasks SET Task = 'Changed'")));

    DatabaseRestore restore;
    const DatabaseRestore::Result result = restore.restore(db, link, cab);
    QCOMPARE(result.status, DatabaseRestore::Status::Restored);
    // A rename onto the link's path would have replaced the link with an ordinary file, leaving
    // the real database untouched.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(db), original);
    // The connection through the link is closed first, and the file is then opened by its real
    // path. That proves the rows are in the linked file and not just visible through this
    // connection.
    db.close();
    Database target;
    QVERIFY(target.open(m_dbPath, true).ok());
    QCOMPARE(contents(target), original);
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
}

void TestDatabaseBackup::refusedCabinets_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<int>("expected");
    // Statuses travel through the table as plain integers, so the enum needs no registration with
    // Qt's type system.
    const int notBackup = int(DatabaseRestore::Status::NotBackup);
    QTest::newRow("two members, one expected") << QStringList{QStringLiteral("ambrell_backup.abx"), QStringLiteral("other.txt")} << notBackup;
    QTest::newRow("name differs in case") << QStringList{QStringLiteral("Ambrell_Backup.abx")} << notBackup;
    QTest::newRow("other name") << QStringList{QStringLiteral("data.abx")} << notBackup;
    // The names in angle brackets are markers that the test looks for, not members: one asks for a
    // text file in place of a cabinet and the other for no file at all.
    QTest::newRow("not a cabinet") << QStringList{QStringLiteral("<text>")} << notBackup;
    QTest::newRow("missing file") << QStringList{QStringLiteral("<missing>")} << int(DatabaseRestore::Status::Missing);
}

void TestDatabaseBackup::refusedCabinets()
{
    QFETCH(QStringList, members);
    QFETCH(int, expected);
    const QString cab = path(QStringLiteral("in.cab"));
    const QByteArray database = readAll(m_dbPath);
    if (members == QStringList{QStringLiteral("<text>")}) {
        QFile f(cab);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Begins with the four signature bytes of a real cabinet, so a check that looks no further
        // than these would be fooled.
        f.write("MSCF is not enough to be a cabinet");
    } else if (members != QStringList{QStringLiteral("<missing>")}) {
        // The content is a valid database, so a refusal can only come from the member names.
        QVERIFY(writeCabinet(cab, members, database));
    }
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    // Makes the open database differ from the copy that went into the cabinet. A restore that
    // happened in spite of the refusal would bring the old row back and be seen.
    QVERIFY(db.exec(QStringLiteral("UPDATE Tasks SET Task = 'Current'")));
    const QStringList current = contents(db);
    DatabaseRestore restore;
    QCOMPARE(int(restore.restore(db, m_dbPath, cab).status), expected);
    QVERIFY(db.isOpen());
    QCOMPARE(contents(db), current);
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
}

void TestDatabaseBackup::protectedBackupIsRefused()
{
    const QString protectedPath = path(QStringLiteral("protected.abx"));
    QVERIFY(seedDatabase(protectedPath, 1));
    {
        Database other;
        QVERIFY(other.open(protectedPath, true).ok());
        // With this value stored, the restore reports PasswordProtected. The scope closes the
        // database before it is backed up.
        QVERIFY(other.exec(QStringLiteral("UPDATE Additional SET F_Value = 'secret'")));
    }
    const QString cab = path(QStringLiteral("protected.cab"));
    QString error;
    // Making a backup of a protected database is allowed, and only restoring it is refused.
    QVERIFY(writeBackupCabinet(protectedPath, cab, &error));

    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    const QStringList current = contents(db);
    const QByteArray bytes = readAll(m_dbPath);
    DatabaseRestore restore;
    QCOMPARE(restore.restore(db, m_dbPath, cab).status, DatabaseRestore::Status::PasswordProtected);
    QVERIFY(db.isOpen());
    QCOMPARE(contents(db), current);
    // Comparing bytes is stricter than comparing rows: the refusal must not have rewritten the
    // file, even with equal content.
    QCOMPARE(readAll(m_dbPath), bytes);
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
}

void TestDatabaseBackup::memberThatIsNoDatabaseIsRefused()
{
    const QString cab = path(QStringLiteral("junk.cab"));
    // The member has the right name and passes that check, so the refusal has to come from looking
    // at its content, 8192 bytes that form no database.
    QVERIFY(writeCabinet(cab, {QLatin1String(BackupMemberName)}, QByteArray(8192, 'j')));
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    const QStringList current = contents(db);
    DatabaseRestore restore;
    const auto result = restore.restore(db, m_dbPath, cab);
    QCOMPARE(result.status, DatabaseRestore::Status::Invalid);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(contents(db), current);
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
}

void TestDatabaseBackup::failedSwapKeepsOriginal_data()
{
    QTest::addColumn<bool>("damage");
    QTest::newRow("move fails half way") << false;
    QTest::newRow("new file does not open") << true;
}

void TestDatabaseBackup::failedSwapKeepsOriginal()
{
    QFETCH(bool, damage);
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    const QString cab = path(QStringLiteral("b.cab"));
    QVERIFY(backupDatabase(db, m_dbPath, cab).ok);
    // The cabinet still says "Dentist", so the comparison at the end can tell the database that
    // was put back from the one that was restored.
    QVERIFY(db.exec(QStringLiteral("UPDATE Tasks SET Task = 'Current'")));
    const QStringList current = contents(db);

    FailingAfterMove failing;
    DamagingInstall damaging;
    // The cast gives both branches of the conditional a common type, since the two subclasses are
    // not related to each other.
    DatabaseRestore &restore = damage ? static_cast<DatabaseRestore &>(damaging) : failing;
    const auto result = restore.restore(db, m_dbPath, cab);
    QCOMPARE(result.status, DatabaseRestore::Status::Failed);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(result.reopen.ok());
    QVERIFY(db.isOpen());
    QCOMPARE(contents(db), current);
    // Reading alone would not be enough: after the failed swap the database must be open for
    // writing as before.
    QVERIFY(db.exec(QStringLiteral("UPDATE Tasks SET Task = 'Still writable'")));
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
}

void TestDatabaseBackup::failedPutBackKeepsThePreviousFile()
{
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    const QString cab = path(QStringLiteral("b.cab"));
    QVERIFY(backupDatabase(db, m_dbPath, cab).ok);
    QVERIFY(db.exec(QStringLiteral("UPDATE Tasks SET Task = 'Current'")));
    const QStringList current = contents(db);

    BlockedInstall blocked;
    const auto result = blocked.restore(db, m_dbPath, cab);
    QCOMPARE(result.status, DatabaseRestore::Status::Failed);
    // The database could not be opened again, and the result must not say otherwise.
    QVERIFY(!db.isOpen());
    QVERIFY(!result.reopen.ok());
    // The previous database survives the call, at the place the error names.
    bool keptNamed = false;
    // Searches subfolders and hidden entries, as the kept file may lie in a hidden scratch folder.
    // The blocking folder has the database's name, but the Files filter leaves it out.
    QDirIterator it(path(QStringLiteral("data")), {QStringLiteral("*.abx")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The error text shows paths with the platform's separators, so the path is converted
        // before the search. Files that the message does not name are skipped, because the user
        // could not find them from it.
        if (!result.error.contains(QDir::toNativeSeparators(file)))
            continue;
        Database previous;
        QVERIFY(previous.open(file, false).ok());
        // Being named is not enough: the file must also hold the rows as they were just before the
        // restore.
        keptNamed = contents(previous) == current;
    }
    QVERIFY2(keptNamed, qPrintable(result.error));
}

void TestDatabaseBackup::failedCompactionReopensTheDatabase()
{
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    // Another process holding the file locked makes the compaction fail: reported, no cabinet.
    Database blocker;
    QVERIFY(blocker.open(m_dbPath, true).ok());
    // The exclusive lock keeps other connections from reading or writing the file until the
    // rollback below.
    QVERIFY(blocker.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    const QString cab = path(QStringLiteral("fail.cab"));
    const MaintenanceResult result = backupDatabase(db, m_dbPath, cab);
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!QFile::exists(cab));
    // The lock is still held when the backup tries to open the database again, so that fails too
    // and its result says why.
    QCOMPARE(result.reopen.status, OpenStatus::InUse);
    QVERIFY(blocker.exec(QStringLiteral("ROLLBACK")));
    blocker.close();
    // With the lock gone the same object can open the file again, so the failed attempt left it
    // usable.
    QVERIFY(db.open(m_dbPath, false).ok());
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
}

void TestDatabaseBackup::readOnlyDatabaseIsBackedUp_data()
{
    QTest::addColumn<bool>("permissions");
    // Root writes whatever the permissions say; the test then refuses the writes itself.
    QTest::newRow("file 0444 in a 0555 folder") << true;
    QTest::newRow("writes refused") << false;
}

void TestDatabaseBackup::readOnlyDatabaseIsBackedUp()
{
    QFETCH(bool, permissions);
    if (permissions && ::geteuid() == 0)
        QSKIP("permissions do not bind for root");
    const QString folder = path(QStringLiteral("data"));
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    // Leaves 10 of 50 notes, so the compacted copy is bound to be smaller than the file it is made
    // from.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM Notes WHERE ID > 10"))); // room for a compaction
    const QStringList rows = contents(db);
    db.close();
    // Set up before the permissions change, because a failing check returns from the function
    // early. Without it the read-only folder could not be emptied when the temporary folder is
    // deleted, and the replaced write test would stay in force for later tests.
    auto restorePermissions = qScopeGuard([&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(m_dbPath, QFile::ReadOwner | QFile::WriteOwner);
        setWritableTestForTesting({});
    });
    if (permissions) {
        QVERIFY(QFile::setPermissions(m_dbPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                  | QFile::ReadOther | QFile::ExeOther));
    } else {
        setWritableTestForTesting([](const QString &) { return false; });
    }
    // Confirms for both rows that the database really counts as read-only. Otherwise the rest
    // would test an ordinary backup.
    QVERIFY(!isDatabaseWritable(m_dbPath));
    QVERIFY(db.open(m_dbPath, false).ok());
    const QByteArray before = readAll(m_dbPath);

    const QString cab = path(QStringLiteral("backups/read-only.cab"));
    const MaintenanceResult result = backupDatabase(db, m_dbPath, cab);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.reopen.ok());
    // Not a byte of the source may change, so the compaction has to work on a copy, and the
    // listing shows that no such copy stayed in the folder.
    QCOMPARE(readAll(m_dbPath), before);
    QCOMPARE(entries(folder), QStringList{QStringLiteral("my notes.abx")});

    // The cabinet holds the compacted copy.
    QString error;
    const QString unpacked = path(QStringLiteral("unpacked.abx"));
    QVERIFY(CabinetArchive::extract(cab, QLatin1String(BackupMemberName), unpacked, &error));
    QVERIFY(QFileInfo(unpacked).size() < before.size());
    Database copy;
    QVERIFY(copy.open(unpacked, true).ok());
    QCOMPARE(contents(copy), rows);
}

void TestDatabaseBackup::restoreFlushesAroundTheSwap()
{
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    const QString cab = path(QStringLiteral("b.cab"));
    QVERIFY(backupDatabase(db, m_dbPath, cab).ok);
    RecordingRestore restore;
    QCOMPARE(restore.restore(db, m_dbPath, cab).status, DatabaseRestore::Status::Restored);
    // The system's temporary folder may be reached through a link, and the restore reports the
    // resolved path, so the expected one is resolved as well.
    const QString folder = QFileInfo(path(QStringLiteral("data"))).canonicalFilePath();
    // The order is what makes the swap survive a power cut: the new content reaches the disk
    // before the database's name points to it, and flushing the folder afterwards makes the rename
    // itself last.
    QCOMPARE(restore.events, (QStringList{QStringLiteral("sync file ambrell_backup.abx"),
                                          QStringLiteral("install ambrell_backup.abx"),
                                          QStringLiteral("sync folder ") + folder}));
}

void TestDatabaseBackup::memberLargerThanFreeSpaceIsRefused()
{
    Database db;
    QVERIFY(db.open(m_dbPath, true).ok());
    const QString cab = path(QStringLiteral("b.cab"));
    QVERIFY(backupDatabase(db, m_dbPath, cab).ok);
    QVERIFY(db.exec(QStringLiteral("UPDATE Tasks SET Task = 'Current'")));
    const QStringList current = contents(db);

    FullDisk full;
    const DatabaseRestore::Result result = full.restore(db, m_dbPath, cab);
    QCOMPARE(result.status, DatabaseRestore::Status::Failed);
    // The lack of space must be noticed before anything is flushed or moved, not by a write that
    // fails half way.
    QVERIFY(!full.touched);
    QVERIFY2(result.error.contains(QDir::toNativeSeparators(QFileInfo(path(QStringLiteral("data"))).canonicalFilePath())),
             qPrintable(result.error));
    // The message has to tell the user how much room there is. The expected text is formatted by
    // the default locale, so the test does not depend on the machine's language.
    QVERIFY2(result.error.contains(QLocale().formattedDataSize(4096)), qPrintable(result.error));
    QVERIFY(result.reopen.ok());
    QVERIFY(db.isOpen());
    QCOMPARE(contents(db), current);
    QCOMPARE(entries(path(QStringLiteral("data"))), QStringList{QStringLiteral("my notes.abx")});
}

void TestDatabaseBackup::staleScratchFoldersAreRemoved()
{
    const QString data = path(QStringLiteral("data"));
    const QString outside = path(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    // Lies outside the data folder and can be reached only through the links made below. If the
    // cleanup followed a link, this file would be gone.
    QFile keep(outside + QStringLiteral("/keep.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    // What an interrupted Restore leaves: the scratch folder with the unpacked copy, a link in it.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/.ambrell-Ab12Cd/.ambrell-extract-x1Y2z3")));
    QVERIFY(QFile::copy(m_dbPath, data + QStringLiteral("/.ambrell-Ab12Cd/ambrell_backup.abx")));
    QVERIFY(QFile::link(outside, data + QStringLiteral("/.ambrell-Ab12Cd/link")));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/.ambrell-zz99yy")));
    // Not ours: other names, and a link that looks like a scratch folder.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/.ambrell-notes")));
    // Lacks the leading dot, while the name before it ends in five letters where the folders to be
    // removed have six characters.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/ambrell-Ab12Cd")));
    QVERIFY(QFile::link(outside, data + QStringLiteral("/.ambrell-Lnk123")));

    // Two folders in the data folder itself are counted; the extraction folder nested in the first
    // goes with it and adds nothing to the number.
    QCOMPARE(removeStaleScratchFolders(m_dbPath), 2);
    QCOMPARE(entries(data), (QStringList{QStringLiteral(".ambrell-Lnk123"), QStringLiteral(".ambrell-notes"),
                                         QStringLiteral("ambrell-Ab12Cd"), QStringLiteral("my notes.abx")}));
    QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));
}

void TestDatabaseBackup::names_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/b/backup" << "/b/backup.cab";
    QTest::newRow("capitals") << "/b/backup.CAB" << "/b/backup.cab";
    // A foreign extension is replaced, not kept in front of the new one: "backup.zip" does not
    // become "backup.zip.cab".
    QTest::newRow("other extension") << "/b/backup.zip" << "/b/backup.cab";
    QTest::newRow("kept") << "/b/backup.cab" << "/b/backup.cab";
    // The dot in the folder's name must not be taken for the start of an extension, or the file
    // name would be cut away.
    QTest::newRow("dotted folder") << "/b.d/backup" << "/b.d/backup.cab";
}

void TestDatabaseBackup::names()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(withCabExtension(input), expected);
    // The date is appended as month, day and year with leading zeros, so 5 March 2027 gives
    // "03-05-2027".
    QCOMPARE(defaultBackupFileName(QStringLiteral("/x/ambrell.abx"), day(2027, 3, 5)), QStringLiteral("ambrell03-05-2027.cab"));
    // Only the last extension is dropped, so "my.data.abx" keeps its inner dot.
    QCOMPARE(defaultBackupFileName(QStringLiteral("/x/my.data.abx"), day(2027, 12, 25)), QStringLiteral("my.data12-25-2027.cab"));
}

void TestDatabaseBackup::targetFolder()
{
    const AppPaths paths(QStringLiteral("/res"), QStringLiteral("/home/u/data"));
    // The folder used last wins. If it is empty the automatic backup's folder is taken, and if
    // that is empty too the Export folder under the user's data. The result ends in a slash each
    // time, also where the stored folder has none.
    QCOMPARE(backupTargetFolder(QStringLiteral("/b/last"), QStringLiteral("/auto/a.cab"), paths), QStringLiteral("/b/last/"));
    QCOMPARE(backupTargetFolder(QString(), QStringLiteral("/auto/a.cab"), paths), QStringLiteral("/auto/"));
    QCOMPARE(backupTargetFolder(QString(), QString(), paths), QStringLiteral("/home/u/data/Export/"));
}

void TestDatabaseBackup::autoBackupDue_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("due");
    // Settings hold dates as serial day numbers, so adding 10 to this value further down gives 11
    // December.
    const QVariant dec1 = Moment::fromDate(QDate(2025, 12, 1)).value().toSerial();
    // Today is 11 December 2025 below.
    QTest::newRow("first run: nothing stored") << QVariantMap{} << false;
    QTest::newRow("switched off") << QVariantMap{{"AutoBackup", 0}, {"BackupDate", 0}} << false;
    QTest::newRow("no date yet") << QVariantMap{{"AutoBackup", 1}} << true;
    // 1 December plus 10 days is 11 December, so the day on which the interval is reached already
    // counts as due. With 11 days in the next row it would be the 12th.
    QTest::newRow("interval reached today") << QVariantMap{{"AutoBackup", 1}, {"BackupDate", dec1}, {"BackupInterval", 10}} << true;
    QTest::newRow("one day early") << QVariantMap{{"AutoBackup", 1}, {"BackupDate", dec1}, {"BackupInterval", 11}} << false;
    QTest::newRow("interval missing: 10 days") << QVariantMap{{"AutoBackup", 1}, {"BackupDate", dec1}} << true;
    QTest::newRow("backup today") << QVariantMap{{"AutoBackup", 1}, {"BackupDate", dec1.toDouble() + 10}, {"BackupInterval", 1}} << false;
    // A date that cannot be read is treated like a missing one: better a backup too many than
    // none.
    QTest::newRow("unreadable date") << QVariantMap{{"AutoBackup", 1}, {"BackupDate", "soon"}} << true;
}

void TestDatabaseBackup::autoBackupDue()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, due);
    MemoryBackend backend;
    // The rows list bare names, while AutoBackupSettings::read() looks for them in the "Main"
    // group.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        backend.setValue(QStringLiteral("Main/") + it.key(), it.value());
    SettingsStore settings(backend);
    const AutoBackupSettings values = AutoBackupSettings::read(settings);
    // The time of day must not matter: at 8:30 the backup is due or not due for the whole day.
    QCOMPARE(values.isDue(Moment::fromDateTime(QDate(2025, 12, 11), QTime(8, 30)).value()), due);
    QVERIFY(!values.confirmation); // missing means the backup runs unseen

    recordAutoBackupDate(settings, Moment::fromDateTime(QDate(2025, 12, 11), QTime(8, 30)).value());
    const AutoBackupSettings after = AutoBackupSettings::read(settings);
    // Only the day is stored and the 8:30 is dropped, so the next interval counts from midnight
    // and does not slip to a later hour with each backup.
    QCOMPARE(after.backupDate, Moment::fromDate(QDate(2025, 12, 11)).value().toSerial());
}

QTEST_GUILESS_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
