#pragma once

#include "data/database.h"
#include "data/moment.h"
#include "shell/maintenanceconnection.h"

#include <QString>

#include <functional>

class AppPaths;
class SettingsStore;

// The one member of every backup cabinet, whatever the database file is called.
inline constexpr const char *BackupMemberName = "ambrell_backup.abx";

// Compacts a database file in place (VACUUM) through a connection of its own. The file is never
// deleted or replaced: a failure leaves it as it was. Nothing else may hold the file open.
bool compactDatabaseFile(const QString &path, QString *error);

// Whether the database file may be written in place: the file and its folder (which holds the
// journal while the file is written).
bool isDatabaseWritable(const QString &path);
// Replaces that test; tests running as root, where permissions do not bind, refuse writes this
// way. An empty function puts the real test back.
void setWritableTestForTesting(std::function<bool(const QString &)> test);

// Writes the backup cabinet of a database file: a compacted copy taken with VACUUM INTO a private
// scratch folder becomes the one member. The file itself is compacted first where it may be
// written; a read-only file (or one in a read-only folder) is only read. The cabinet replaces the
// file at `cabinetPath` only when complete. `progress` is called after the compaction and after
// the cabinet. No temporary file outlives the call.
bool writeBackupCabinet(const QString &databasePath, const QString &cabinetPath, QString *error,
                        const std::function<void()> &progress = {});

// Removes the scratch folders that Backup and Restore make beside the database file and that a
// run cut short left behind: ".ambrell-" and six letters or digits, real folders (never a link)
// owned by this user; links inside are removed, never followed. Only while no other instance can
// be at work, that is with the single-instance lock held. Returns how many were removed.
int removeStaleScratchFolders(const QString &databasePath);

// The proposed name of a manual backup: the database file name less its extension, the date as
// "mm-dd-yyyy", and ".cab" ("ambrell.abx" on 5 March 2027: "ambrell03-05-2027.cab").
QString defaultBackupFileName(const QString &databasePath, Moment today);
// The folder a manual backup proposes: `BackupPath` when set, else the folder of the automatic
// backup's file, else "Export" in the user folder. Ends with a separator.
QString backupTargetFolder(const QString &backupPath, const QString &autoBackupFile, const AppPaths &paths);
// A backup's name always ends with exactly ".cab": another extension (or ".CAB") is replaced and
// a name without one gets it added.
QString withCabExtension(const QString &path);

// Maintenance on the program's one connection: it is closed for the work and always opened again
// (without the password-marker test), also after a failure.
struct MaintenanceResult
{
    bool ok = false;
    QString error;           // why the work failed
    OpenResult reopen;       // the reopening; not ok means the database stays closed
};
MaintenanceResult packDatabase(MaintenanceConnection connection, const QString &databasePath);
MaintenanceResult backupDatabase(MaintenanceConnection connection, const QString &databasePath, const QString &cabinetPath,
                                 const std::function<void()> &progress = {});

// Replaces the open database with the one in a backup cabinet. A member larger than the free
// space of the database's folder is refused unopened. The member is unpacked beside the
// database and checked before the database is touched (an SQLite file that passes the integrity
// check, holds the program's tables and carries no password marker); it is then flushed to the
// disk and renamed over the database, and the folder is flushed, so that a power cut cannot
// leave an empty or partial database. The old file is kept until the new one has opened and
// upgraded and is put back when that fails. The database is open again afterwards in every case
// but a failed put-back.
class DatabaseRestore
{
public:
    enum class Status {
        Restored,
        Missing,           // no file at the path
        NotBackup,         // not a cabinet, or not exactly the one member "ambrell_backup.abx"
        PasswordProtected, // the backup's F_Value is set; nothing was touched
        Invalid,           // the member is no usable database; nothing was touched
        Failed,            // too large, unpacking or the swap failed; the previous database is back
    };
    struct Result
    {
        Status status = Status::Failed;
        QString error;
        OpenResult reopen; // the database's state at the end: Opened when it was never closed
    };

    virtual ~DatabaseRestore() = default;

    // Steps 1 to 3 alone: the file exists and holds exactly the one member.
    static Status checkCabinet(const QString &cabinetPath, QString *error = nullptr);
    // Whether a copy may replace the database (Invalid comes with `error`).
    enum class Candidate { Valid, PasswordProtected, Invalid };
    static Candidate checkCandidate(const QString &path, QString *error);

    Result restore(MaintenanceConnection connection, const QString &databasePath, const QString &cabinetPath,
                   const std::function<void()> &progress = {});

protected:
    // Moves the checked copy into the database's place (an atomic rename).
    virtual bool installFile(const QString &from, const QString &to, QString *error);
    // Flushes a file's bytes, or a folder's entries, to the disk (fsync).
    virtual bool syncFile(const QString &path, QString *error);
    virtual bool syncFolder(const QString &path, QString *error);
    // The bytes this user may still write in the folder; negative when unknown.
    virtual qint64 freeSpace(const QString &folder) const;
};

// The automatic backup's values of the key Main, with the fallbacks of its due test (which differ
// from the Options window's: a missing `BackupConfirmation` counts as false here).
struct AutoBackupSettings
{
    bool autoBackup = false;
    int interval = 10;
    double backupDate = 0;   // serial days; 0 is 30 December 1899, so a first backup is due at once
    bool confirmation = false;
    QString file;

    static AutoBackupSettings read(const SettingsStore &settings);
    // Due when switched on and `BackupDate` + `BackupInterval` days is not later than today.
    bool isDue(Moment today) const;
};

// Stores the day of an automatic backup's attempt (`BackupDate`).
void recordAutoBackupDate(SettingsStore &settings, Moment today);
