#pragma once

#include "shell/ui/customtitles.h"

class HelpService;

// The Options window's custom titles with the address book's "Build custom titles" window.
class AddressBookCustomTitles final : public DatabaseCustomTitles
{
public:
    // Both outlive this object; `help` may be null.
    AddressBookCustomTitles(AppContext &context, const HelpService *help)
        : DatabaseCustomTitles(context), m_context(context), m_help(help) {}

    bool runBuildWindow(QWidget *over) override;

private:
    AppContext &m_context;
    const HelpService *m_help;
};
