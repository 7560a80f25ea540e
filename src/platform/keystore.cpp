/*
 * Keeps password keys under a text ID in memory, in an owner-only text file or in the desktop's
 * secret service. The store for the user's keys combines the last two: it asks the service first
 * and falls back on the file. Both the file and the service hold a key as Base64 text, and what
 * comes back counts only when it decodes to exactly PasswordKeySize bytes. Buffers that held key
 * text are wiped after use; a key returned by a look-up is the caller's to wipe.
 */
#include "platform/keystore.h"

#include "platform/atomicfile.h"
#include "platform/filefaulttext.h"
#include "platform/loadedmodule.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

void wipeBytes(QByteArray &bytes)
{
    // data() detaches from a buffer shared with other QByteArrays, so those keep their bytes.
    // KeyFileStore::find() relies on this when it wipes an entry whose key it is about to return.
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

namespace {

// An ID must survive as the first field of a key-file line: a space in it ("my key") would make a
// third field, and characters outside Latin-1 would be lost in line(). Anything above '~' (0x7e)
// is therefore refused, as is an empty ID.
bool usableKeyId(const QString &keyId)
{
    if (keyId.isEmpty())
        return false;
    for (QChar c : keyId)
        if (c.isSpace() || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

bool holdsKey(KeyStore &keys, const QString &keyId, const QByteArray &key)
{
    std::optional<QByteArray> found = keys.find(keyId);
    // Compared before the wipe, which empties the found copy.
    const bool same = found && *found == key;
    if (found)
        wipeBytes(*found);
    return same;
}

MemoryKeyStore::~MemoryKeyStore()
{
    for (QByteArray &key : m_keys)
        wipeBytes(key);
}

std::optional<QByteArray> MemoryKeyStore::find(const QString &keyId)
{
    const auto it = m_keys.constFind(keyId);
    if (it == m_keys.cend())
        return std::nullopt;
    return *it;
}

bool MemoryKeyStore::store(const QString &keyId, const QByteArray &key)
{
    if (key.size() != PasswordKeySize || !usableKeyId(keyId))
        return false;
    m_keys.insert(keyId, key);
    return true;
}

KeyFileStore::KeyFileStore(QString path) : m_path(std::move(path)) {}

QString KeyFileStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Halvex/password-keys");
}

// A line counts only when it splits at single spaces into exactly two fields. Two spaces in a row
// give three fields and the empty piece after the last newline gives one, so both are skipped.
// Lines with the same ID are all kept.
QList<KeyFileStore::Entry> KeyFileStore::parse(const QByteArray &text)
{
    QList<Entry> entries;
    for (const QByteArray &raw : text.split('\n')) {
        const QList<QByteArray> fields = raw.trimmed().split(' ');
        if (fields.size() != 2)
            continue;
        const QString keyId = QString::fromLatin1(fields.at(0));
        // Without the abort flag Qt skips illegal characters, and a damaged line could pass for a
        // different key.
        auto decoded = QByteArray::fromBase64Encoding(fields.at(1), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != PasswordKeySize || !usableKeyId(keyId)) {
            wipeBytes(decoded.decoded);
            continue;
        }
        entries.append({keyId, decoded.decoded});
    }
    return entries;
}

// The 32 key bytes become 44 Base64 characters without space or line break, so parse() gets both
// fields back unchanged.
QByteArray KeyFileStore::line(const QString &keyId, const QByteArray &key)
{
    return keyId.toLatin1() + ' ' + key.toBase64() + '\n';
}

bool KeyFileStore::writeOwnerOnly(const QString &path, const QByteArray &text, bool *modesHeld, QString *error)
{
    // Creates the folder for the first key. The result is not checked, as a folder that is still
    // missing makes the write below fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    AtomicFile file(path);
    file.setModes(modesHeld ? AtomicFile::Modes::OwnerOnlyIfKept : AtomicFile::Modes::OwnerOnly);
    if (!AtomicFile::writeWhole(file, text)) {
        if (error)
            *error = fileFaultText(file.fault(), file.errorString());
        return false;
    }
    // Set after a successful write only; on failure the caller's flag keeps its old value.
    if (modesHeld)
        *modesHeld = file.modesHeld();
    return true;
}

std::optional<QByteArray> KeyFileStore::find(const QString &keyId)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.readAll();
    std::optional<QByteArray> found;
    QList<Entry> entries = parse(text);
    wipeBytes(text);
    for (Entry &entry : entries) {
        // The first of several lines with the same ID wins. The loop still runs to the end, so
        // that the other keys are wiped too.
        if (!found && entry.keyId == keyId)
            found = entry.key;
        wipeBytes(entry.key);
    }
    return found;
}

// Rewrites the file from its parsed entries, leaving out those with this ID and adding the new
// line at the end. Lines that parse() skips are not carried over.
bool KeyFileStore::store(const QString &keyId, const QByteArray &key)
{
    // Cleared before the checks, so that a refused key does not show the reason of an earlier
    // failure.
    m_storeError.clear();
    if (key.size() != PasswordKeySize || !usableKeyId(keyId))
        return false;
    QByteArray text;
    QFile file(m_path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            // Never replace a file that could not be read: it may hold other keys.
            m_storeError = file.errorString();
            return false;
        }
        text = file.readAll();
        file.close();
    }
    QList<Entry> entries = parse(text);
    wipeBytes(text);
    QByteArray out;
    for (Entry &entry : entries) {
        if (entry.keyId != keyId)
            out += line(entry.keyId, entry.key);
        wipeBytes(entry.key);
    }
    out += line(keyId, key);
    const bool ok = writeOwnerOnly(m_path, out, nullptr, &m_storeError);
    wipeBytes(out);
    return ok;
}

namespace {

const char *const SecretServiceName = "org.freedesktop.secrets";

// The keyring module's calls (libsecret); without the module no key is found or stored there.
template <typename Function>
Function keyringFunction(const char *name)
{
    // The cast is unchecked: the type a caller asks for must match the module's extern "C"
    // function exactly.
    return reinterpret_cast<Function>(moduleFunction(QStringLiteral("ambrell-keyring"), name));
}

} // namespace

bool SecretServiceKeyStore::isServiceAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QLatin1String(SecretServiceName);
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(name);
    if (registered.isValid() && registered.value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

std::optional<QByteArray> SecretServiceKeyStore::find(const QString &keyId)
{
    // The module allocates the secret and must free it, so nothing is looked up unless both
    // functions are there.
    const auto lookup = keyringFunction<char *(*)(const char *)>("ambrellSecretLookup");
    const auto release = keyringFunction<void (*)(char *)>("ambrellSecretFree");
    if (!lookup || !release)
        return std::nullopt;
    const QByteArray id = keyId.toUtf8();
    char *secret = lookup(id.constData());
    if (!secret)
        return std::nullopt; // missing, locked or the prompt was dismissed
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(secret), QByteArray::AbortOnBase64DecodingErrors);
    release(secret); // wipes
    if (!decoded || decoded.decoded.size() != PasswordKeySize) {
        wipeBytes(decoded.decoded);
        return std::nullopt;
    }
    return decoded.decoded;
}

bool SecretServiceKeyStore::store(const QString &keyId, const QByteArray &key)
{
    if (key.size() != PasswordKeySize || !usableKeyId(keyId))
        return false;
    const auto storeSecret = keyringFunction<bool (*)(const char *, const char *, const char *)>("ambrellSecretStore");
    if (!storeSecret)
        return false;
    // The module takes C strings, which end at the first zero byte; a raw key may contain one, its
    // Base64 text cannot.
    QByteArray encoded = key.toBase64();
    const QByteArray id = keyId.toUtf8();
    const bool ok = storeSecret(id.constData(), "Ambrell password key", encoded.constData());
    wipeBytes(encoded);
    return ok;
}

UserKeyStore::UserKeyStore(QString keyFilePath) : m_file(std::move(keyFilePath)) {}

// The optional tells three states apart: empty before the first use, a null pointer when no
// service was found, and a store. The bus is thus asked once per object, and a service that
// appears later is not noticed by it.
SecretServiceKeyStore *UserKeyStore::service()
{
    if (!m_service)
        m_service = SecretServiceKeyStore::isServiceAvailable() ? std::make_unique<SecretServiceKeyStore>() : nullptr;
    return m_service->get();
}

std::optional<QByteArray> UserKeyStore::find(const QString &keyId)
{
    if (SecretServiceKeyStore *secrets = service()) {
        if (auto key = secrets->find(keyId))
            return key;
    }
    return m_file.find(keyId);
}

bool UserKeyStore::store(const QString &keyId, const QByteArray &key)
{
    // The read-back runs only after the service has reported success; a failure at any of the
    // three steps leads to the file.
    if (SecretServiceKeyStore *secrets = service();
        secrets && secrets->store(keyId, key) && holdsKey(*secrets, keyId, key))
        return true;
    return m_file.store(keyId, key);
}
