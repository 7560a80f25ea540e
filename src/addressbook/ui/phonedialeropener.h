#pragma once

#include "addressbook/ui/phonedialer.h"

#include <functional>
#include <memory>

class AppContext;
class HelpService;
class QWidget;
class TelephonyLine;

// Opens the phone dialer: a fresh window and line each time, centred on the main window and
// modal; it returns when the dialer has closed.
class PhoneDialerOpener
{
public:
    using LineFactory = std::function<std::unique_ptr<TelephonyLine>()>;
    // Without `lines` the dialer dials on AT modems, through the modem module loaded at the first open.
    PhoneDialerOpener(AppContext &context, const HelpService *help, LineFactory lines = {});

    void open(QWidget *over, const DialerContacts &contacts, int current);

private:
    AppContext &m_context;
    const HelpService *m_help;
    LineFactory m_lines;
    bool m_open = false;
};
