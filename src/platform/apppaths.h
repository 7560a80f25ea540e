#pragma once

#include <QString>
#include <QStringList>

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

    // The folders that may hold the resources of a program in exeDir, in the order they are
    // tried: the install tree relative to the program (so a DESTDIR or a moved prefix works),
    // then the program's own folder (a build). The first holding "LN_Files" is taken.
    static QStringList resourceCandidates(const QString &exeDir);
    // The first candidate holding "LN_Files", else an empty string.
    static QString findResourceDir(const QStringList &candidates);

    const QString &resourceDir() const { return m_resourceDir; }
    // False when no candidate folder held the resources; resourceDir() is then the program's
    // folder and the searched folders say where they were looked for.
    bool resourcesFound() const { return m_searched.isEmpty(); }
    const QStringList &searchedResourceDirs() const { return m_searched; }
    const QString &userDir() const { return m_userDir; }

    QString resource(const QString &relative) const;
    QString user(const QString &relative) const;

    // Creates a folder under the user folder, owner-only, and returns its path.
    QString ensureUserSubdir(const QString &relative) const;

private:
    QString m_resourceDir;
    QString m_userDir;
    QStringList m_searched;
};

// Restricts a file holding the user's data to its owner (read and write).
bool makeOwnerOnly(const QString &path);
