#pragma once

#include "platform/apppaths.h"
#include "shell/dataevents.h"
#include "shell/messageboxflag.h"
#include "shell/options.h"
#include "shell/recordhooks.h"
#include "shell/sessionstate.h"
#include "shell/windowregistry.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

class Clock;
class Shell;
class SettingsStore;
class Database;
class PasswordVault;

// Values taken from the locale once at start.
struct LocaleValues
{
    // The week starts on Sunday unless the locale's first day is Monday.
    bool sundayFirst = true;
    // The date format of the lists: "mm/dd/yyyy", "dd/mm/yyyy" or "yyyy/mm/dd" by the locale's date order.
    QString localeDateFormat;
    // Seven abbreviated day names, Monday first.
    QStringList shortDayNames;

    static LocaleValues fromLocale(const QLocale &locale);
};

// What the windows of the program share for the whole run. Windows never read each other's
// controls; they reach settings, the database, the open-window lists and the change hub through
// this one owner. The composition root (src/app) makes it and sets the services and values below
// once, before any window exists; windows only read them. Tests set what they need.
class AppContext
{
public:
    AppContext(AppPaths paths, Clock &clock, Shell &shell, SettingsStore &settings);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const AppPaths &paths() const { return m_paths; }
    Clock &clock() const { return m_clock; }
    Shell &shell() const { return m_shell; }
    // The settings of the run (INI, "Halvex"/"Ambrell_Std").
    SettingsStore &settings() const { return m_settings; }

    // Set once by the composition root.
    Options *options() const { return m_options; }
    void setOptions(Options *options) { m_options = options; }
    Database *database() const { return m_database; }
    void setDatabase(Database *database) { m_database = database; }

    // The passwords of the open database, checked after every opening; the user's keys are
    // looked up at the first check.
    PasswordVault &passwords() const { return *m_passwords; }

    WindowRegistry &windows() { return m_windows; }
    // Record editors, link following and stickers, as the subsystems plug them in.
    RecordHooks &hooks() { return m_hooks; }
    DataEvents &events() { return m_events; }
    // Histories and buffers kept for the run only.
    SessionState &session() { return m_session; }

    // `MessageBoxUp`: a modal message box or dialog is up.
    bool messageBoxUp() const { return isMessageBoxUp(); }
    // `MarksDirty`: the busy-day marks of the month calendar must be recomputed (true at start).
    bool marksDirty() const { return m_marksDirty; }
    void setMarksDirty(bool dirty) { m_marksDirty = dirty; }

    // Values the settings' start-up steps settled (`FirstRun`, `MainWindowBounds`...).
    const StartupValues &startupValues() const { return m_startup; }
    void setStartupValues(const StartupValues &values) { m_startup = values; }
    bool firstRun() const { return m_startup.firstRun; }

    const LocaleValues &localeValues() const { return m_locale; }
    void setLocaleValues(LocaleValues values) { m_locale = std::move(values); }

    // `DatabasePath`: the file the database was last opened from (empty before it has been). The
    // one place it is taken from.
    QString databasePath() const;

private:
    AppPaths m_paths;
    Clock &m_clock;
    Shell &m_shell;
    SettingsStore &m_settings;
    Options *m_options = nullptr;
    Database *m_database = nullptr;
    std::unique_ptr<PasswordVault> m_passwords;
    WindowRegistry m_windows;
    RecordHooks m_hooks;
    DataEvents m_events;
    SessionState m_session;
    bool m_marksDirty = true;
    StartupValues m_startup;
    LocaleValues m_locale;
};
