#pragma once

#include "shell/options.h"
#include "shell/settingsbackend.h"

#include <QString>
#include <QStringList>

// Reads and writes `Options` and the start-up values in the settings, and gives the other parts
// of the program typed access to the values they own under the same keys (the main window's
// placement, page and columns, the language, the backup state, the tips...).
//
// Writes are buffered by the backend; every public call that writes ends with a sync and returns
// false when the settings could not be stored (errorText() then says where).
class SettingsStore
{
public:
    explicit SettingsStore(SettingsBackend &backend);

    // The settings steps of every start, in order: the root values `Program`, `Version` and `File`
    // (`programFile`, the program's full path); the first run (first argument exactly "/install",
    // or no Main\Splash): the five placement values as 0/false when any is missing, and the
    // default options saved when the key Tasks is missing; the load; then `MainWindowBounds`,
    // `DeleteEmptyFields` and `HidePasswordTyping` (each of the last two written as true when
    // missing). `arguments` are the command-line arguments without the program name.
    StartupValues startUp(Options &options, const QStringList &arguments, const QString &programFile,
                          const QString &resourceDir);

    // `LoadOptions`: every option from the settings; a missing value takes its default.
    void load(Options &options, const QString &resourceDir) const;
    // `SaveOptions`: every option, unconditionally.
    bool save(const Options &options);

    // Main\Left, Top, Height, Width, Maximized: all five, or none when any is missing.
    MainWindowBounds readMainWindowBounds() const;
    bool saveMainWindowBounds(const MainWindowBounds &bounds);
    bool saveDeleteEmptyFields(bool on);
    bool saveHidePasswordTyping(bool on);

    // Typed access for values other parts own. Booleans are stored as 1/0 and read as true when
    // not 0; a missing or unreadable value gives `fallback`.
    bool contains(const QString &path) const;
    bool keyExists(const QString &key) const;
    bool readBool(const QString &path, bool fallback) const;
    int readInt(const QString &path, int fallback) const;
    QString readString(const QString &path, const QString &fallback = {}) const;
    ColorValue readColor(const QString &path, ColorValue fallback) const;
    void writeBool(const QString &path, bool value);
    void writeInt(const QString &path, int value);
    void writeString(const QString &path, const QString &value);
    void writeColor(const QString &path, ColorValue value);
    // A value, or a key with everything under it.
    void remove(const QString &path) { m_backend.remove(path); }
    // Stores what was written; false (and errorText()) when the settings could not be stored.
    bool commit();

    // "Settings could not be saved to <file>." after a failed write, else empty.
    QString errorText() const { return m_errorText; }
    // The message telling that the settings file was damaged and where its copy is, for the
    // start-up; empty when the settings were sound.
    QString damagedMessage() const;
    SettingsBackend &backend() { return m_backend; }

    // The program's values at the root.
    static QString programName() { return QStringLiteral("Ambrell"); }
    static QString programVersion() { return QStringLiteral("3.6"); }

private:
    void writeOptions(const Options &options);
    void writeMissingPlacement();

    SettingsBackend &m_backend;
    QString m_errorText;
};

// The first command-line argument (program name excluded) is exactly "/install".
bool isInstallArgument(const QStringList &arguments);
