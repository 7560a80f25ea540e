#pragma once

#include "reminders/ui/todaywindow.h"

#include <QDate>
#include <QPointer>

class AppContext;
class HelpService;
class QWidget;
class TodayPrintHooks;

// Opens the one Today window: made when none is open, else brought forward as it is.
class TodayCommand
{
public:
    // `help` may be null; `mainWindow` is what a new window centres on. Both outlive this.
    TodayCommand(AppContext &context, const HelpService *help, const QWidget *mainWindow);
    ~TodayCommand();

    // The printout plugs in here; null restores the do-nothing hooks. Not owned.
    void setPrintHooks(TodayPrintHooks *hooks);

    // Sets the date field to `day` without rerunning the view (an open window keeps its range)
    // and shows the window.
    void open(QDate day);
    // The same at start, where a new window is one the program opens on its own (LateWindows).
    void openAtStart(QDate day);
    TodayWindow *window() const { return m_window; }

private:
    TodayWindow *prepared(QDate day);

    AppContext &m_context;
    const HelpService *m_help;
    const QWidget *m_mainWindow;
    TodayPrintHooks *m_print;
    QPointer<TodayWindow> m_window;
};
