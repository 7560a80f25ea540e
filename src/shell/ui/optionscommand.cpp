#include "shell/ui/optionscommand.h"

#include "shell/ui/customtitles.h"
#include "shell/ui/frameservices.h"
#include "shell/ui/mainwindow.h"

OptionsCommand::OptionsCommand(AppContext &context, const HelpService &help, SoundPlayer &sound,
                               MainWindow &mainWindow, FrameServices &services,
                               std::unique_ptr<CustomTitles> titles)
    : m_mainWindow(mainWindow),
      m_titles(titles ? std::move(titles) : std::make_unique<DatabaseCustomTitles>(context)),
      m_window(new OptionsWindow(context, help, sound, &mainWindow))
{
    m_window->setHooks(this);
    m_window->setCustomTitles(m_titles.get());
    m_window->setHotKeyApplier([&services](const QString &text) { services.applyHotKey(text); });
    // Save and Cancel both leave the option as stored; the clock shows it without waiting a tick.
    QObject::connect(m_window, &QDialog::finished, &services, [&services, &mainWindow] {
        if (mainWindow.isVisible())
            services.updateClockLabel();
    });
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
    if (m_window && !m_window->isVisible())
        m_window->exec();
}

void OptionsCommand::applyDayListColumns(const DayListColumnWidths &widths)
{
    m_mainWindow.applyDayListColumns(widths);
}

void OptionsCommand::refreshAddressList() { m_mainWindow.refreshAddressList(); }
