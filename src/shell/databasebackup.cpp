#include "shell/databasebackup.h"

#include "data/connection.h"
#include "platform/apppaths.h"
#include "shell/cabinetarchive.h"
#include "shell/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QByteArray encoded(const QString &path) { return QFile::encodeName(QFileInfo(path).absoluteFilePath()); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A scratch folder beside a file, so that renames stay on one file system.
QString scratchTemplate(const QString &besidePath)
{
    return QFileInfo(besidePath).absolutePath() + QStringLiteral("/.ambrell-XXXXXX");
}

bool runStatement(const QString &databasePath, const QString &sql, const QVariantList &values, QString *error)
{
    SqliteConnection conn(databasePath);
    if (!conn.isOpen())
        return fail(error, conn.error());
    QSqlQuery q(conn.database());
    if (!q.prepare(sql))
        return fail(error, q.lastError().text());
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec())
        return fail(error, q.lastError().text());
    return true;
}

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

bool writeBackupCabinet(const QString &databasePath, const QString &cabinetPath, QString *error,
                        const std::function<void()> &progress)
{
    // A cabinet written over the database itself would replace the data with its own backup.
    const QFileInfo target(cabinetPath);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(databasePath).canonicalFilePath())
        return fail(error, QStringLiteral("The backup file cannot be the database itself."));
    if (!compactDatabaseFile(databasePath, error))
        return false;
    if (progress)
        progress();
    QTemporaryDir scratch(scratchTemplate(databasePath));
    if (!scratch.isValid())
        return fail(error, scratch.errorString());
    const QString snapshot = scratch.filePath(QLatin1String(BackupMemberName));
    if (!runStatement(databasePath, QStringLiteral("VACUUM INTO ?"), {snapshot}, error))
        return false;
    if (!CabinetArchive::write(cabinetPath, snapshot, QLatin1String(BackupMemberName), error))
        return false;
    if (progress)
        progress();
    return true;
}

QString defaultBackupFileName(const QString &databasePath, Moment today)
{
    const QFileInfo info(databasePath);
    QString base = info.fileName();
    const QString suffix = info.suffix();
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + today.date().toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral(".cab");
}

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
    if (suffix == QLatin1String("cab"))
        return path;
    QString out = path;
    if (!suffix.isEmpty())
        out.chop(suffix.size() + 1);
    return out + QStringLiteral(".cab");
}

MaintenanceResult packDatabase(MaintenanceConnection connection, const QString &databasePath)
{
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

DatabaseRestore::Status DatabaseRestore::checkCabinet(const QString &cabinetPath, QString *error)
{
    if (cabinetPath.isEmpty() || !QFileInfo(cabinetPath).isFile())
        return Status::Missing;
    const auto names = CabinetArchive::members(cabinetPath, error);
    if (!names || *names != QStringList{QLatin1String(BackupMemberName)})
        return Status::NotBackup;
    return Status::Restored;
}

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
    if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
        fail(error, QStringLiteral("The database is damaged."));
        return Candidate::Invalid;
    }
    q.finish();
    // The tables every version of the file has; the opening's upgrade adds the later ones.
    for (const char *table : {"Additional", "Tasks", "AddressBook", "AddressBookFields", "Passwords", "Notes"}) {
        if (!q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"))) {
            fail(error, q.lastError().text());
            return Candidate::Invalid;
        }
        q.addBindValue(QLatin1String(table));
        if (!q.exec() || !q.next()) {
            fail(error, QStringLiteral("The table %1 is missing.").arg(QLatin1String(table)));
            return Candidate::Invalid;
        }
        q.finish();
    }
    if (!q.exec(QStringLiteral("SELECT F_Value FROM Additional LIMIT 1"))) {
        fail(error, q.lastError().text());
        return Candidate::Invalid;
    }
    if (q.next() && !q.value(0).toString().isEmpty())
        return Candidate::PasswordProtected;
    return Candidate::Valid;
}

bool DatabaseRestore::installFile(const QString &from, const QString &to, QString *error)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        return fail(error, systemError());
    return true;
}

DatabaseRestore::Result DatabaseRestore::restore(MaintenanceConnection connection, const QString &databasePath,
                                                 const QString &cabinetPath, const std::function<void()> &progress)
{
    Result result;
    // Until the swap the database stays as it is, open.
    result.reopen.status = connection.database().isOpen() ? OpenStatus::Opened : OpenStatus::Failed;
    result.status = checkCabinet(cabinetPath, &result.error);
    if (result.status != Status::Restored)
        return result;

    // The file itself is replaced, not a link that leads to it.
    const QString canonical = QFileInfo(databasePath).canonicalFilePath();
    const QString file = canonical.isEmpty() ? databasePath : canonical;

    // The unpacked copy waits beside the database under a private name.
    QTemporaryDir scratch(scratchTemplate(file));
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
    switch (checkCandidate(candidate, &result.error)) {
    case Candidate::Valid: break;
    case Candidate::PasswordProtected: result.status = Status::PasswordProtected; return result;
    case Candidate::Invalid: result.status = Status::Invalid; return result;
    }
    if (progress)
        progress();

    // The old file stays reachable under a second name until the new one has opened.
    connection.close();
    const QString kept = scratch.filePath(QStringLiteral("previous.abx"));
    if (::link(encoded(file).constData(), encoded(kept).constData()) != 0 && !QFile::copy(file, kept)) {
        result.status = Status::Failed;
        result.error = systemError();
        result.reopen = connection.reopen(databasePath);
        return result;
    }
    if (installFile(candidate, file, &result.error)) {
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
    if (::rename(encoded(kept).constData(), encoded(file).constData()) != 0) {
        // The previous database must outlive the scratch folder: the user brings it back by hand.
        result.error += QLatin1Char('\n') + systemError() + QLatin1Char('\n')
                        + QStringLiteral("The previous database is kept at %1.").arg(QDir::toNativeSeparators(kept));
        scratch.setAutoRemove(false);
        result.reopen = OpenResult{};
        result.reopen.error = result.error;
        return result;
    }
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
    s.backupDate = ok ? date : 0;
    s.confirmation = settings.readBool(QStringLiteral("Main/BackupConfirmation"), false);
    s.file = settings.readString(QStringLiteral("Main/BackupFile"));
    return s;
}

bool AutoBackupSettings::isDue(Moment today) const
{
    return autoBackup && backupDate + interval <= today.dateOf().toSerial();
}

void recordAutoBackupDate(SettingsStore &settings, Moment today)
{
    settings.writeString(QStringLiteral("Main/BackupDate"), QString::number(today.dateOf().toSerial(), 'g', 17));
}
