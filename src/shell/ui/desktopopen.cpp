/*
 * Asks the shell to open a URL and, if that fails, shows the target in a warning before returning
 * false.
 */
#include "shell/ui/desktopopen.h"

#include "platform/shell.h"
#include "platform/weburls.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QDir>
#include <QUrl>

bool openOnDesktop(Shell &shell, const QUrl &url, QWidget *parent)
{
    if (shell.openUrl(url))
        return true;
    // A local file is shown as a native path, not as a file URL; for other addresses
    // toDisplayString leaves out any password.
    const QString target = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
    showMessage(parent, MessageKind::Warning,
                fillPlaceholders(uiText("Desktop Could Not Open", "This could not be opened:\n<%v1>\n\nNo program "
                                                                  "on this computer opens it, or it does not exist."),
                                 {{QStringLiteral("<%v1>"), linkTargetForMessage(target)}}));
    return false;
}
