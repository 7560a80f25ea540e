/*
 * Builds the program's objects, joins them, runs the start-up and takes everything apart again.
 * start() prepares the settings and the shared context, has createMainWindow() build the window
 * and its services, then passes the Application itself to the main window's startUp() before
 * showing anything that needs an open database. The objects reach each other through plain
 * pointers, lambdas and the context's hooks, while this class owns most of them. That makes order
 * matter twice: an object is made after those it is given, and the destructor cuts the links
 * before it releases the objects.
 */
#include "app/application.h"
#include "addressbook/ui/addressbookcustomtitles.h"
#include "addressbook/ui/addresseditoropener.h"
#include "addressbook/ui/phonedialeropener.h"
#include "app/recordcommands.h"
#include "appointments/ui/appointmentdialogs.h"
#include "appointments/ui/appointmenteditor.h"
#include "appointments/ui/appointmenteditormanager.h"
#include "reminders/reminderstore.h"
#include "reminders/ui/reminderservices.h"
#include "reports/ui/reportpagewindows.h"
#include "reports/ui/reportprintdialogs.h"
#include "reports/ui/reportwindow.h"
#include "reports/ui/todayprintout.h"
#include "reminders/ui/todaycommand.h"
#include "reminders/ui/stickermanager.h"

#include "app/shellmenucommands.h"
#include "data/appointmentqueries.h"
#include "data/schema.h"
#include "exchange/delimitedimport.h"
#include "exchange/databasefileexport.h"
#include "exchange/databasefileimport.h"
#include "exchange/version2import.h"
#include "exchange/ui/exchangemenu.h"
#include "exchange/ui/importwizardopener.h"
#include "passwords_notes/ui/passwordnoteopener.h"
#include "platform/clock.h"
#include "platform/globalhotkey.h"
#include "platform/modulefolders.h"
#include "platform/quitsignals.h"
#include "platform/shell.h"
#include "platform/soundplayer.h"
#include "richtext/ui/spellingservice.h"
#include "shell/appcontext.h"
#include "shell/databasebackup.h"
#include "shell/databasemessages.h"
#include "shell/editrecovery.h"
#include "shell/texts.h"
#include "shell/helpservice.h"
#include "shell/language.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/singleinstance.h"
#include "shell/ui/afterfirstpaint.h"
#include "shell/ui/keyboardreturn.h"
#include "shell/ui/latewindows.h"
#include "shell/ui/databasecommands.h"
#include "shell/ui/frameservices.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/optionscommand.h"
#include "shell/ui/passwordkeycommands.h"
#include "shell/ui/shellwindows.h"
#include "workspace/ui/databaselinkdialog.h"
#include "workspace/ui/clipboardcommands.h"
#include "workspace/ui/findwindow.h"
#include "workspace/ui/recorddeleter.h"
#include "workspace/ui/recordlinkfollower.h"
#include "workspace/ui/recordnavigator.h"
#include "workspace/ui/workspace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QSessionManager>
#include <QStandardPaths>
#include <QSystemTrayIcon>

// Needs a running QCoreApplication, which supplies the program's file and folder. The hot key and
// the single-instance object are not set here; start() copes with a null instance.
Platform Platform::desktop(const QStringList &arguments)
{
    Platform platform(AppPaths::standard());
    platform.arguments = arguments;
    platform.programFile = QCoreApplication::applicationFilePath();
    platform.settingsFile = std::make_unique<IniSettingsBackend>();
    platform.shell = std::make_unique<DesktopShell>();
    platform.clock = std::make_unique<SystemClock>();
    platform.sound = createSoundPlayer(moduleFolders(QCoreApplication::applicationDirPath()));
    // The buses are passed as functions, so this line itself opens no connection.
    platform.systemActions = std::make_unique<DBusSystemActions>(DBusSystemActions::Bus(&QDBusConnection::systemBus),
                                                                 DBusSystemActions::Bus(&QDBusConnection::sessionBus));
    platform.trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
    platform.cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return platform;
}

// m_platform has to be declared ahead of the members that read from it, and m_help ahead of
// m_shellWindows, because C++ initialises members in the order of their declaration, not of this
// list.
Application::Application(Platform platform)
    : m_platform(std::move(platform)),
      m_settings(std::make_unique<SettingsStore>(*m_platform.settingsFile)),
      m_help(std::make_unique<HelpService>(m_platform.paths.resource(QStringLiteral("help")), *m_platform.shell)),
      m_shellWindows(std::make_unique<ShellWindows>(*m_settings, *m_platform.shell, *m_help))
{
    // Without a cache folder no artwork cache is set; start() treats the language table's cache
    // the same way.
    if (!m_platform.cacheDir.isEmpty())
        m_shellWindows->setArtworkCache(m_platform.cacheDir + QStringLiteral("/product-artwork"));
}

Application::~Application()
{
    // Both watchers were given the main window in start(), so they stop before anything is taken
    // apart.
    LateWindows::stopWatching();
    KeyboardReturn::stopWatching();
    // The recovery was built on the context's window list and asks m_database for its path. Once
    // it is gone, keepUnsavedEdits() returns false instead of writing from half-destroyed editors.
    m_recovery.reset();
    // Nothing reaches an opener, the link follower or the stickers while they go.
    if (m_context)
        m_context->hooks() = RecordHooks{};
    // In the reverse order of their making; the main window writes its state as it goes.
    if (m_services)
        m_services->setReminderHooks(nullptr);
    // The report window is a top-level window of its own; it goes before the services it uses.
    delete ReportWindow::current();
    // The static services would otherwise go on pointing at m_help and m_reportPages after those
    // members are destroyed.
    ReportWindow::setServices(nullptr, nullptr);
    m_reminders.reset();
    m_today.reset();
    m_stickers.reset();
    m_shellCommands.reset();
    m_optionsCommand.reset();
    if (m_services)
        m_services->setWorkspaceKeyTargets(nullptr);
    m_recordPicker.reset();
    // The window outlives the find windows and the exchange menu, so it is given m_findToday again
    // and a null exchange pointer before the two are released. It is null itself when start()
    // never came as far as making it.
    if (m_mainWindow) {
        m_mainWindow->setCommands(&m_findToday);
        // The cast chooses the overload of setCommands(); a bare nullptr has no type to choose by.
        m_mainWindow->setCommands(static_cast<ExchangeCommands *>(nullptr));
    }
    m_exchange.reset();
    m_findWindows.reset();
    m_linkFollower.reset();
    m_navigator.reset();
    m_recordCommands.reset();
    m_clipboard.reset();
    m_addressEditors.reset();
    m_deleter.reset();
    m_appointmentOpener.reset();
    m_noteEditors.reset();
    m_passwordEditors.reset();
    m_appointmentEditors.reset();
    m_appointmentDialogs.reset();
    m_workspace.reset();
    // The services hold lambdas that capture the main window's plain pointer, so they go before
    // the window.
    m_services.reset();
    m_mainWindow.reset();
}

// Returns false in one case, when the main window's startUp() does not succeed. Missing resources,
// damaged settings and failed writes are reported and the start goes on.
bool Application::start()
{
    // Planned before the settings' own start-up, so that the splash can be up while the rest is
    // built.
    m_plan = planStartup(m_platform.arguments, *m_settings);
    if (m_plan.showSplash)
        showSplash();

    // In this order: settings, what the windows share, the main window.
    const StartupValues startup = m_settings->startUp(m_options, m_platform.arguments, m_platform.programFile,
                                                      m_platform.paths.resourceDir());
    m_context = std::make_unique<AppContext>(m_platform.paths, *m_platform.clock, *m_platform.shell, *m_settings);
    m_context->setOptions(&m_options);
    m_context->setStartupValues(startup);
    // The database is still closed here. openDatabase() later opens this same object, so whoever
    // reaches it through the context then finds it open.
    m_context->setDatabase(&m_database);
    m_context->setLocaleValues(LocaleValues::fromLocale(QLocale()));
    m_language = std::make_unique<Language>(m_platform.paths.resource(QStringLiteral("LN_Files")));
    if (!m_platform.cacheDir.isEmpty())
        m_language->setCacheFile(m_platform.cacheDir + QStringLiteral("/language-table"));
    // Every rich-text editor takes the automatic spell-checking setting when it is made.
    m_spelling = std::make_unique<SpellingService>(*m_settings, m_platform.paths.userDir(),
                                                   m_platform.paths.resourceDir());
    SpellingService::setActive(m_spelling.get());
    // The result is kept and reported further down, in one message with a failed write of the
    // settings.
    const bool spellingWritten = m_spelling->startUp();
    createMainWindow();
    KeyboardReturn::watch(m_mainWindow.get());

    // These messages have no parent, because the main window exists but is not shown yet.
    if (!m_platform.paths.resourcesFound())
        showMessage(nullptr, MessageKind::Warning,
                    fillPlaceholders(uiText("Resources missing message", "The program's files (language files, help, sounds) were not found. Folders searched: <%f>"),
                                     {{QStringLiteral("<%f>"), m_platform.paths.searchedResourceDirs().join(
                                                                   QStringLiteral(", "))}}));
    if (!m_settings->damagedMessage().isEmpty())
        showMessage(nullptr, MessageKind::Warning, m_settings->damagedMessage());
    if (!startup.settingsWritten || !spellingWritten)
        showMessage(nullptr, MessageKind::Error, m_settings->errorText());
    // The steps below rely on what startUp() has done, such as a known database path, so a failure
    // ends the start here.
    if (!m_mainWindow->startUp(*this)) {
        closeSplash();
        return false;
    }
    // Left to the run that holds the instance lock, since another running copy could still be
    // using its folders.
    if (m_platform.instance && m_platform.instance->holdsLock())
        removeStaleScratchFolders(m_database.path());
    showMainWindowAtStart();
    // From here the user may turn to the program (answer the kept changes' question, open an
    // editor) before the windows it opens on its own come.
    LateWindows::watchFromNow(m_mainWindow.get());
    // The splash stays up until the main window has painted (closed at once when it stays hidden).
    closeSplash();
    // reopenStickers() merely sets the flag during start-up; the stickers open from here, where
    // the window's first paint can be waited for.
    if (m_stickersDue)
        runAfterFirstPaint(m_mainWindow.get(), m_stickers.get(), [stickers = m_stickers.get()] { stickers->reopenStickers(); });
    offerKeptEdits();
    // Set after the earlier run's edits have been taken from the file, so publishing for this run
    // begins when that file has been dealt with.
    m_recovery->setPublisher(&QuitSignals::publishRecovery);

    if (SingleInstance *instance = m_platform.instance) {
        QObject::connect(instance, &SingleInstance::wakeRequested, m_mainWindow.get(), &MainWindow::showMainWindow);
        // Wakes are released once the signal is connected; released earlier, they would find no
        // receiver.
        instance->releaseWakes();
    }
    if (m_options.general.openToday)
        openToday();
    if (m_plan.showTips)
        showTipOfTheDay();
    return true;
}

// Makes the window and everything attached to it, once per run. Each block uses pointers from the
// blocks above it, so moving one up can hand out a null pointer or dereference one. No database is
// open yet: what depends on it is passed as a lambda that asks later.
void Application::createMainWindow()
{
    m_mainWindow = std::make_unique<MainWindow>(*m_context);
    MainWindow *window = m_mainWindow.get();

    FrameParts parts;
    parts.mainWindow = window;
    parts.trayMenu = window->trayMenu();
    parts.showMainWindow = [window] { window->showMainWindow(); };
    parts.refreshTodayLabel = [window] { window->refreshTodayLabel(); };
    parts.showClock = [window](const QString &text) { window->showClock(text); };
    parts.hideClock = [window] { window->hideClock(); };
    // The hot key is moved out of m_platform, so a second call would have none to pass on.
    m_services = std::make_unique<FrameServices>(*m_context, parts, std::move(m_platform.hotKey));
    // Ties the end of the services to the window's exit; their start comes from addTrayIcon().
    QObject::connect(window, &MainWindow::exiting, m_services.get(), &FrameServices::stop);
    // Logging off through the desktop's session manager: open editors ask as at Exit; Cancel there
    // keeps the session (where the session manager lets the program ask at all).
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, window, [window](QSessionManager &manager) {
        // exitProgram() may put questions to the user, which a session manager can forbid. In that
        // case the program neither asks nor objects to the logout.
        if (!manager.allowsInteraction())
            return;
        const bool ended = window->exitProgram();
        // The right to interact is given back whatever the answer was; the session is kept only if
        // the exit was refused.
        manager.release();
        if (!ended)
            manager.cancel();
    });

    // Each subsystem registers its menu commands with one call.
    m_databaseCommands = new DatabaseCommands(*m_context, window, m_help.get());
    window->setCommands(m_databaseCommands);
    // Before the views: after a reopening the vault is checked before they read again.
    m_passwordKeys = new PasswordKeyCommands(*m_context, window, window->toolsMenu());
    m_databaseCommands->setBeforeBackup([keys = m_passwordKeys] { keys->offerKeySave(true); });
    // The address is handed out before the today and currentDate functions are assigned. That
    // happens near the end of this method, because they need the Today command, so m_findToday
    // must stay the same object.
    window->setCommands(&m_findToday);
    m_workspace = std::make_unique<Workspace>(*m_context, *window, m_findToday);
    // Print on the notes and passwords pages; the other pages' dialogs print nothing yet.
    m_printDialogs = std::make_unique<ReportPrintDialogs>(m_context.get(), m_help.get());
    m_workspace->setPrintDialogs(m_printDialogs.get());
    // The one opener of appointment editors; the option dialogs plug in through its services.
    m_appointmentDialogs = std::make_unique<AppointmentDialogs>(*m_context, *m_help, *m_platform.sound);
    m_appointmentEditors = std::make_unique<AppointmentEditorManager>(
        AppointmentEditorServices{m_context.get(), m_help.get(), m_appointmentDialogs.get(), window});
    // The one opener of contact editors; New and Edit of the address page reach it through the hooks.
    AddressEditorServices addressServices;
    addressServices.base = RecordEditorServices{m_context.get(), m_help.get(), window};
    addressServices.alarmDialogs = m_appointmentDialogs.get();
    // Asked at the moment of use, since the user changes pages while editors are open.
    addressServices.addressPageShown = [window] { return window->currentPage() == MainPage::AddressBook; };
    m_addressEditors = std::make_unique<AddressEditorOpener>(addressServices);
    // The hooks find an opener by record kind. offerKeptEdits() uses the result without a check,
    // so all four kinds, Address, Password, Note and Appointment, have to be registered in this
    // method.
    m_context->hooks().setOpener(RecordKind::Address, m_addressEditors.get());
    m_phoneDialer = std::make_unique<PhoneDialerOpener>(*m_context, m_help.get());
    m_workspace->setPhoneDialerOpener([dialer = m_phoneDialer.get(), window](const DialerContacts &contacts,
                                                                            int current) {
        dialer->open(window, contacts, current);
    });
    // One set of services serves both openers; the lambda compares the current page with Passwords
    // for a password and with Notes for the other kind.
    PasswordNoteServices passwordNoteServices{{m_context.get(), m_help.get(), window}, [window](RecordKind kind) {
                                                  return window->currentPage()
                                                      == (kind == RecordKind::Password ? MainPage::Passwords
                                                                                       : MainPage::Notes);
                                              }};
    m_passwordEditors = std::make_unique<PasswordNoteOpener>(RecordKind::Password, passwordNoteServices);
    m_noteEditors = std::make_unique<PasswordNoteOpener>(RecordKind::Note, passwordNoteServices);
    m_context->hooks().setOpener(RecordKind::Password, m_passwordEditors.get());
    m_context->hooks().setOpener(RecordKind::Note, m_noteEditors.get());
    AppointmentEditorManager *editors = m_appointmentEditors.get();
    // A contact, password or note dropped on the calendar opens a new appointment linked to it.
    m_workspace->setLinkedAppointmentOpener([editors](const AppointmentEditorState &seed) { editors->openNew(seed); });
    m_appointmentOpener = std::make_unique<AppointmentOpener>(*editors, *m_workspace);
    m_context->hooks().setOpener(RecordKind::Appointment, m_appointmentOpener.get());
    // Deleting an appointment goes through the editor manager. The day is optional because a
    // caller may name none, as the reminder window does further down.
    m_deleter = std::make_unique<RecordDeleter>(
        *m_context, window, [editors](qint64 id, std::optional<QDate> day) { return editors->remove(id, day); });
    m_recordCommands = std::make_unique<RecordCommands>(*m_context, *m_workspace, *editors, *m_deleter);
    m_clipboard = std::make_unique<ClipboardCommands>(
        *m_context, *window, *m_workspace, *m_deleter,
        [editors](qint64 id, QDate day) { return editors->removeOccurrence(id, day); });
    // The clipboard is made from the workspace and the deleter, after the record commands, so it
    // is added to them here, before the window receives them.
    m_recordCommands->setClipboard(m_clipboard.get());
    window->setWorkspace(m_recordCommands.get());
    m_navigator = std::make_unique<RecordNavigator>(*m_context, *window, *m_workspace);
    m_findWindows = std::make_unique<FindWindows>(
        *m_context, m_help.get(), window,
        [navigator = m_navigator.get()](RecordKind kind, qint64 id) { navigator->openById(kind, id); }, m_findToday);
    window->setCommands(m_findWindows.get());
    // File > Import, Export and Add from.
    m_exchange = std::make_unique<ExchangeMenu>(*m_context, window);
    m_exchange->setHelp(m_help.get());
    m_exchange->setWorkspace(m_recordCommands.get());
    // The explicit return type gives both functions the same result, a QWidget pointer, whichever
    // editor class the opener returns.
    m_exchange->setAddFromTargets(
        [opener = m_addressEditors.get()](const ContactRecord &card) -> QWidget * { return opener->openFilled(card); },
        [editors](const AppointmentEditorState &event) -> QWidget * { return editors->openNew(event, true); });
    m_databaseExport = std::make_unique<DatabaseFileExportWriter>();
    m_exchange->setDatabaseExportWriter(m_databaseExport.get());
    // The question's parent is looked up when it is asked, so it belongs to the modal dialog then
    // open, or to none. An answer other than Yes counts as No. The clock and the first day of the
    // week are also read at the time of use.
    m_databaseImport = std::make_unique<DatabaseFileImport>(
        m_context->passwords(),
        DatabaseFileImport::Services{[](const QString &question) {
                                         return askQuestion(QApplication::activeModalWidget(), question,
                                                            QMessageBox::Yes | QMessageBox::No)
                                                == QMessageBox::Yes;
                                     },
                                     [] { return passwordKeyMissingMessage(); },
                                     [context = m_context.get()] { return context->clock().now(); },
                                     [context = m_context.get()] { return context->localeValues().sundayFirst; }});
    window->setCommands(m_exchange.get());
    m_delimitedImporter = std::make_unique<DelimitedImporter>(m_context->clock(), m_context->passwords(),
                                                              passwordKeyMissingMessage);
    m_version2Importer = std::make_unique<Version2FileImporter>(
        m_context->clock(), m_context->settings(), m_context->options(),
        [context = m_context.get()] { return context->localeValues().sundayFirst; });
    // A set of plain pointers: the same three importers serve the exchange menu here and the
    // start-up import wizard below, while the members go on owning them.
    Importers importers;
    importers.delimited = m_delimitedImporter.get();
    importers.databaseFile = m_databaseImport.get();
    importers.version2 = m_version2Importer.get();
    m_exchange->setImporters(importers);
    m_linkFollower = std::make_unique<RecordLinkFollower>(
        *m_platform.shell,
        [navigator = m_navigator.get()](RecordKind kind, std::optional<qint64> id) { navigator->openById(kind, id); });
    m_context->hooks().setLinkFollower(m_linkFollower.get());
    StickerServices stickerServices;
    stickerServices.help = m_help.get();
    stickerServices.goTo = [window, navigator = m_navigator.get()](RecordKind kind, qint64 id) {
        // A sticker can be used while the main window is hidden, so the window is shown before the
        // navigator is asked. It is brought to the front only when the record could be opened.
        if (!window->isVisible())
            window->showMainWindow();
        if (navigator->openById(kind, id)) {
            window->raise();
            window->activateWindow();
        }
    };
    m_stickers = std::make_unique<StickerManager>(*m_context, std::move(stickerServices));
    m_stickers->connectMainWindow(*window, *m_workspace);
    m_context->hooks().setStickerCommands(m_stickers.get());
    m_recordPicker = std::make_unique<DatabaseLinkPicker>(*m_context, m_help.get());
    m_context->hooks().setRecordPicker(m_recordPicker.get());
    m_services->setWorkspaceKeyTargets(m_workspace.get());
    // The settings window of the whole run, made on its first opening.
    m_optionsCommand = std::make_unique<OptionsCommand>(*m_context, *m_help, *m_platform.sound, *window, *m_services,
                                                        std::make_unique<AddressBookCustomTitles>(*m_context, m_help.get()));
    // Takes the options command by reference, so it is made after it and released before it in the
    // destructor.
    m_shellCommands = std::make_unique<ShellMenuCommands>(*m_context, *window, *m_optionsCommand, *m_shellWindows,
                                                          *m_help, *m_language, m_platform.trayAvailable);
    window->setCommands(m_shellCommands.get());
    // The start-up offer's import.
    m_importWizard = std::make_unique<ImportWizardOpener>(*m_context, m_help.get());
    m_importWizard->setImporters(importers);
    // The reminder windows the main timer opens when reminders fall due.
    m_reminders = std::make_unique<ReminderServices>(*m_context, *m_platform.sound);
    // The hooks can be set before the reminder commands below are filled in, because the services
    // start later, in addTrayIcon().
    m_services->setReminderHooks(m_reminders.get());
    m_reminders->setSystemActions(m_platform.systemActions.get());
    m_reminders->setHelp(m_help.get());
    ReminderWindowCommands reminderCommands;
    reminderCommands.openEditor = [editors](qint64 id) { editors->open(id); };
    // A reminder names no listed day: a series offers only itself.
    reminderCommands.deleteRecord = [deleter = m_deleter.get()](qint64 id) {
        deleter->deleteRecord(RecordKind::Appointment, id);
    };
    reminderCommands.showRecord = [navigator = m_navigator.get()](qint64 id) {
        navigator->openById(RecordKind::Appointment, id);
    };
    reminderCommands.reminderSnoozed = [editors](qint64 id) {
        // No editor may be open for this appointment; then there is nothing to bring up to date.
        if (AppointmentEditor *editor = editors->editorOf(id))
            editor->reminderSnoozed();
    };
    reminderCommands.markedCompleted = [editors](qint64 id) {
        if (AppointmentEditor *editor = editors->editorOf(id))
            editor->markedCompleted();
    };
    m_reminders->setCommands(std::move(reminderCommands));
    // The same commands for contacts, with two differences: a snooze goes to the opener by id
    // instead of to an open editor, and markedCompleted is left unset.
    ReminderWindowCommands addressCommands;
    addressCommands.openEditor = [addresses = m_addressEditors.get()](qint64 id) { addresses->openById(id); };
    addressCommands.deleteRecord = [deleter = m_deleter.get()](qint64 id) { deleter->deleteRecord(RecordKind::Address, id); };
    addressCommands.showRecord = [navigator = m_navigator.get()](qint64 id) { navigator->openById(RecordKind::Address, id); };
    addressCommands.reminderSnoozed = [addresses = m_addressEditors.get()](qint64 id) { addresses->applySnooze(id); };
    m_reminders->setAddressCommands(std::move(addressCommands));
    // Today: the View menu, the tray, Ctrl+T and the start-up open it on today, the calendar's
    // double click on the selected day.
    m_today = std::make_unique<TodayCommand>(*m_context, m_help.get(), window);
    // Today's Print lays the agenda out in the report window, centred on the Today window.
    m_todayPrintout = std::make_unique<TodayPrintout>(m_context.get(), [today = m_today.get()]() -> QWidget * {
        // Looked up at each printing, because the Today window may not exist now and may be a
        // different one later.
        return today->window();
    });
    m_today->setPrintHooks(m_todayPrintout.get());
    m_reportPages = std::make_unique<ReportPageWindows>(m_help.get(), nullptr);
    // These are static, so the destructor has to set them back to null.
    ReportWindow::setServices(m_help.get(), m_reportPages.get());
    // From here the m_findToday handed out above can open Today; the captured pointer is why this
    // could not be done earlier.
    m_findToday.today = [today = m_today.get()](QDate day) { today->open(day); };
    m_findToday.currentDate = [context = m_context.get()] { return context->clock().today().date(); };
    m_shellCommands->setSingleWindows([reminders = m_reminders.get(), today = m_today.get(),
                                       find = m_findWindows.get()](OpenTranslatableWindows &open) {
        // The pointers are fetched anew at each call, as the windows come and go during the run.
        open.appointmentReminder = reminders->appointmentWindow();
        open.addressReminder = reminders->addressWindow();
        open.todayWindow = today->window();
        open.findWindow = find->window();
        open.reportWindow = ReportWindow::current();
    });
    m_databaseCommands->setAfterRestore([stickers = m_stickers.get()] { stickers->reopenStickers(); });
    m_databaseCommands->setSingleWindows([reminders = m_reminders.get(), today = m_today.get()]() -> QList<QWidget *> {
        QList<QWidget *> open;
        // The casts give the braces one element type. A window that does not exist is null and is
        // left out, so with only Today open the list has one entry.
        for (QWidget *window : {static_cast<QWidget *>(today->window()), static_cast<QWidget *>(reminders->appointmentWindow()),
                                static_cast<QWidget *>(reminders->addressWindow())})
            if (window)
                open.append(window);
        return open;
    });

    m_shellWindows->setMainWindow(window);
    // The database path is a function because no database is open at this point; it is read from
    // m_database when the recovery needs it.
    m_recovery = std::make_unique<EditRecovery>(m_context->windows(),
                                                m_platform.paths.user(QStringLiteral("unsaved-changes.dat")),
                                                [db = &m_database] { return db->path(); });
}

// Returns false while there is no recovery object, before createMainWindow() has finished or once
// the destructor has begun; otherwise the result of the write.
bool Application::keepUnsavedEdits()
{
    return m_recovery && m_recovery->writeNow();
}

// Lists what an earlier run kept, asks once for all of it, and opens each record through the
// opener of its kind. Needs the database open and the hooks filled.
void Application::offerKeptEdits()
{
    const QList<RecoveredEdit> kept = EditRecovery::takeKept(m_recovery->filePath(), m_database.path());
    if (kept.isEmpty())
        return;
    QStringList lines;
    for (const RecoveredEdit &edit : kept) {
        // The last branch stands for appointments, so a new record kind would be listed under that
        // word until it gets a branch of its own.
        const QString kind = edit.kind == RecordKind::Password ? uiText("Kept change password", "Password")
                             : edit.kind == RecordKind::Note   ? uiText("Kept change note", "Note")
                             : edit.kind == RecordKind::Address ? uiText("Kept change address", "Contact")
                                                                : uiText("Kept change appointment", "Appointment");
        // Trimmed before it is cut, so leading blanks do not use up the 80 characters: a note
        // titled "  Milk  " is listed as "Note: Milk", and one of blanks alone as "Note: (no
        // title)".
        const QString title = edit.title.trimmed().isEmpty() ? uiText("Kept change untitled", "(no title)")
                                                             : edit.title.trimmed().left(80);
        lines << kind + QStringLiteral(": ") + title;
    }
    const QString question = fillPlaceholders(
        uiText("Kept changes question",
               "The program was ended (the session ended, the display was lost or the program was stopped) while these "
               "records had unsaved changes:\n\n<%r>\n\n"
               "Open them in their editors again? No discards the changes."),
        {{QStringLiteral("<%r>"), lines.join(QLatin1Char('\n'))}});
    // A hidden main window is not used as the parent, which happens when the program starts
    // without showing it. Closing the question without Yes counts as No.
    if (askQuestion(m_mainWindow->isVisible() ? m_mainWindow.get() : nullptr, question,
                    QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // A record that fails does not stop the others; the failures are counted and reported in one
    // message.
    int failed = 0;
    for (const RecoveredEdit &edit : kept)
        if (!m_context->hooks().opener(edit.kind).openRecovered(edit))
            ++failed;
    if (failed > 0)
        showMessage(nullptr, MessageKind::Warning,
                    uiText("Kept changes failed message", "Some of the kept changes could not be opened again."));
}

void Application::loadLanguage()
{
    const QString stored = m_settings->readString(QStringLiteral("Main/Language"));
    const QString loaded = m_language->chooseAtStartup(stored, m_mainWindow.get());
    // The menu gets the language that was really loaded, which can differ from the stored one.
    m_mainWindow->setLanguageItems(m_language->names(), loaded);
}

QString Application::locateDatabase()
{
    SettingsStore &settings = *m_settings;
    const QString key = QStringLiteral("Databases/DefaultDatabase");
    // Keeps a missing key apart from an empty value: the first gives nullopt, the second an empty
    // string.
    const std::optional<QString> value =
        settings.contains(key) ? std::optional<QString>(settings.readString(key)) : std::nullopt;
    // The leading :: is needed because this method hides the free function of the same name. The
    // lambda adds the group, so a lookup of "X" reads "Databases/X".
    const LocatedDatabase located = ::locateDatabase(
        value, [&settings](const QString &name) { return settings.readString(QStringLiteral("Databases/") + name); },
        m_platform.paths.user(QLatin1String(DefaultDatabaseFileName)));
    // Only the default file is prepared; a path that came from the settings is returned as it is.
    if (located.isDefault)
        prepareDefaultDatabase(located.path);
    return located.path;
}

void Application::runAutoBackupIfDue(const QString &path) { m_databaseCommands->runAutoBackupIfDue(path); }

bool Application::openDatabase(const QString &path)
{
    const OpenResult result = m_database.open(path, true);
    if (!result.ok()) {
        showMessage(nullptr, MessageKind::Error, databaseOpenMessage(result), databaseOpenMessageRaisesFlag(result.status));
        return false;
    }
    // Comes right after the opening, before this method reports success, so the vault is checked
    // ahead of whatever reads the records next.
    m_passwordKeys->checkOpenedDatabase();
    // Reminders an earlier run listed and never answered (it was killed or crashed) come due again.
    if (!rearmUnansweredReminders(m_database))
        showMessage(nullptr, MessageKind::Error, m_database.lastError());
    // A failure to rearm the reminders is shown but does not undo the opening.
    return true;
}

// Does nothing unless the option is on. Units 0 to 2 become an AgeUnit; a stored 3 or -1 gives
// nullopt instead of being cast to a value outside the enumeration. The cutoff is counted back
// from the platform clock, and the :: again reaches the free function behind this method's name.
void Application::deleteOldAppointments()
{
    const AppointmentOptions &o = m_options.appointments;
    if (!o.deleteOld)
        return;
    // A stored unit outside the list chooses none.
    const auto unit = o.deleteAgeUnit >= 0 && o.deleteAgeUnit <= 2 ? std::optional<AgeUnit>(AgeUnit(o.deleteAgeUnit))
                                                                   : std::nullopt;
    ::deleteOldAppointments(m_database, oldAppointmentsCutoff(m_platform.clock->now(), o.deleteAge, unit));
}

void Application::refreshAllViews() { m_workspace->refreshAllViews(); }

// Starts the frame services as a whole; the window's exiting signal stops them.
void Application::addTrayIcon() { m_services->start(); }

// The stickers open once the main window has painted (see start()).
void Application::reopenStickers() { m_stickersDue = true; }

void Application::offerOldVersionImport()
{
    // The wizard exists once createMainWindow() has run; before that no offer is made.
    if (m_importWizard)
        m_shellWindows->offerOldVersionImport(m_platform.programFile, *m_importWizard);
}

void Application::showSplash() { m_shellWindows->showSplash(); }
void Application::closeSplash() { m_shellWindows->closeSplash(); }
// Today and the tip wait for the main window's first paint.
void Application::openToday()
{
    // The date is read when the paint has come, not when the wait begins.
    runAfterFirstPaint(m_mainWindow.get(), m_mainWindow.get(),
                       [this] { m_today->openAtStart(m_context->clock().today().date()); });
}
void Application::showTipOfTheDay()
{
    runAfterFirstPaint(m_mainWindow.get(), m_mainWindow.get(), [this] { m_shellWindows->showTipOfTheDay(); });
}

void Application::showMainWindowAtStart()
{
    // If the window stays hidden, start() still goes on: the splash closes and kept edits are
    // offered without a parent window.
    if (!shouldShowMainWindow(m_context->firstRun(), m_options.general.openAtStart, m_shellCommands->hasSystemTray()))
        return;
    // The month's marks are part of the first paint; finished in slices after it, they would
    // paint the calendar once more.
    m_workspace->marks().finishNow();
    m_mainWindow->showMainWindow();
}
