#include "shell/settingsbackend.h"

#include "platform/apppaths.h"

#include <QFileInfo>

IniSettingsBackend::IniSettingsBackend()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvex"),
                                             QStringLiteral("Ambrell_Std")))
{
}

IniSettingsBackend::IniSettingsBackend(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
}

bool IniSettingsBackend::contains(const QString &path) const { return m_settings->contains(path); }

bool IniSettingsBackend::keyExists(const QString &key) const
{
    if (key.isEmpty())
        return !m_settings->allKeys().isEmpty();
    m_settings->beginGroup(key);
    const bool exists = !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
    m_settings->endGroup();
    return exists;
}

QVariant IniSettingsBackend::value(const QString &path) const { return m_settings->value(path); }

void IniSettingsBackend::setValue(const QString &path, const QVariant &value) { m_settings->setValue(path, value); }

bool IniSettingsBackend::sync()
{
    if (m_settings->status() != QSettings::NoError) {
        // Made only now: a new object checks at once whether it can write, so one made right
        // after the failure would carry the same error.
        auto fresh = std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
        const QStringList keys = m_settings->allKeys();
        for (const QString &key : keys)
            fresh->setValue(key, m_settings->value(key));
        m_settings = std::move(fresh);
    }
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        return false;
    // The settings name the user's files and folders; keep them to the user.
    if (QFileInfo::exists(m_settings->fileName()))
        makeOwnerOnly(m_settings->fileName());
    return true;
}

QString IniSettingsBackend::location() const { return m_settings->fileName(); }
