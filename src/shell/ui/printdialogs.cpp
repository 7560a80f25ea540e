/*
 * Remembers the one open report window in a function-local weak pointer and lets print commands
 * refuse to start while it exists, bringing that window to the front.
 */
#include "shell/ui/printdialogs.h"

#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> &reportWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget *ReportWindowRegistry::current() { return reportWindow().data(); }

void ReportWindowRegistry::setCurrent(QWidget *window) { reportWindow() = window; }

bool refuseWhileReportOpen(QWidget *parent)
{
    if (!ReportWindowRegistry::current())
        return false;
    showMessage(parent, MessageKind::Warning,
                uiText("Print error message #1", "Please close the print preview window."));
    // The message box may have outlived the window.
    if (QWidget *report = ReportWindowRegistry::current()) {
        // Only the minimized bit is cleared, so a maximized preview comes back maximized.
        report->setWindowState((report->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        report->show();
        report->raise();
        report->activateWindow();
    }
    // Still a refusal if the window vanished during the message: the command has to be given
    // again.
    return true;
}
