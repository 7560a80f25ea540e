/*
 * Builds an agenda into the shared report window, and finds or raises that window through the
 * registry when one is open.
 */
#include "reports/ui/todayprintout.h"

#include "reports/todaylayout.h"
#include "reports/ui/reportwindow.h"
#include "shell/ui/printdialogs.h"
#include "shell/ui/windowplacement.h"

TodayPrintout::TodayPrintout(AppContext *context, std::function<QWidget *()> over)
    : m_context(context), m_over(std::move(over))
{
}

bool TodayPrintout::reportWindowOpen() const
{
    return ReportWindowRegistry::current() != nullptr;
}

void TodayPrintout::restoreReportWindow()
{
    if (QWidget *window = ReportWindowRegistry::current())
        restoreAndRaiseWindow(window);
}

void TodayPrintout::printAgenda(const TodayAgenda &agenda)
{
    ReportWindow *window = ReportWindow::create(m_context, m_over ? m_over() : nullptr);
    // A report window that is already open is used again and emptied here, so a second print
    // replaces the first report.
    QTextCursor cursor = window->beginReport();
    TodayLayout::build(agenda, cursor, window->boldOnlyHeadings());
    window->finishReport();
}
