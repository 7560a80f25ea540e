#include "platform/shell.h"

#include <QRegularExpression>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

bool DesktopShell::openUrl(const QUrl &url)
{
    // The desktop's opener answers "opened" as soon as it starts, whatever it then finds: a file
    // that is not there is told here.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool DesktopShell::startProgram(const QString &program, const QStringList &arguments)
{
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}

QUrl urlOfLocation(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(text).hasMatch()) {
        const QUrl url(text, QUrl::TolerantMode);
        if (url.isValid())
            return url;
    }
    return QUrl::fromLocalFile(text);
}
