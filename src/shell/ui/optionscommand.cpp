#include "shell/ui/optionscommand.h"

#include "shell/ui/customtitles.h"
#include "shell/ui/frameservices.h"
#include "shell/ui/mainwindow.h"

OptionsCommand::OptionsCommand(AppContext &context, const HelpService &help, SoundPlayer &sound,
                               MainWindow &mainWindow, FrameServices &services,
                               std::unique_ptr<CustomTitles> titles)
    : m_context(context),
      m_help(help),
      m_sound(sound),
      m_services(services),
      m_mainWindow(mainWindow),
      m_titles(titles ? std::move(titles) : std::make_unique<DatabaseCustomTitles>(context))
{
}

OptionsWindow *OptionsCommand::window()
{
    // Made on first use: a start that never opens Options does not pay for its pages.
    if (m_window || m_built)
        return m_window;
    m_built = true;
    m_window = new OptionsWindow(m_context, m_help, m_sound, &m_mainWindow);
    m_window->setHooks(this);
    m_window->setCustomTitles(m_titles.get());
    FrameServices &services = m_services;
    MainWindow &mainWindow = m_mainWindow;
    m_window->setHotKeyApplier([&services](const QString &text) { services.applyHotKey(text); });
    // Save and Cancel both leave the option as stored; the clock shows it without waiting a tick.
    QObject::connect(m_window, &QDialog::finished, &services, [&services, &mainWindow] {
        if (mainWindow.isVisible())
            services.updateClockLabel();
    });
    return m_window;
}

OptionsCommand::~OptionsCommand()
{
    // The window may outlive this object inside the main window: it must not call back here.
    if (m_window) {
        m_window->setHooks(nullptr);
        m_window->setCustomTitles(nullptr);
        m_window->setHotKeyApplier({});
    }
}

void OptionsCommand::open()
{
    OptionsWindow *shown = window();
    if (shown && !shown->isVisible())
        shown->exec();
}

void OptionsCommand::applyDayListColumns(const DayListColumnWidths &widths)
{
    m_mainWindow.applyDayListColumns(widths);
}

void OptionsCommand::refreshAddressList() { m_mainWindow.refreshAddressList(); }
