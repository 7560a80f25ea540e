#include "shell/journex.h"

#include <QFileInfo>
#include <QSettings>

QString journexSettingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvex"), QStringLiteral("Journex"))
        .fileName();
}

QString journexProgramPath(const QString &settingsFile)
{
    // Opening a QSettings that does not exist creates nothing as long as nothing is written.
    if (settingsFile.isEmpty() || !QFileInfo::exists(settingsFile))
        return {};
    const QSettings settings(settingsFile, QSettings::IniFormat);
    return settings.value(QStringLiteral("File")).toString();
}

bool journexInstalled(const QString &programPath)
{
    if (programPath.isEmpty())
        return false;
    const QFileInfo info(programPath);
    return info.exists() && info.isFile();
}
