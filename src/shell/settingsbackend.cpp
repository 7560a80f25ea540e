#include "shell/settingsbackend.h"

#include "platform/apppaths.h"

#include <QFile>
#include <QMap>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

namespace {

using ValueMap = QMap<QString, QVariant>;

// A line that Qt's reader takes the same way on its own and within the file: a section header,
// or "key=value" whose quotes pair up and which does not run on into the next line; valid UTF-8
// without control characters (a tab aside) either way.
bool standsAlone(const QByteArray &line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    if (utf8.hasError())
        return false;
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7f)
            return false;
    if (line.startsWith('['))
        return line.endsWith(']') && line.count('[') == 1 && line.count(']') == 1 && !line.contains('"');
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0 || line.left(equals).contains('"'))
        return false;
    // A backslash escapes the character after it, a line break included.
    bool quoted = false;
    bool escaped = false;
    for (const char c : line.mid(equals + 1)) {
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
            quoted = !quoted;
    }
    return !quoted && !escaped;
}

// The lines of `raw` that stand alone; `dropped` tells whether any other line was left out
// (blank lines and comments are neither).
QByteArray linesStandingAlone(const QByteArray &raw, bool *dropped)
{
    QByteArray out;
    *dropped = false;
    QByteArray text = raw;
    text.replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';'))
            continue;
        if (!standsAlone(trimmed)) {
            *dropped = true;
            continue;
        }
        out += trimmed + '\n';
    }
    return out;
}

// The values Qt's reader finds in an INI text.
std::optional<ValueMap> readIniText(const QByteArray &text)
{
    QTemporaryFile file; // owner-only
    if (!file.open() || file.write(text) != text.size() || !file.flush())
        return std::nullopt;
    file.close();
    const QSettings settings(file.fileName(), QSettings::IniFormat);
    ValueMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// Writes `bytes` to a new owner-only file at `path`, replacing a file (or link) there.
bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QFile::remove(path);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return out.write(bytes) == bytes.size() && out.flush();
}

// Replaces the INI file at `path` with these values, through a file beside it that is renamed
// over it once complete.
bool replaceIniFile(const QString &path, const ValueMap &values)
{
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    file.close();
    {
        QSettings out(file.fileName(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError)
            return false;
    }
    makeOwnerOnly(file.fileName());
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

} // namespace

IniSettingsBackend::IniSettingsBackend()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvex"),
                                             QStringLiteral("Ambrell_Std")))
{
    mendIfDamaged();
}

IniSettingsBackend::IniSettingsBackend(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
    mendIfDamaged();
}

void IniSettingsBackend::mendIfDamaged()
{
    const QString fileName = m_settings->fileName();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray raw = file.readAll();
    file.close();
    // allKeys() parses every section, so that a section's own format error shows in the status.
    const QStringList keys = m_settings->allKeys();
    bool damaged = m_settings->status() == QSettings::FormatError;
    bool dropped = false;
    const QByteArray sound = linesStandingAlone(raw, &dropped);
    if (!damaged && !dropped)
        return;
    const std::optional<ValueMap> readable = readIniText(sound);
    if (!readable)
        return;
    for (auto it = readable->begin(); !damaged && it != readable->end(); ++it)
        damaged = !keys.contains(it.key()) || m_settings->value(it.key()) != it.value();
    if (!damaged)
        return;
    // The copy comes first: without it the file is left as it is.
    const QString copy = fileName + QStringLiteral(".damaged");
    if (!writeOwnerOnly(copy, raw) || !replaceIniFile(fileName, *readable))
        return;
    m_settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    m_damagedCopy = copy;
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

void IniSettingsBackend::remove(const QString &path) { m_settings->remove(path); }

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
