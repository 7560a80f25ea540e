/*
 * Keeps the desktop entry that starts the program at login: finds it, writes it and removes it.
 * Only the user's own autostart folder is ever changed; the system folders are just looked into.
 * install() builds the entry's text and hands it to AtomicFile, so an earlier entry stays whole
 * until the new one is committed. Both changing calls report failure through failed(), which joins
 * a general sentence and the cause.
 */
#include "platform/autostart.h"

#include "platform/atomicfile.h"
#include "platform/filefaulttext.h"
#include "shell/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

AutostartEntry::AutostartEntry(QString userDir, QStringList systemDirs)
    : m_userDir(std::move(userDir))
    , m_systemDirs(std::move(systemDirs))
{
}

AutostartEntry AutostartEntry::standard()
{
    QStringList configDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The standard locations include the user's own folder; without this it would be searched as a
    // system folder too.
    configDirs.removeAll(user);
    QStringList systemDirs;
    for (const QString &dir : configDirs)
        systemDirs.append(dir + QStringLiteral("/autostart"));
    // An unknown user folder stays empty instead of becoming "/autostart" at the root; userFile(),
    // isPresentForUser() and install() test for that.
    return AutostartEntry(user.isEmpty() ? QString() : user + QStringLiteral("/autostart"), systemDirs);
}

QString AutostartEntry::userFile() const
{
    return m_userDir.isEmpty() ? QString() : m_userDir + QLatin1Char('/') + fileName();
}

bool AutostartEntry::isPresentForUser() const
{
    return !m_userDir.isEmpty() && QFileInfo::exists(userFile());
}

bool AutostartEntry::isPresent() const
{
    if (isPresentForUser())
        return true;
    for (const QString &dir : m_systemDirs) {
        if (QFileInfo::exists(dir + QLatin1Char('/') + fileName()))
            return true;
    }
    return false;
}

namespace {

// A string value of a desktop file: backslash and control characters escaped.
QString escapeValue(const QString &value)
{
    QString out;
    // Going through the input once keeps the backslashes added here from being escaped again.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// One argument of the Exec key: double-quoted, with the characters that keep a meaning inside
// the quotes escaped, and "%" doubled so that it is never a field code.
QString quoteExecArgument(const QString &argument)
{
    // For example, /opt/a$b 5% becomes "/opt/a\$b 5%%", quotes included.
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

QByteArray AutostartEntry::desktopFileText(const QString &programFile, const QString &workingDir)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Ambrell\nIcon=" AMBRELL_APP_ID "\n");
    // The order matters: a reader undoes the value's escapes first and the quoting second. A $ in
    // the path is thus \$ after quoting and \\$ in the file.
    text += QStringLiteral("Exec=") + escapeValue(quoteExecArgument(programFile)) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + escapeValue(workingDir) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

namespace {

// Returns false in every case, so that a caller can report and return in one statement; a null
// `error` drops the text.
bool failed(QString *error, const QString &text, const QString &file, const QString &cause)
{
    if (error)
        *error = fillPlaceholders(text, {{QStringLiteral("<%f>"), QDir::toNativeSeparators(file)}})
                 + QLatin1Char('\n') + cause;
    return false;
}

// The nearest entry of `folder` or above it that is there but is no folder, if any.
QString notAFolderOnTheWay(const QString &folder)
{
    // With ~/.config being a plain file, ~/.config/autostart does not exist, so the walk goes up
    // one step and returns ~/.config.
    for (QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));; info = QFileInfo(info.absolutePath())) {
        // exists() follows links and is false for a dangling one; isSymLink() catches it, and as
        // it is no folder it is returned as the obstacle.
        if (info.exists() || info.isSymLink())
            return info.isDir() ? QString() : info.absoluteFilePath();
        // The root is its own parent, so the walk must end here.
        if (info.isRoot() || info.absolutePath() == info.absoluteFilePath())
            return {};
    }
}

QString notWrittenText()
{
    return uiText("Autostart not written message", "The start-up entry <%f> could not be written.");
}

} // namespace

bool AutostartEntry::install(const QString &programFile, const QString &workingDir, QString *error) const
{
    if (m_userDir.isEmpty())
        return failed(error, notWrittenText(), fileName(),
                      uiText("Autostart no folder message", "No autostart folder is known for this user."));
    // True as well when the folder is already there, so a repeated install goes straight on to the
    // writing.
    if (!QDir().mkpath(m_userDir)) {
        // Something on the way that is no folder, or one the user may not write in.
        const QString inTheWay = notAFolderOnTheWay(m_userDir);
        if (!inTheWay.isEmpty())
            return failed(error, notWrittenText(), userFile(),
                          fillPlaceholders(uiText("Not a folder message", "<%f> is a file, not a folder."),
                                           {{QStringLiteral("<%f>"), QDir::toNativeSeparators(inTheWay)}}));
        return failed(error, notWrittenText(), userFile(), fileFaultText(AtomicFile::Fault::FolderNotWritable));
    }
    AtomicFile file(userFile());
    // The first step that fails ends the chain, and its fault and system text are what the message
    // below shows.
    if (file.open() && file.write(desktopFileText(programFile, workingDir)) && file.commit())
        return true;
    return failed(error, notWrittenText(), userFile(), fileFaultText(file.fault(), file.errorString()));
}

bool AutostartEntry::removeForUser(QString *error) const
{
    // Nothing to remove counts as success. An entry in a system folder is left alone, so
    // isPresent() can still be true afterwards.
    if (!isPresentForUser())
        return true;
    QFile file(userFile());
    if (file.remove())
        return true;
    return failed(error, uiText("Autostart not removed message", "The start-up entry <%f> could not be removed."),
                  userFile(), file.errorString());
}
