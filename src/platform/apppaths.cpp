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

AppPaths AppPaths::standard()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    QString resources = exeDir;
    // An installed program lives in <prefix>/bin with its resources in <prefix>/share/ambrell.
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../share/ambrell"));
    if (QFileInfo(exeDir).fileName() == QLatin1String("bin") && QFileInfo::exists(installed + QStringLiteral("/LN_Files")))
        resources = installed;

    QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(user);
    QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return AppPaths(resources, user);
}

QString AppPaths::resource(const QString &relative) const { return m_resourceDir + QLatin1Char('/') + relative; }
QString AppPaths::user(const QString &relative) const { return m_userDir + QLatin1Char('/') + relative; }

QString AppPaths::ensureUserSubdir(const QString &relative) const
{
    const QString path = user(relative);
    if (QDir().mkpath(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

bool makeOwnerOnly(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
