#pragma once

class ReportWindow;

// The print preview and the page setup of the report window. They are filled in later; the
// default does nothing. Each is shown modally over the window and may change its page settings
// (ReportWindow::printSettings()) and use its printer (ReportWindow::printing()).
class ReportPageHooks
{
public:
    virtual ~ReportPageHooks() = default;
    virtual void showPreview(ReportWindow &window) { static_cast<void>(window); }
    virtual void showPageSetup(ReportWindow &window) { static_cast<void>(window); }
};
