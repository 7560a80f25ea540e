/*
 * Keeps one Today window at a time and brings it forward for a given day. Both ways of opening
 * pass through `prepared`, which makes the window if there is none and sets its date before it is
 * shown, so a new window runs its first view from that date.
 */
#include "reminders/ui/todaycommand.h"

#include "reminders/todayprinthooks.h"
#include "reminders/ui/todaywindow.h"
#include "shell/ui/latewindows.h"
#include "shell/ui/windowplacement.h"

namespace {
TodayPrintHooks noPrint;
} // namespace

TodayCommand::TodayCommand(AppContext &context, const HelpService *help, const QWidget *mainWindow)
    : m_context(context), m_help(help), m_mainWindow(mainWindow), m_print(&noPrint)
{
}

TodayCommand::~TodayCommand()
{
    if (m_window)
        delete m_window.data();
}

void TodayCommand::setPrintHooks(TodayPrintHooks *hooks) { m_print = hooks ? hooks : &noPrint; }

TodayWindow *TodayCommand::prepared(QDate day)
{
    // The window deletes itself on closing, which empties the QPointer, so the next request makes
    // a new one.
    if (!m_window)
        m_window = new TodayWindow(m_context, *m_print, m_help, m_mainWindow);
    m_window->setDate(day);
    return m_window;
}

void TodayCommand::openAtStart(QDate day) { LateWindows::show(prepared(day)); }

void TodayCommand::open(QDate day)
{
    LateWindows::userOpened(prepared(day));
    if (m_window->isVisible()) {
        restoreAndRaiseWindow(m_window);
        m_window->activateWindow();
        return;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
