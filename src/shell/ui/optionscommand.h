#pragma once

#include "shell/ui/customtitles.h"
#include "shell/ui/optionswindow.h"

#include <QPointer>

#include <memory>

class AppContext;
class FrameServices;
class HelpService;
class MainWindow;
class SoundPlayer;

// Tools > Options and the tray's Options: the one Options window of the run, made on first use and
// shown modally as often as the user asks. Its Save reaches the main window's
// lists, the frame's hot key and the address book's custom titles; when it closes the clock
// label follows the option at once.
class OptionsCommand final : private OptionsWindowHooks
{
public:
    // All must outlive this object; the window belongs to `mainWindow`. `titles` brings the
    // address book's "Build custom titles" window; none: the stored choice without that window.
    OptionsCommand(AppContext &context, const HelpService &help, SoundPlayer &sound, MainWindow &mainWindow,
                   FrameServices &services, std::unique_ptr<CustomTitles> titles = {});
    ~OptionsCommand() override;

    // Builds the window on the first call; none once the main window has deleted it.
    OptionsWindow *window();
    // Shows the window modally and returns when it has closed.
    void open();
    bool isVisible() const { return m_window && m_window->isVisible(); }

private:
    void applyDayListColumns(const DayListColumnWidths &widths) override;
    void refreshAddressList() override;

    AppContext &m_context;
    const HelpService &m_help;
    SoundPlayer &m_sound;
    FrameServices &m_services;
    MainWindow &m_mainWindow;
    std::unique_ptr<CustomTitles> m_titles;
    QPointer<OptionsWindow> m_window;
    bool m_built = false;
};
