#pragma once

#include <QString>
#include <QStringList>

// The start-up entry that starts the program when the user logs in: an XDG autostart file
// "Ambrell Std.desktop" in the user's autostart folder. A copy in a system-wide autostart folder
// counts as present but is never written or deleted (it belongs to the administrator).
class AutostartEntry
{
public:
    // `userDir`: the user's autostart folder; `systemDirs`: the system-wide ones.
    AutostartEntry(QString userDir, QStringList systemDirs);
    // $XDG_CONFIG_HOME/autostart and $XDG_CONFIG_DIRS/autostart.
    static AutostartEntry standard();

    static QString fileName() { return QStringLiteral("Ambrell Std.desktop"); }
    QString userFile() const;

    // The user's file or a system-wide copy exists.
    bool isPresent() const;
    bool isPresentForUser() const;
    // Writes the user's file (replacing it) that starts `programFile` in `workingDir`. False when
    // it could not: `error` (when given) names the file and says why ("The disk is full.").
    bool install(const QString &programFile, const QString &workingDir, QString *error = nullptr) const;
    // Deletes the user's file when it exists; true when none is left, else `error` as above.
    bool removeForUser(QString *error = nullptr) const;

    // The file's text. The program path is quoted for the Exec key, so that no character of it
    // can split it into further arguments or field codes.
    static QByteArray desktopFileText(const QString &programFile, const QString &workingDir);

private:
    QString m_userDir;
    QStringList m_systemDirs;
};
