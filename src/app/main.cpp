#include "data/appointmentqueries.h"
#include "data/database.h"
#include "data/schema.h"
#include "platform/apppaths.h"
#include "platform/clock.h"
#include "platform/memorytrim.h"
#include "platform/shell.h"
#include "platform/soundplayer.h"
#include "shell/appcontext.h"
#include "shell/databasebackup.h"
#include "shell/databasemessages.h"
#include "shell/helpservice.h"
#include "shell/language.h"
#include "shell/version2offer.h"
#include "shell/options.h"
#include "shell/settingsstore.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "shell/ui/databasecommands.h"
#include "shell/ui/languageswitch.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/frameservices.h"
#include "shell/ui/optionscommand.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/tipwindow.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <memory>

namespace {

// The main window's start-up steps and menu commands that the subsystems built so far carry out.
class MainWindowWiring final : public StartupSteps, public FrameCommands
{
public:
    MainWindowWiring(AppContext &context, Options &options, Language &language, HelpService &help,
                     Database &database, FrameServices &services, ShellWindows &windows)
        : m_context(context), m_options(options), m_language(language), m_help(help), m_database(database),
          m_services(services), m_windows(windows)
    {
    }
    void setWindow(MainWindow *window)
    {
        m_window = window;
        m_databaseCommands = new DatabaseCommands(m_context, window, &m_help);
    }
    void setOptionsCommand(OptionsCommand *options) { m_optionsCommand = options; }

    void loadLanguage() override
    {
        const QString stored = m_context.settings().readString(QStringLiteral("Main/Language"));
        const QString loaded = m_language.chooseAtStartup(stored, m_window);
        m_window->setLanguageItems(m_language.names(), loaded);
    }
    QString locateDatabase() override
    {
        SettingsStore &settings = m_context.settings();
        const QString key = QStringLiteral("Databases/DefaultDatabase");
        const std::optional<QString> value =
            settings.contains(key) ? std::optional<QString>(settings.readString(key)) : std::nullopt;
        const LocatedDatabase located = ::locateDatabase(
            value, [&settings](const QString &name) { return settings.readString(QStringLiteral("Databases/") + name); },
            m_context.paths().user(QLatin1String(DefaultDatabaseFileName)));
        if (located.isDefault)
            prepareDefaultDatabase(located.path);
        return located.path;
    }
    void runAutoBackupIfDue(const QString &path) override { m_databaseCommands->runAutoBackupIfDue(path); }
    bool openDatabase(const QString &path) override
    {
        const OpenResult result = m_database.open(path, true);
        if (!result.ok()) {
            showMessage(nullptr, MessageKind::Error, databaseOpenMessage(result),
                        databaseOpenMessageRaisesFlag(result.status));
            return false;
        }
        m_context.setDatabase(&m_database);
        return true;
    }
    void deleteOldAppointments() override
    {
        const AppointmentOptions &o = m_options.appointments;
        if (!o.deleteOld)
            return;
        const auto unit = o.deleteAgeUnit >= 0 && o.deleteAgeUnit <= 2 ? std::optional<AgeUnit>(AgeUnit(o.deleteAgeUnit))
                                                                       : std::nullopt;
        ::deleteOldAppointments(m_database, oldAppointmentsCutoff(m_context.clock().now(), o.deleteAge, unit));
    }
    // The tray icon, the main timer, the key hooks and the hot key start with the tray icon.
    void addTrayIcon() override { m_services.start(); }

    void offerOldVersionImport() override
    {
        m_windows.offerOldVersionImport(QCoreApplication::applicationFilePath(), m_importWizard);
    }

    void packDatabase() override { m_databaseCommands->pack(); }
    void backupDatabase() override { m_databaseCommands->backup(); }
    void restoreDatabase() override { m_databaseCommands->restore(); }
    void openOptions() override
    {
        if (m_optionsCommand)
            m_optionsCommand->open();
    }
    bool isOptionsVisible() const override { return m_optionsCommand && m_optionsCommand->isVisible(); }
    void openAbout() override { m_windows.openAbout(); }
    void openNewsletter() override { m_windows.openNewsletter(); }
    void openTipOfTheDay() override { m_windows.openTipOfTheDay(); }
    bool showHelp(int context) override { return m_help.showContext(context); }
    bool showHelpContents() override { return m_help.showContents(); }
    bool hasSystemTray() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void chooseLanguage(const QString &name) override
    {
        OpenTranslatableWindows open;
        WindowRegistry &windows = m_context.windows();
        open.appointmentEditors = translatableWindows(windows.openAppointmentEditors());
        open.noteEditors = translatableWindows(windows.openNoteEditors());
        open.addressEditors = translatableWindows(windows.openAddressEditors());
        open.passwordEditors = translatableWindows(windows.openPasswordEditors());
        open.stickers = translatableWindows(windows.openStickers());
        open.tipWindow = m_windows.tipWindow();
        switchLanguage(m_window, m_language, name, m_window, open, [this](const QString &loaded) {
            m_window->setCurrentLanguage(loaded);
            storeLanguageChoice(m_window, m_context.settings(), loaded);
        });
    }

private:
    AppContext &m_context;
    Options &m_options;
    Language &m_language;
    HelpService &m_help;
    Database &m_database;
    FrameServices &m_services;
    ShellWindows &m_windows;
    ImportWizardLauncher m_importWizard;
    MainWindow *m_window = nullptr;
    DatabaseCommands *m_databaseCommands = nullptr; // owned by the main window
    OptionsCommand *m_optionsCommand = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installMenuStyle();
    QCoreApplication::setOrganizationName(QStringLiteral("Halvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Ambrell"));

    // A second start only wakes the running instance, before it creates anything.
    // Wakes are accepted from the moment the lock is held; those arriving while start-up runs
    // (a message box has its own event loop) are kept until the main window is ready.
    SingleInstance instance;
    instance.holdWakes();
    if (instance.start() == SingleInstance::Role::AlreadyRunning)
        return 0;

    // Closing the main window hides it; the program lives on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const AppPaths paths = AppPaths::standard();
    IniSettingsBackend settingsFile;
    SettingsStore settings(settingsFile);
    DesktopShell shell;
    HelpService help(paths.resource(QStringLiteral("help")), shell);
    ShellWindows hooks(settings, shell, help);

    const StartupPlan plan = planStartup(arguments, settings);
    if (plan.showSplash)
        hooks.showSplash();

    // In this order: settings, session state, main window.
    Options options;
    const StartupValues startup =
        settings.startUp(options, arguments, QCoreApplication::applicationFilePath(), paths.resourceDir());
    // The session state (record clipboard, search and dial histories) belongs here, before the
    // main window that reads it.
    SystemClock clock;
    AppContext context(paths, clock, shell, settings);
    context.setOptions(&options);
    context.setStartupValues(startup);
    Language language(paths.resource(QStringLiteral("LN_Files")));
    Database database;
    const std::unique_ptr<SoundPlayer> soundPlayer = createSoundPlayer();

    const auto mainWindow = std::make_unique<MainWindow>(context);
    FrameParts parts;
    parts.mainWindow = mainWindow.get();
    parts.clockLabel = mainWindow->clockLabel();
    parts.trayMenu = mainWindow->trayMenu();
    parts.showMainWindow = [window = mainWindow.get()] { window->showMainWindow(); };
    parts.refreshTodayLabel = [window = mainWindow.get()] { window->refreshTodayLabel(); };
    FrameServices services(context, parts);
    QObject::connect(mainWindow.get(), &MainWindow::exiting, &services, &FrameServices::stop);
    MainWindowWiring wiring(context, options, language, help, database, services, hooks);
    wiring.setWindow(mainWindow.get());
    mainWindow->setFrameCommands(&wiring);
    // The settings window of the whole run, made once.
    OptionsCommand optionsCommand(context, help, *soundPlayer, *mainWindow, services);
    wiring.setOptionsCommand(&optionsCommand);

    hooks.setMainWindow(mainWindow.get());
    hooks.closeSplash();
    if (!settings.damagedMessage().isEmpty())
        showMessage(nullptr, MessageKind::Warning, settings.damagedMessage());
    if (!startup.settingsWritten)
        showMessage(nullptr, MessageKind::Error, settings.errorText());
    if (!mainWindow->startUp(wiring))
        return 1;
    if (instance.holdsLock())
        removeStaleScratchFolders(database.path());

    if (shouldShowMainWindow(startup.firstRun, options.general.openAtStart, QSystemTrayIcon::isSystemTrayAvailable()))
        mainWindow->showMainWindow();

    QObject::connect(&instance, &SingleInstance::wakeRequested, mainWindow.get(),
                     [window = mainWindow.get()] { window->showMainWindow(); });
    instance.releaseWakes();
    if (options.general.openToday)
        hooks.openToday();
    if (plan.showTips)
        hooks.showTipOfTheDay();

    trimWorkingSet();
    return app.exec();
}
