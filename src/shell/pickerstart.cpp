/*
 * Chooses a file picker's starting path by falling from the current path to a proposed folder to
 * the home folder, testing the first two against the disk.
 */
#include "shell/pickerstart.h"

#include "shell/appcontext.h"
#include "shell/databasebackup.h"
#include "shell/settingsstore.h"

#include <QDir>
#include <QFileInfo>

QString pickerStartPath(const QString &current, const QString &proposedBackupFolder, const QString &name)
{
    const QFileInfo info(current);
    // Only the parent folder must exist; the file itself may be missing, as with a save target not
    // yet written.
    if (!current.isEmpty() && info.isAbsolute() && QFileInfo(info.absolutePath()).isDir())
        return info.absoluteFilePath();
    const QString folder = !proposedBackupFolder.isEmpty() && QFileInfo(proposedBackupFolder).isAbsolute()
                                   && QFileInfo(proposedBackupFolder).isDir()
                               ? QDir(proposedBackupFolder).absolutePath()
                               : QDir::homePath();
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

QString proposedBackupFolder(const AppContext &context)
{
    // options() may be null; the backup file then comes straight from the stored settings.
    const QString autoBackupFile = context.options() ? context.options()->general.autoBackupFile
                                                     : context.settings().readString(QStringLiteral("Main/BackupFile"));
    return backupTargetFolder(context.settings().readString(QStringLiteral("Main/BackupPath")), autoBackupFile,
                              context.paths());
}
