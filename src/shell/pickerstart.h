#pragma once

#include <QString>

class AppContext;

// Where a file picker opens: at `current` itself when that is an absolute path in an existing
// folder; otherwise in the backup folder the Backup window proposes when that folder exists, else
// in the home folder, preset to `name` there (the folder alone when `name` is empty). Never the
// process's working folder.
QString pickerStartPath(const QString &current, const QString &proposedBackupFolder, const QString &name = {});

// The folder a manual backup proposes for the run's settings (backupTargetFolder).
QString proposedBackupFolder(const AppContext &context);
