/*
 * Passes the shell's menu commands on to the options, the windows and the help service, and runs
 * the language switch itself. The switch gathers the open windows first, then hands them over
 * together with a callback that records the result.
 */
#include "app/shellmenucommands.h"

#include "shell/appcontext.h"
#include "shell/helpservice.h"
#include "shell/ui/languageswitch.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/optionscommand.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/tipwindow.h"

ShellMenuCommands::ShellMenuCommands(AppContext &context, MainWindow &mainWindow, OptionsCommand &options,
                                     ShellWindows &windows, HelpService &help, Language &language,
                                     std::function<bool()> trayAvailable)
    : m_context(context), m_mainWindow(mainWindow), m_options(options), m_windows(windows), m_help(help),
      m_language(language), m_trayAvailable(std::move(trayAvailable))
{
}

void ShellMenuCommands::openOptions() { m_options.open(); }
bool ShellMenuCommands::isOptionsVisible() const { return m_options.isVisible(); }
void ShellMenuCommands::openTipOfTheDay() { m_windows.openTipOfTheDay(); }
void ShellMenuCommands::openAbout() { m_windows.openAbout(); }
void ShellMenuCommands::openNewsletter() { m_windows.openNewsletter(); }
bool ShellMenuCommands::showHelp(int context) { return m_help.showContext(context); }
bool ShellMenuCommands::showHelpContents() { return m_help.showContents(); }
// With no function given, a tray is taken to be there.
bool ShellMenuCommands::hasSystemTray() const { return !m_trayAvailable || m_trayAvailable(); }

void ShellMenuCommands::chooseLanguage(const QString &name)
{
    // The list starts from the context's windows; the tip window and the single windows are added
    // before the switch, since it works on this list.
    OpenTranslatableWindows open = m_context.windows().translatableWindows();
    open.tipWindow = m_windows.tipWindow();
    if (m_addSingleWindows)
        m_addSingleWindows(open);
    // The callback uses the name it is handed, not the one asked for, so the main window's current
    // language and the stored choice agree.
    switchLanguage(&m_mainWindow, m_language, name, &m_mainWindow, open, [this](const QString &loaded) {
        m_mainWindow.setCurrentLanguage(loaded);
        storeLanguageChoice(&m_mainWindow, m_context.settings(), loaded);
    });
}
