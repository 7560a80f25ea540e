#pragma once

#include "shell/ui/printdialogs.h"

class AppContext;
class HelpService;
class TemplatePrintDialog;

// The print dialogs of the record pages: made for each print command, shown modally centred on
// the main window, released when they close.
class ReportPrintDialogs : public PrintDialogs
{
public:
    ReportPrintDialogs(AppContext *context, const HelpService *help) : m_context(context), m_help(help) {}

    void showPrintDialog(QWidget *owner, const PrintPreset &preset) override;
    // The dialog of a preset's page, not yet shown; null for a page without one yet.
    TemplatePrintDialog *makeDialog(QWidget *owner, const PrintPreset &preset) const;

private:
    AppContext *m_context;
    const HelpService *m_help;
};
