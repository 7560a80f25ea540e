/*
 * Decides whether to offer the import: the setting must allow it and each required file must lie
 * in the folder, which folder() derives from the program's path.
 */
#include "shell/version2offer.h"

#include "shell/settingsstore.h"

#include <QDir>
#include <QFileInfo>

namespace Version2Offer {

QStringList requiredFiles()
{
    return {QStringLiteral("tasks.cds"), QStringLiteral("todo.cds"),  QStringLiteral("group.cds"),
            QStringLiteral("addr1.cds"), QStringLiteral("addr2.cds"), QStringLiteral("alarm.cds"),
            QStringLiteral("notes.cds")};
}

QString folder(const SettingsStore &settings, const QString &programFile)
{
    QString file = settings.readString(QStringLiteral("File"));
    if (file.isEmpty())
        file = programFile;
    QString dir = QFileInfo(file).absolutePath();
    // absolutePath() drops the file name and ends with a slash only for a root: "C:/App/app.exe"
    // gives "C:/App", "C:/app.exe" gives "C:/".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

bool filesPresent(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : requiredFiles())
        if (!QFileInfo(dir.filePath(name)).isFile())
            return false;
    return true;
}

bool showImport(const SettingsStore &settings) { return settings.readBool(QStringLiteral("Main/ShowImport"), true); }

bool setShowImport(SettingsStore &settings, bool show)
{
    settings.writeBool(QStringLiteral("Main/ShowImport"), show);
    return settings.commit();
}

bool shouldOffer(const SettingsStore &settings, const QString &folder)
{
    // The setting is tested first, so the disk is not touched once the offer is turned off.
    return showImport(settings) && filesPresent(folder);
}

} // namespace Version2Offer
