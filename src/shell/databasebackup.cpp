/*
 * Compacts the SQLite database, packs a copy of it into a cabinet, and swaps a checked copy from a
 * cabinet back in. The pack and backup entry points close the program's connection, work on the
 * file through short-lived connections, and reopen it whether or not the work succeeded. Restore
 * closes it only after the candidate has passed its checks. Copies pass through a scratch folder
 * that removes itself, and the last functions keep the schedule of automatic backups.
 */
#include "shell/databasebackup.h"

#include "data/connection.h"
#include "data/databasefaulttext.h"
#include "data/schema.h"
#include "platform/apppaths.h"
#include "shell/cabinetarchive.h"
#include "shell/fail.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path) { return QFile::encodeName(QFileInfo(path).absoluteFilePath()); }

// Reads errno, so it has to be called before anything else can overwrite the failed call's code.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool syncPath(const QString &path, int flags, QString *error)
{
    // A read-only descriptor is enough for fsync, and it is the only way to open a folder.
    const int fd = ::open(encoded(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return fail(error, systemError());
    const bool synced = ::fsync(fd) == 0;
    // The reason is taken before close(), which may change errno.
    const QString reason = synced ? QString() : systemError();
    ::close(fd);
    return synced || fail(error, reason);
}

// The file itself rather than a link that leads to it.
QString resolved(const QString &path)
{
    // The canonical path is empty when the file does not exist; the path is then used as given.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Scratch folders live beside the database file, so that renames stay on one file system.
// QTemporaryDir fills in six letters or digits.
const QLatin1String ScratchPrefix(".ambrell-");
// For "/data/ambrell.abx" this gives "/data/.ambrell-XXXXXX"; if that path is a link, the folder
// of its target is used instead.
QString scratchTemplate(const QString &databasePath)
{
    return QFileInfo(resolved(databasePath)).absolutePath() + QLatin1Char('/') + ScratchPrefix + QStringLiteral("XXXXXX");
}

// Runs one statement on a connection that lives only for this call. `sqlError` is filled when the
// statement fails but stays untouched when the file cannot be opened, so a caller that inspects it
// sees an opening failure as an error without a code.
bool runStatement(const QString &databasePath, const QString &sql, const QVariantList &values, QString *error,
                  QSqlError *sqlError = nullptr)
{
    SqliteConnection conn(databasePath);
    if (!conn.isOpen())
        return fail(error, conn.error());
    QSqlQuery q(conn.database());
    // Values are bound only after prepare() succeeded; a failure at either step ends in the same
    // error branch.
    const bool ok = q.prepare(sql) && [&] {
        for (const QVariant &value : values)
            q.addBindValue(value);
        return q.exec();
    }();
    if (!ok) {
        if (sqlError)
            *sqlError = q.lastError();
        // A full disk in the user's words, as every other write says it.
        const QString cause = databaseCauseText(q.lastError().text());
        return fail(error, cause.isEmpty() ? q.lastError().text() : cause);
    }
    return true;
}

// SQLITE_READONLY, SQLITE_PERM, or SQLITE_CANTOPEN for the journal a write needs.
bool isWriteRefused(const QSqlError &error)
{
    bool ok = false;
    // The low byte of an extended SQLite code is its primary code: 1032 & 0xff is 8, a read-only
    // refusal. An error without a numeric code leaves `ok` false and does not count as a refusal.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 8 || code == 3 || code == 14);
}

// Holds the replacement test in a function-local static, and returns it by reference so that the
// setter can assign to it.
std::function<bool(const QString &)> &writableTest()
{
    static std::function<bool(const QString &)> test;
    return test;
}

// Fills in only the `reopen` part, so the work's own `ok` and `error` survive a successful
// reopening.
MaintenanceResult reopen(MaintenanceConnection &connection, const QString &path, MaintenanceResult result)
{
    result.reopen = connection.reopen(path);
    return result;
}

} // namespace

bool compactDatabaseFile(const QString &path, QString *error)
{
    return runStatement(path, QStringLiteral("VACUUM"), {}, error);
}

bool isDatabaseWritable(const QString &path)
{
    if (writableTest())
        return writableTest()(path);
    // Links are followed first, because SQLite puts the journal next to the real file and that
    // folder's permissions decide.
    const QString file = resolved(path);
    return ::access(encoded(file).constData(), W_OK) == 0
           && ::access(encoded(QFileInfo(file).absolutePath()).constData(), W_OK) == 0;
}

void setWritableTestForTesting(std::function<bool(const QString &)> test) { writableTest() = std::move(test); }

bool writeBackupCabinet(const QString &databasePath, const QString &cabinetPath, QString *error,
                        const std::function<void()> &progress)
{
    // A cabinet written over the database itself would replace the data with its own backup.
    const QFileInfo target(cabinetPath);
    // Comparing canonical paths also catches a link to the database. exists() comes first because
    // a missing file has an empty canonical path, and two empty paths would compare equal.
    if (target.exists() && target.canonicalFilePath() == QFileInfo(databasePath).canonicalFilePath())
        return fail(error, uiText("Backup onto database message", "The backup file cannot be the database itself."));
    // The backup never needs to write the database: where the file may not be written, the
    // compacted copy below is all the compaction there is.
    if (isDatabaseWritable(databasePath)) {
        QSqlError refused;
        // A refused write is tolerated, since the snapshot only needs to read. Another failure,
        // such as a full disk, ends the backup before a cabinet is written.
        if (!runStatement(databasePath, QStringLiteral("VACUUM"), {}, error, &refused) && !isWriteRefused(refused))
            return false;
    }
    if (progress)
        progress();
    // Beside the database where that folder may be written, else in the temporary folder.
    auto scratch = std::make_unique<QTemporaryDir>(scratchTemplate(databasePath));
    if (!scratch->isValid())
        scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + ScratchPrefix + QStringLiteral("XXXXXX"));
    if (!scratch->isValid())
        return fail(error, scratch->errorString());
    // VACUUM INTO refuses a target that already has content, and the new scratch folder guarantees
    // a free name. The path is bound as a value, so quotes in a folder name cannot break the
    // statement.
    const QString snapshot = scratch->filePath(QLatin1String(BackupMemberName));
    if (!runStatement(databasePath, QStringLiteral("VACUUM INTO ?"), {snapshot}, error))
        return false;
    if (!CabinetArchive::write(cabinetPath, snapshot, QLatin1String(BackupMemberName), error))
        return false;
    // Reached only when the cabinet is complete; a failed backup makes at most the first progress
    // call.
    if (progress)
        progress();
    return true;
}

int removeStaleScratchFolders(const QString &databasePath)
{
    if (databasePath.isEmpty())
        return 0;
    // The wildcard listing below is wider than what QTemporaryDir creates: ".ambrell-old" passes
    // the wildcard but not this pattern, while ".ambrell-a1B2c3" passes both.
    static const QRegularExpression name(QStringLiteral("^\\.ambrell-[A-Za-z0-9]{6}$"));
    const QString folder = QFileInfo(resolved(databasePath)).absolutePath();
    int removed = 0;
    // Hidden is needed because the names begin with a dot.
    const QStringList found = QDir(folder).entryList({ScratchPrefix + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &entry : found) {
        if (!name.match(entry).hasMatch())
            continue;
        const QString path = folder + QLatin1Char('/') + entry;
        struct stat st;
        // lstat examines the entry itself, so a link put there after the listing is seen as a link
        // and skipped, as is another user's folder.
        if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        // removeRecursively deletes links, never what they point to.
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

QString defaultBackupFileName(const QString &databasePath, Moment today)
{
    const QFileInfo info(databasePath);
    QString base = info.fileName();
    const QString suffix = info.suffix();
    // Only the part after the last dot is removed, together with the dot: "my.data.abx" loses four
    // characters and becomes "my.data".
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + today.date().toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral(".cab");
}

// The first setting that is not empty wins. The separator is added only when missing, so the
// caller can append a file name directly.
QString backupTargetFolder(const QString &backupPath, const QString &autoBackupFile, const AppPaths &paths)
{
    QString folder;
    if (!backupPath.isEmpty())
        folder = backupPath;
    else if (!autoBackupFile.isEmpty())
        folder = QFileInfo(autoBackupFile).absolutePath();
    else
        folder = paths.user(QStringLiteral("Export"));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString withCabExtension(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // The comparison is case-sensitive, so "x.CAB" falls through, loses its four last characters
    // and becomes "x.cab". Only the last extension goes: "a.tar.gz" becomes "a.tar.cab".
    if (suffix == QLatin1String("cab"))
        return path;
    QString out = path;
    if (!suffix.isEmpty())
        out.chop(suffix.size() + 1);
    return out + QStringLiteral(".cab");
}

MaintenanceResult packDatabase(MaintenanceConnection connection, const QString &databasePath)
{
    // VACUUM cannot run while another connection is using the file, so the program's own one is
    // closed first.
    connection.close();
    MaintenanceResult result;
    result.ok = compactDatabaseFile(databasePath, &result.error);
    return reopen(connection, databasePath, result);
}

MaintenanceResult backupDatabase(MaintenanceConnection connection, const QString &databasePath,
                                 const QString &cabinetPath, const std::function<void()> &progress)
{
    connection.close();
    MaintenanceResult result;
    result.ok = writeBackupCabinet(databasePath, cabinetPath, &result.error, progress);
    return reopen(connection, databasePath, result);
}

// Restored means here only that the cabinet may be used. Missing leaves `error` unset, and so does
// a readable cabinet with the wrong contents; the caller has to word those cases from the status.
DatabaseRestore::Status DatabaseRestore::checkCabinet(const QString &cabinetPath, QString *error)
{
    if (cabinetPath.isEmpty() || !QFileInfo(cabinetPath).isFile())
        return Status::Missing;
    const auto names = CabinetArchive::members(cabinetPath, error);
    // Comparing whole lists rejects an empty cabinet, a second member and a differently spelled
    // name in one test.
    if (!names || *names != QStringList{QLatin1String(BackupMemberName)})
        return Status::NotBackup;
    return Status::Restored;
}

// Tests run from the file's structure to its contents: the integrity check, the tables, then the
// password marker, whose query relies on its table being there.
DatabaseRestore::Candidate DatabaseRestore::checkCandidate(const QString &path, QString *error)
{
    SqliteConnection conn(path);
    if (!conn.isOpen()) {
        fail(error, conn.error());
        return Candidate::Invalid;
    }
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        fail(error, q.lastError().text());
        return Candidate::Invalid;
    }
    // An intact database gives a single row "ok"; otherwise the rows describe the damage, so the
    // first row decides.
    if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
        fail(error, uiText("Restore damaged message", "The database is damaged."));
        return Candidate::Invalid;
    }
    // Only one row was read, so the statement is ended here rather than left active during the
    // table lookup.
    q.finish();
    QSqlError tablesError;
    const std::optional<QStringList> missing = missingCoreTables(conn.database(), &tablesError);
    // No list means that the lookup itself failed; a list with entries means tables are absent,
    // and the message names the first.
    if (!missing || !missing->isEmpty()) {
        fail(error, missing ? fillPlaceholders(uiText("Restore table missing message", "The table <%v> is missing."),
                                               {{QStringLiteral("<%v>"), missing->first()}})
                            : tablesError.text());
        return Candidate::Invalid;
    }
    if (!q.exec(QStringLiteral("SELECT F_Value FROM Additional LIMIT 1"))) {
        fail(error, q.lastError().text());
        return Candidate::Invalid;
    }
    // No row, NULL and an empty text all count as no password. A marker returns without an error
    // text, because the file itself is usable.
    if (q.next() && !q.value(0).toString().isEmpty())
        return Candidate::PasswordProtected;
    return Candidate::Valid;
}

bool DatabaseRestore::installFile(const QString &from, const QString &to, QString *error)
{
    // rename replaces the target in one step but fails across file systems, which is why the copy
    // is unpacked beside the database.
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        return fail(error, systemError());
    return true;
}

bool DatabaseRestore::syncFile(const QString &path, QString *error)
{
    return syncPath(path, O_RDONLY, error);
}

bool DatabaseRestore::syncFolder(const QString &path, QString *error)
{
    return syncPath(path, O_RDONLY | O_DIRECTORY, error);
}

qint64 DatabaseRestore::freeSpace(const QString &folder) const
{
    const QStorageInfo storage(folder);
    // An unknown amount is reported as -1, which lets the restore go on rather than refuse it.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

DatabaseRestore::Result DatabaseRestore::restore(MaintenanceConnection connection, const QString &databasePath,
                                                 const QString &cabinetPath, const std::function<void()> &progress)
{
    Result result;
    // Until the swap the database stays as it is, open.
    result.reopen.status = connection.database().isOpen() ? OpenStatus::Opened : OpenStatus::Failed;
    result.status = checkCabinet(cabinetPath, &result.error);
    // From here on `status` already says Restored, so each early return below must set its own
    // status first.
    if (result.status != Status::Restored)
        return result;

    // The file itself is replaced, not a link that leads to it.
    const QString file = resolved(databasePath);
    const QString folder = QFileInfo(file).absolutePath();

    // A member that cannot fit would fill the disk before it could be refused.
    const std::optional<qint64> size = CabinetArchive::memberSize(cabinetPath, QLatin1String(BackupMemberName), &result.error);
    const qint64 free = freeSpace(folder);
    // A member exactly as large as the free space is accepted. When the size could not be read,
    // memberSize has already set the error, so only the space message is built here.
    if (!size || (free >= 0 && *size > free)) {
        result.status = Status::Failed;
        if (size) {
            const QLocale locale;
            result.error = fillPlaceholders(
                uiText("Restore no space text", "The backup holds a database of <%v1>, more than the <%v2> free in the folder <%f>."),
                {{QStringLiteral("<%v1>"), locale.formattedDataSize(*size)},
                 {QStringLiteral("<%v2>"), locale.formattedDataSize(free)},
                 {QStringLiteral("<%f>"), QDir::toNativeSeparators(folder)}});
        }
        return result;
    }

    // The unpacked copy waits beside the database under a private name.
    QTemporaryDir scratch(scratchTemplate(file));
    // The folder removes itself on return, and with it the candidate and the kept old file, unless
    // auto-removal is switched off below.
    if (!scratch.isValid()) {
        result.status = Status::Failed;
        result.error = scratch.errorString();
        return result;
    }
    const QString candidate = scratch.filePath(QLatin1String(BackupMemberName));
    if (!CabinetArchive::extract(cabinetPath, QLatin1String(BackupMemberName), candidate, &result.error)) {
        result.status = Status::Failed;
        return result;
    }
    // The connection has not been closed yet, so a rejected candidate returns with the program's
    // database untouched.
    switch (checkCandidate(candidate, &result.error)) {
    case Candidate::Valid: break;
    case Candidate::PasswordProtected: result.status = Status::PasswordProtected; return result;
    case Candidate::Invalid: result.status = Status::Invalid; return result;
    }
    // The bytes must reach the disk before the rename; otherwise a power cut could leave the
    // database's name on a file whose contents were never written.
    if (!syncFile(candidate, &result.error)) {
        result.status = Status::Failed;
        return result;
    }
    if (progress)
        progress();

    // The old file stays reachable under a second name until the new one has opened.
    connection.close();
    const QString kept = scratch.filePath(QStringLiteral("previous.abx"));
    // A hard link needs no extra space and keeps the old contents reachable after the rename takes
    // over their name. The full copy serves file systems without hard links.
    if (::link(encoded(file).constData(), encoded(kept).constData()) != 0 && !QFile::copy(file, kept)) {
        result.status = Status::Failed;
        result.error = systemError();
        result.reopen = connection.reopen(databasePath);
        return result;
    }
    // A failed move and a failed reopening both continue to the put-back below; only a database
    // that has opened returns from inside this block.
    if (installFile(candidate, file, &result.error)) {
        // The rename lasts only once the folder is on the disk; without that a power cut may
        // bring back the old name. The new database is in place either way.
        QString unsynced;
        if (!syncFolder(folder, &unsynced))
            qWarning("The folder %s was not flushed to the disk: %s", qPrintable(folder), qPrintable(unsynced));
        result.reopen = connection.reopen(databasePath);
        if (result.reopen.ok()) {
            makeOwnerOnly(file);
            result.status = Status::Restored;
            return result;
        }
        result.error = result.reopen.error;
    }
    // Put the previous database back, whatever a failed move left in its place.
    result.status = Status::Failed;
    // If the move failed and both names still lead to the same file, rename does nothing and
    // reports success, so this step also fits that case.
    if (::rename(encoded(kept).constData(), encoded(file).constData()) != 0) {
        // The previous database must outlive the scratch folder: the user brings it back by hand.
        result.error += QLatin1Char('\n') + systemError() + QLatin1Char('\n')
                        + fillPlaceholders(uiText("Restore previous kept message", "The previous database is kept at <%f>."),
                                           {{QStringLiteral("<%f>"), QDir::toNativeSeparators(kept)}});
        // Without this the scratch folder's destructor would delete the kept copy named in the
        // message.
        scratch.setAutoRemove(false);
        result.reopen = OpenResult{};
        result.reopen.error = result.error;
        return result;
    }
    // The status stays Failed and `error` keeps the reason for the failed restore; `reopen` tells
    // separately whether the previous database is open again.
    result.reopen = connection.reopen(databasePath);
    return result;
}

AutoBackupSettings AutoBackupSettings::read(const SettingsStore &settings)
{
    AutoBackupSettings s;
    s.autoBackup = settings.readBool(QStringLiteral("Main/AutoBackup"), false);
    s.interval = settings.readInt(QStringLiteral("Main/BackupInterval"), 10);
    bool ok = false;
    const double date = settings.readString(QStringLiteral("Main/BackupDate")).trimmed().toDouble(&ok);
    // A missing or unreadable date becomes 0, which makes a backup due rather than putting it off.
    s.backupDate = ok ? date : 0;
    s.confirmation = settings.readBool(QStringLiteral("Main/BackupConfirmation"), false);
    s.file = settings.readString(QStringLiteral("Main/BackupFile"));
    return s;
}

bool AutoBackupSettings::isDue(Moment today) const
{
    // With a date of 46000 and an interval of 10, day 46009 is not due and day 46010 is. An
    // interval of 0 makes it due again on the same day.
    return autoBackup && backupDate + interval <= today.dateOf().toSerial();
}

void recordAutoBackupDate(SettingsStore &settings, Moment today)
{
    // Seventeen significant digits bring a double back unchanged when read() parses the text.
    settings.writeString(QStringLiteral("Main/BackupDate"), QString::number(today.dateOf().toSerial(), 'g', 17));
}
