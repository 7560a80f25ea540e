#pragma once

#include <QSettings>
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
    // The file (or other place) the settings are kept in, for messages.
    virtual QString location() const = 0;
    // The copy kept of settings that could not be read cleanly, whose readable values were kept;
    // empty when the settings were sound.
    virtual QString damagedCopy() const { return {}; }
};

// An INI file through QSettings.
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

    bool contains(const QString &path) const override;
    bool keyExists(const QString &key) const override;
    QVariant value(const QString &path) const override;
    void setValue(const QString &path, const QVariant &value) override;
    void remove(const QString &path) override;
    bool sync() override;
    QString location() const override;
    QString damagedCopy() const override { return m_damagedCopy; }

private:
    void mendIfDamaged();

    // QSettings keeps the first error for good; after a failed write the next one moves the values
    // to a fresh object, so that it can succeed and say so.
    std::unique_ptr<QSettings> m_settings;
    QString m_damagedCopy;
};
