#pragma once

#include "reports/ui/reportpagehooks.h"

class HelpService;
class OptionsDialogs;

// The report window's print preview and page setup.
class ReportPageWindows : public ReportPageHooks
{
public:
    // Both outlive every report window; `dialogs` may be null (the Options window's dialogs).
    ReportPageWindows(const HelpService *help, OptionsDialogs *dialogs) : m_help(help), m_dialogs(dialogs) {}

    void showPreview(ReportWindow &window) override;
    void showPageSetup(ReportWindow &window) override;

private:
    const HelpService *m_help;
    OptionsDialogs *m_dialogs;
};
