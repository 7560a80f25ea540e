/*
 * Settles where the program reads its resources and where it keeps the user's files, and builds
 * paths under both roots. standard() takes the first candidate folder that holds LN_Files and
 * prepares the user folder; the path builders then join strings without checking that a file is
 * there.
 */
#include "platform/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

AppPaths::AppPaths(QString resourceDir, QString userDir)
    : m_resourceDir(QDir::cleanPath(resourceDir))
    , m_userDir(QDir::cleanPath(userDir))
{
}

QStringList AppPaths::resourceCandidates(const QString &exeDir)
{
    // AMBRELL_RESOURCE_RELATIVE is the install tree's data folder relative to its program folder.
    return {QDir::cleanPath(exeDir + QLatin1Char('/') + QStringLiteral(AMBRELL_RESOURCE_RELATIVE)),
            QDir::cleanPath(exeDir)};
}

QString AppPaths::findResourceDir(const QStringList &candidates)
{
    for (const QString &dir : candidates) {
        if (QFileInfo(dir + QStringLiteral("/LN_Files")).isDir())
            return dir;
    }
    return {};
}

AppPaths AppPaths::standard()
{
    // Needs the QCoreApplication object to exist already.
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = resourceCandidates(exeDir);
    const QString found = findResourceDir(candidates);

    QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(user);
    // Set at each call, so a folder that was there before with wider permissions is narrowed too.
    QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    AppPaths paths(found.isEmpty() ? exeDir : found, user);
    // Filled only on failure, because resourcesFound() takes an empty list as success.
    if (found.isEmpty())
        paths.m_searched = candidates;
    return paths;
}

QString AppPaths::resource(const QString &relative) const { return m_resourceDir + QLatin1Char('/') + relative; }
QString AppPaths::user(const QString &relative) const { return m_userDir + QLatin1Char('/') + relative; }

QString AppPaths::ensureUserSubdir(const QString &relative) const
{
    const QString path = user(relative);
    // mkpath() also succeeds for a folder already there, so its mode is set again; the path is
    // returned either way.
    if (QDir().mkpath(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

bool makeOwnerOnly(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
