#pragma once

#include <QString>

// The program's two roots: the read-only resource folder (language files, templates, help,
// sounds, dictionaries) and the writable user folder (default database, exports, reports,
// temporary files).
class AppPaths
{
public:
    AppPaths(QString resourceDir, QString userDir);

    // Resources in <prefix>/share/ambrell when installed, else beside the executable;
    // the user folder is the application data location (created when missing).
    static AppPaths standard();

    const QString &resourceDir() const { return m_resourceDir; }
    const QString &userDir() const { return m_userDir; }

    QString resource(const QString &relative) const;
    QString user(const QString &relative) const;

    // Creates a folder under the user folder, owner-only, and returns its path.
    QString ensureUserSubdir(const QString &relative) const;

private:
    QString m_resourceDir;
    QString m_userDir;
};

// Restricts a file holding the user's data to its owner (read and write).
bool makeOwnerOnly(const QString &path);
