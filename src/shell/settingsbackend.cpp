#include "shell/settingsbackend.h"

#include "platform/atomicfile.h"
#include "platform/filefaulttext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSettings>
#include <QTemporaryFile>
#include <QTimer>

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

// Writes `bytes` as a new owner-only file at `path`, replacing a file (or link) there.
bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    AtomicFile file(path);
    file.setModes(AtomicFile::Modes::OwnerOnly);
    return AtomicFile::writeWhole(file, bytes);
}

// Whether `text` is the whole of what Qt's INI writer makes of `keys` values: it writes one
// "key=value" line per value (keys and values escaped, so no other line holds a "=") and ends
// every line. A file cut short lacks a line or ends inside one.
bool holdsEveryValue(const QByteArray &text, qsizetype keys)
{
    if (text.isEmpty())
        return keys == 0;
    if (!text.endsWith('\n'))
        return false;
    qsizetype lines = 0;
    for (const QByteArray &line : text.split('\n'))
        if (line.contains('='))
            ++lines;
    return lines == keys;
}

} // namespace

bool writeIniFile(const QString &path, const QMap<QString, QVariant> &values, QString *error)
{
    const auto failed = [error](const AtomicFile &file) {
        if (error)
            *error = fileFaultText(file.fault(), file.errorString());
        return false;
    };
    QDir().mkpath(QFileInfo(path).absolutePath());
    AtomicFile file(path);
    file.setModes(AtomicFile::Modes::OwnerOnly);
    if (values.isEmpty())
        return AtomicFile::writeWhole(file, {}) || failed(file);
    if (!file.prepare())
        return failed(file);
    // Qt's writer makes the text, in the temporary file. It may leave that file short and call it
    // written (it renames its own temporary over it after a failed write), so the text is checked.
    QSettings::Status status;
    {
        QSettings out(file.temporaryPath(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        status = out.status();
    }
    QFile written(file.temporaryPath());
    const bool whole = status == QSettings::NoError && written.open(QIODevice::ReadOnly)
                       && holdsEveryValue(written.readAll(), values.size());
    written.close();
    if (!whole) {
        file.cancel();
        // Qt's writer keeps the cause to itself: a write into a temporary file of the same place,
        // too large to be held back in a buffer, tells it. That file never takes the target's place.
        AtomicFile probe(path);
        if (probe.open())
            probe.write(QByteArray(64 * 1024, '\0'));
        return failed(probe);
    }
    const QDateTime replaced = QFileInfo(path).lastModified();
    if (!file.commit())
        return failed(file);
    // Qt's reader keeps a file it parsed while its size and time (in milliseconds) stay: one
    // replaced within the same millisecond would read as the old one. Each file is newer.
    if (replaced.isValid() && QFileInfo(path).lastModified() <= replaced) {
        QFile touched(path);
        if (touched.open(QIODevice::ReadOnly))
            touched.setFileTime(replaced.addMSecs(1), QFileDevice::FileModificationTime);
    }
    return true;
}

namespace {

// Replaces the INI file at `path` with these values.
bool replaceIniFile(const QString &path, const ValueMap &values) { return writeIniFile(path, values, nullptr); }

} // namespace

namespace {

// QSettings' form of a key: no leading, trailing or doubled "/".
QString normalized(const QString &path)
{
    QString key;
    key.reserve(path.size());
    for (const QChar c : path) {
        if (c == QLatin1Char('/') && (key.isEmpty() || key.endsWith(QLatin1Char('/'))))
            continue;
        key += c;
    }
    if (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

} // namespace

IniSettingsBackend::IniSettingsBackend()
    : IniSettingsBackend(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvex"),
                                   QStringLiteral("Ambrell_Std"))
                             .fileName())
{
}

IniSettingsBackend::IniSettingsBackend(const QString &fileName)
    : m_fileName(fileName), m_flusher(std::make_unique<QObject>())
{
    mendIfDamaged();
    read();
}

IniSettingsBackend::~IniSettingsBackend()
{
    if (m_dirty)
        sync();
}

void IniSettingsBackend::read()
{
    const QSettings settings(m_fileName, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        m_values.insert(key, settings.value(key));
}

void IniSettingsBackend::mendIfDamaged()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray raw = file.readAll();
    file.close();
    const QSettings settings(m_fileName, QSettings::IniFormat);
    // allKeys() parses every section, so that a section's own format error shows in the status.
    const QStringList keys = settings.allKeys();
    bool damaged = settings.status() == QSettings::FormatError;
    bool dropped = false;
    const QByteArray sound = linesStandingAlone(raw, &dropped);
    if (!damaged && !dropped)
        return;
    const std::optional<ValueMap> readable = readIniText(sound);
    if (!readable)
        return;
    for (auto it = readable->begin(); !damaged && it != readable->end(); ++it)
        damaged = !keys.contains(it.key()) || settings.value(it.key()) != it.value();
    if (!damaged)
        return;
    // The copy comes first: without it the file is left as it is.
    const QString copy = m_fileName + QStringLiteral(".damaged");
    if (!writeOwnerOnly(copy, raw) || !replaceIniFile(m_fileName, *readable))
        return;
    m_damagedCopy = copy;
}

bool IniSettingsBackend::contains(const QString &path) const { return m_values.contains(normalized(path)); }

bool IniSettingsBackend::keyExists(const QString &key) const
{
    const QString group = normalized(key);
    if (group.isEmpty())
        return !m_values.isEmpty();
    const QString prefix = group + QLatin1Char('/');
    const auto it = m_values.lowerBound(prefix);
    return it != m_values.end() && it.key().startsWith(prefix);
}

QVariant IniSettingsBackend::value(const QString &path) const { return m_values.value(normalized(path)); }

void IniSettingsBackend::setValue(const QString &path, const QVariant &value)
{
    const QString key = normalized(path);
    if (key.isEmpty())
        return;
    m_values.insert(key, value);
    changed();
}

void IniSettingsBackend::remove(const QString &path)
{
    const QString key = normalized(path);
    if (key.isEmpty()) {
        m_values.clear();
    } else {
        m_values.remove(key);
        const QString prefix = key + QLatin1Char('/');
        for (auto it = m_values.lowerBound(prefix); it != m_values.end() && it.key().startsWith(prefix);)
            it = m_values.erase(it);
    }
    changed();
}

void IniSettingsBackend::changed()
{
    m_dirty = true;
    if (m_flushPending || !QCoreApplication::instance())
        return;
    m_flushPending = true;
    QTimer::singleShot(0, m_flusher.get(), [this] {
        m_flushPending = false;
        if (m_dirty)
            sync();
    });
}

bool IniSettingsBackend::sync()
{
    m_syncError.clear();
    if (!m_dirty)
        return true;
    if (!writeIniFile(m_fileName, m_values, &m_syncError))
        return false;
    m_dirty = false;
    return true;
}
