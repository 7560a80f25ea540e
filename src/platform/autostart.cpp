#include "platform/autostart.h"

#include "platform/atomicfile.h"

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
    configDirs.removeAll(user);
    QStringList systemDirs;
    for (const QString &dir : configDirs)
        systemDirs.append(dir + QStringLiteral("/autostart"));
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
    text += QStringLiteral("Exec=") + escapeValue(quoteExecArgument(programFile)) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + escapeValue(workingDir) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool AutostartEntry::install(const QString &programFile, const QString &workingDir) const
{
    if (m_userDir.isEmpty() || !QDir().mkpath(m_userDir))
        return false;
    AtomicFile file(userFile());
    return file.open() && file.write(desktopFileText(programFile, workingDir)) && file.commit();
}

bool AutostartEntry::removeForUser() const
{
    if (!isPresentForUser())
        return true;
    return QFile::remove(userFile());
}
