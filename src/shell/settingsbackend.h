#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

// Where the settings live. Paths are "Key/Value" below the program's root ("Main/Splash",
// "Preferences/Appointments/BeginDate"); a bare name ("Version") is a value of the root itself.
class SettingsBackend
{
public:
    virtual ~SettingsBackend() = default;
    virtual bool contains(const QString &path) const = 0;
    // A key exists when it holds any value or sub-key; the empty path is the root.
    virtual bool keyExists(const QString &key) const = 0;
    virtual QVariant value(const QString &path) const = 0;
    virtual void setValue(const QString &path, const QVariant &value) = 0;
    // Removes a value, or a key with every value and sub-key under it.
    virtual void remove(const QString &path) = 0;
    // Writes pending changes out; false when they could not be stored.
    virtual bool sync() = 0;
    // Why the last sync() failed, in the user's words ("The disk is full."); empty when unknown.
    virtual QString syncError() const { return {}; }
    // The file (or other place) the settings are kept in, for messages.
    virtual QString location() const = 0;
    // The copy kept of settings that could not be read cleanly, whose readable values were kept;
    // empty when the settings were sound.
    virtual QString damagedCopy() const { return {}; }
};

// Replaces the INI file at `path` with `values`, whole, or leaves it as it was: false and `*error`
// (the user's words for the cause) when it could not.
bool writeIniFile(const QString &path, const QMap<QString, QVariant> &values, QString *error);

// An INI file in Qt's format. Read through QSettings once; the values are kept here and written
// whole through the atomic writer (QSettings itself can leave the file empty on a full disk). As
// with QSettings, changes are written at the next turn of the event loop and at the end, too.
//
// A damaged file (Qt's FormatError, or values that Qt's reader loses: it lets a stray quote run
// on over the lines after it, and drops a section over one bad line) is mended before anything
// else touches it: the file is kept as "<file>.damaged" (owner-only), and the values that can
// still be read line by line are written back in its place.
class IniSettingsBackend final : public SettingsBackend
{
public:
    // The user's settings: organisation "Halvex", application "Ambrell_Std".
    IniSettingsBackend();
    explicit IniSettingsBackend(const QString &fileName);
    ~IniSettingsBackend() override;

    bool contains(const QString &path) const override;
    bool keyExists(const QString &key) const override;
    QVariant value(const QString &path) const override;
    void setValue(const QString &path, const QVariant &value) override;
    void remove(const QString &path) override;
    bool sync() override;
    QString location() const override { return m_fileName; }
    QString damagedCopy() const override { return m_damagedCopy; }
    QString syncError() const override { return m_syncError; }

private:
    void read();
    void mendIfDamaged();
    void changed();

    QString m_fileName;
    QMap<QString, QVariant> m_values;
    bool m_dirty = false;
    // Owns the pending write on the event loop, which ends with it.
    std::unique_ptr<QObject> m_flusher;
    bool m_flushPending = false;
    QString m_syncError;
    QString m_damagedCopy;
};
