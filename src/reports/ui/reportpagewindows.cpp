/*
 * Opens the preview and the page setup.
 */
#include "reports/ui/reportpagewindows.h"

#include "reports/ui/pagesetupdialog.h"
#include "reports/ui/printpreviewwindow.h"
#include "reports/ui/reportwindow.h"

void ReportPageWindows::showPreview(ReportWindow &window)
{
    // The callback may hold `window` by reference: open() returns only after the modal preview has
    // closed.
    PrintPreviewWindow::open(window, m_help, [this, &window](PrintPreviewWindow &preview) {
        PageSetupDialog::open(window, m_help, m_dialogs, &preview);
    });
}

void ReportPageWindows::showPageSetup(ReportWindow &window)
{
    PageSetupDialog::open(window, m_help, m_dialogs, &window);
}
