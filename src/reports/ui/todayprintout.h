#pragma once

#include "reminders/todayprinthooks.h"

#include <functional>

class AppContext;
class QWidget;

// Today's Print: lays the agenda the Today window hands over out in the report window (see
// TodayLayout) and shows it read-only. Refused by the Today window while a report window is open.
class TodayPrintout : public TodayPrintHooks
{
public:
    // `context` outlives this; `over` gives the window a new report window centres on (the Today
    // window; null centres it on the screen).
    TodayPrintout(AppContext *context, std::function<QWidget *()> over);

    bool reportWindowOpen() const override;
    void restoreReportWindow() override;
    void printAgenda(const TodayAgenda &agenda) override;

private:
    AppContext *m_context;
    std::function<QWidget *()> m_over;
};
