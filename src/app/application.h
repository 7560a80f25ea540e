#pragma once

#include "data/database.h"
#include "platform/apppaths.h"
#include "platform/clock.h"
#include "platform/globalhotkey.h"
#include "platform/shell.h"
#include "platform/soundplayer.h"
#include "platform/systemactions.h"
#include "shell/settingsbackend.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/version2offer.h"
#include "app/findtodayrouter.h"
#include "shell/ui/mainwindowhooks.h"

#include <QStringList>

class ReminderServices;

#include <functional>
#include <memory>

class AddressEditorOpener;
class AppContext;
class AppointmentDialogs;
class AppointmentEditorManager;
class AppointmentOpener;
class ClipboardCommands;
class FindWindows;
class RecordDeleter;
class RecordLinkFollower;
class DatabaseLinkPicker;
class RecordNavigator;
class DatabaseCommands;
class ExchangeMenu;
class ImportWizardOpener;
class DelimitedImporter;
class DatabaseFileExportWriter;
class DatabaseFileImport;
class Version2FileImporter;
class FrameServices;
class HelpService;
class ReportPageHooks;
class PasswordNoteOpener;
class PhoneDialerOpener;
class Language;
class MainWindow;
class OptionsCommand;
class PasswordKeyCommands;
class RecordCommands;
class SettingsStore;
class ShellMenuCommands;
class ShellWindows;
class TodayCommand;
class TodayPrintout;
class SingleInstance;
class SpellingService;
class StickerManager;
class Workspace;
class EditRecovery;
class ReportPrintDialogs;

// What the run takes from the desktop; tests give their own.
struct Platform
{
    explicit Platform(AppPaths appPaths) : paths(std::move(appPaths)) {}
    // The desktop's parts for the running program.
    static Platform desktop(const QStringList &arguments);

    QStringList arguments; // without the program name
    QString programFile;
    AppPaths paths;
    std::unique_ptr<SettingsBackend> settingsFile;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<SystemActions> systemActions; // null: alarm actions are dropped
    std::unique_ptr<GlobalHotKey> hotKey; // null: the desktop's
    std::function<bool()> trayAvailable;
    // Wakes from later starts reach the main window once it is ready (null: none).
    SingleInstance *instance = nullptr;
    // The user's cache folder: what the start keeps to skip work the next time (empty: none).
    QString cacheDir;
};

// The composition root: creates the services and windows of the run in their order, settles
// what the windows share before any of them exists, and registers each subsystem's commands
// with the main window. The steps are virtual so that a test can watch their order.
class Application : public StartupSteps, public StartupHooks
{
public:
    explicit Application(Platform platform);
    ~Application() override;
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // The start-up up to the event loop: splash, settings, the main window's creation (language,
    // database, views, tray, stickers, version-2 offer), showing it, Today and the tip. False
    // when the program must end (no database).
    bool start();

    AppContext &context() const { return *m_context; }
    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    ShellWindows &shellWindows() const { return *m_shellWindows; }
    DatabaseCommands *databaseCommands() const { return m_databaseCommands; }
    EditRecovery *editRecovery() const { return m_recovery.get(); }

    // At a quit signal, before the event loop ends: writes the open editors' unsaved changes for
    // the next start. True when some were kept.
    bool keepUnsavedEdits();
    // Offers the changes an earlier run kept for the open database, in their editors again.
    void offerKeptEdits();

    // StartupSteps: the main window's creation.
    void loadLanguage() override;
    QString locateDatabase() override;
    void runAutoBackupIfDue(const QString &path) override;
    bool openDatabase(const QString &path) override;
    void deleteOldAppointments() override;
    void refreshAllViews() override;
    // The tray icon, the main timer, the key hooks and the hot key start with the tray icon.
    void addTrayIcon() override;
    void reopenStickers() override;
    void offerOldVersionImport() override;

    // StartupHooks: the windows around the main window's creation.
    void showSplash() override;
    void closeSplash() override;
    void openToday() override;
    void showTipOfTheDay() override;
    // Shows the main window when the run asks for it (first run, the option, no tray).
    virtual void showMainWindowAtStart();

private:
    void createMainWindow();

    Platform m_platform;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<HelpService> m_help;
    std::unique_ptr<ReportPageHooks> m_reportPages;
    std::unique_ptr<ShellWindows> m_shellWindows;
    Options m_options;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<Language> m_language;
    std::unique_ptr<SpellingService> m_spelling;
    Database m_database;
    // The start-up offer's way into the import wizard.
    // The importers File > Import and the start-up offer run; they outlive both openers.
    std::unique_ptr<DelimitedImporter> m_delimitedImporter;
    std::unique_ptr<DatabaseFileExportWriter> m_databaseExport;
    std::unique_ptr<DatabaseFileImport> m_databaseImport;
    std::unique_ptr<Version2FileImporter> m_version2Importer;
    std::unique_ptr<ImportWizardOpener> m_importWizard;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<FrameServices> m_services;
    // Find and Today plug in here once their windows exist; until then they do nothing.
    FindTodayRouter m_findToday;
    // Outlives the Today window, which holds on to it.
    std::unique_ptr<TodayPrintout> m_todayPrintout;
    std::unique_ptr<TodayCommand> m_today;
    // Before the workspace, which points at it.
    std::unique_ptr<ReportPrintDialogs> m_printDialogs;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<AppointmentDialogs> m_appointmentDialogs;
    std::unique_ptr<AppointmentEditorManager> m_appointmentEditors;
    std::unique_ptr<AppointmentOpener> m_appointmentOpener;
    std::unique_ptr<RecordDeleter> m_deleter;
    std::unique_ptr<RecordCommands> m_recordCommands;
    std::unique_ptr<ClipboardCommands> m_clipboard;
    std::unique_ptr<FindWindows> m_findWindows;
    std::unique_ptr<ExchangeMenu> m_exchange;
    std::unique_ptr<AddressEditorOpener> m_addressEditors;
    std::unique_ptr<PhoneDialerOpener> m_phoneDialer;
    // The openers of password and note editors, plugged into the record hooks.
    std::unique_ptr<PasswordNoteOpener> m_passwordEditors;
    std::unique_ptr<PasswordNoteOpener> m_noteEditors;
    std::unique_ptr<RecordNavigator> m_navigator;
    std::unique_ptr<RecordLinkFollower> m_linkFollower;
    std::unique_ptr<DatabaseLinkPicker> m_recordPicker;
    std::unique_ptr<OptionsCommand> m_optionsCommand;
    std::unique_ptr<ShellMenuCommands> m_shellCommands;
    std::unique_ptr<ReminderServices> m_reminders;
    std::unique_ptr<StickerManager> m_stickers;
    DatabaseCommands *m_databaseCommands = nullptr; // owned by the main window
    PasswordKeyCommands *m_passwordKeys = nullptr;  // owned by the main window
    StartupPlan m_plan;
    bool m_stickersDue = false;
    std::unique_ptr<EditRecovery> m_recovery;
};
