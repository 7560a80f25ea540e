#pragma once

#include "reminders/todayagenda.h"

// Where the report window plugs the Today printout in. The defaults do nothing: until there is a
// report window, no print preview is open and Print hands the agenda to no one.
class TodayPrintHooks
{
public:
    virtual ~TodayPrintHooks() = default;
    // The print preview window is open (every Print then refuses).
    virtual bool reportWindowOpen() const { return false; }
    // Shows the open print preview window in its normal state and brings it forward.
    virtual void restoreReportWindow() {}
    // Builds the printout of what the Today window shows and opens it in the preview.
    virtual void printAgenda(const TodayAgenda &agenda) { Q_UNUSED(agenda) }
};
