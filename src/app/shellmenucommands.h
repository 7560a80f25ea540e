#pragma once

#include "shell/translatable.h"
#include "shell/ui/mainwindowhooks.h"

#include <functional>

class AppContext;
class HelpService;
class Language;
class MainWindow;
class OptionsCommand;
class ShellWindows;

// The shell's own menu commands: Options, the tip, About, the newsletter, help and the language
// switch. All parts must outlive this object.
class ShellMenuCommands final : public ShellCommands
{
public:
    // `trayAvailable` says whether the desktop shows a notification area now.
    ShellMenuCommands(AppContext &context, MainWindow &mainWindow, OptionsCommand &options, ShellWindows &windows,
                      HelpService &help, Language &language, std::function<bool()> trayAvailable);

    void openOptions() override;
    bool isOptionsVisible() const override;
    void openTipOfTheDay() override;
    void openAbout() override;
    void openNewsletter() override;
    bool showHelp(int context) override;
    bool showHelpContents() override;
    // Switches the language and translates the main window and every open window again.
    void chooseLanguage(const QString &name) override;
    bool hasSystemTray() const override;

    // Adds the open single windows (the reminder windows, Today...) to a language switch.
    void setSingleWindows(std::function<void(OpenTranslatableWindows &)> add) { m_addSingleWindows = std::move(add); }

private:
    AppContext &m_context;
    MainWindow &m_mainWindow;
    OptionsCommand &m_options;
    ShellWindows &m_windows;
    HelpService &m_help;
    Language &m_language;
    std::function<bool()> m_trayAvailable;
    std::function<void(OpenTranslatableWindows &)> m_addSingleWindows;
};
