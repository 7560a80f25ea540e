#include "data/passwordvault.h"

#include "data/database.h"
#include "platform/keystore.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <sodium.h>

namespace {

// The marker's key check: this text encrypted with the database's key.
const QLatin1String KeyCheckText("Ambrell password key");

QString newKeyId()
{
    QByteArray id(16, Qt::Uninitialized);
    randombytes_buf(id.data(), size_t(id.size()));
    return QString::fromLatin1(id.toHex());
}

bool opensCheck(const SecretKey &key, const QString &keyCheck)
{
    if (!key.isValid() || !PasswordCipher::isEncrypted(keyCheck))
        return false;
    const PasswordCipher::Opened opened = PasswordCipher::decrypt(key, keyCheck);
    return opened.status == PasswordCipher::Status::Ok && opened.text == KeyCheckText;
}

} // namespace

PasswordVault::PasswordVault(std::shared_ptr<KeyStore> keys, KeyIdSetting keyId)
    : m_keys(std::move(keys)), m_keyIdSetting(std::move(keyId))
{
}

PasswordVault::~PasswordVault() = default;
PasswordVault::PasswordVault(PasswordVault &&) noexcept = default;
PasswordVault &PasswordVault::operator=(PasswordVault &&) noexcept = default;

void PasswordVault::setKeyStore(std::shared_ptr<KeyStore> keys) { m_keys = std::move(keys); }

bool PasswordVault::readMarker(Database &db, std::optional<Marker> *marker, QString *error)
{
    Cursor c = db.select(QStringLiteral("SELECT KeyId, KeyCheck FROM PasswordProtection ORDER BY ID LIMIT 1"));
    if (!c.isValid()) {
        *error = db.lastError();
        return false;
    }
    marker->reset();
    if (c.next())
        *marker = Marker{c.text(QStringLiteral("KeyId")), c.text(QStringLiteral("KeyCheck"))};
    return true;
}

SecretKey PasswordVault::findKey(const Marker &marker) const
{
    if (!m_keys || marker.keyId.isEmpty())
        return {};
    std::optional<QByteArray> bytes = m_keys->find(marker.keyId);
    if (!bytes)
        return {};
    SecretKey key = SecretKey::fromBytes(*bytes);
    wipeBytes(*bytes);
    return opensCheck(key, marker.keyCheck) ? std::move(key) : SecretKey();
}

PasswordVault::CheckResult PasswordVault::check(Database &db)
{
    m_state = State::Closed;
    m_key = SecretKey();
    m_marker.reset();
    m_damageReported = false;
    QString error;
    if (!readMarker(db, &m_marker, &error)) {
        // Unknown whether the file is protected: write nothing under a guess.
        m_state = State::Locked;
        return {Finding::ProtectFailed, error};
    }
    if (!m_marker)
        return protectDatabase(db);
    m_key = findKey(*m_marker);
    m_state = m_key.isValid() ? State::Unlocked : State::Locked;
    return {m_key.isValid() ? Finding::None : Finding::KeyMissing, {}};
}

PasswordVault PasswordVault::forFile(Database &other) const
{
    PasswordVault reader(m_keys, {});
    QString error;
    // An older file has no PasswordProtection table: it was never protected, its passwords are
    // clear text. Only a failed read of an existing table leaves the source locked.
    Cursor table = other.select(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'PasswordProtection' COLLATE NOCASE"));
    if (!table.isValid()) {
        reader.m_state = State::Locked;
        return reader;
    }
    if (!table.next()) {
        if (table.hasError()) {
            reader.m_state = State::Locked;
            return reader;
        }
        reader.m_state = State::Clear;
        return reader;
    }
    if (!reader.readMarker(other, &reader.m_marker, &error)) {
        reader.m_state = State::Locked;
        return reader;
    }
    if (!reader.m_marker) {
        reader.m_state = State::Clear;
        return reader;
    }
    reader.m_key = reader.findKey(*reader.m_marker);
    reader.m_state = reader.m_key.isValid() ? State::Unlocked : State::Locked;
    return reader;
}

bool PasswordVault::keepKey(const QString &keyId, const QByteArray &bytes, QString *error)
{
    // Nothing is encrypted with a key that is not where the next start looks for it.
    if (m_keys->store(keyId, bytes) && holdsKey(*m_keys, keyId, bytes))
        return true;
    if (error)
        *error = m_keys->storeError();
    return false;
}

SecretKey PasswordVault::userKey(QString *keyId, QString *error)
{
    if (!m_keys)
        return {};
    const QString stored = m_keyIdSetting.read ? m_keyIdSetting.read() : QString();
    if (!stored.isEmpty()) {
        if (std::optional<QByteArray> bytes = m_keys->find(stored)) {
            SecretKey key = SecretKey::fromBytes(*bytes);
            wipeBytes(*bytes);
            if (key.isValid()) {
                *keyId = stored;
                return key;
            }
        }
    }
    // A key under a new ID: a key that went missing is never replaced under its old ID, so a
    // database protected with it unlocks again once that key is loaded.
    SecretKey key = SecretKey::generate();
    const QString id = newKeyId();
    QByteArray bytes = key.toBytes();
    const bool stored_ = key.isValid() && keepKey(id, bytes, error);
    wipeBytes(bytes);
    if (!stored_)
        return {};
    if (m_keyIdSetting.write)
        m_keyIdSetting.write(id);
    *keyId = id;
    return key;
}

PasswordVault::CheckResult PasswordVault::protectDatabase(Database &db)
{
    // Until the passwords are protected they stay as they are, and new ones are stored as typed.
    m_state = State::Clear;
    QString keyId;
    QString keyError;
    SecretKey key = userKey(&keyId, &keyError);
    if (!key.isValid())
        return {Finding::NoKeyStore, keyError};

    Transaction transaction(db);
    if (!transaction.isActive())
        return {Finding::ProtectFailed, db.lastError()};
    QList<std::pair<qint64, QString>> rows;
    {
        Cursor c = db.select(QStringLiteral("SELECT ID, Passwords FROM Passwords WHERE Passwords <> ''"));
        if (!c.isValid())
            return {Finding::ProtectFailed, db.lastError()};
        while (c.next()) {
            // Ciphertext is never encrypted a second time: it came with the rows of a protected
            // file and reads under its own key or as damaged, never as a password "ENC1:...".
            const QString value = c.text(QStringLiteral("Passwords"));
            if (!PasswordCipher::isEncrypted(value))
                rows.append({c.id(), value});
        }
    }
    QSqlQuery update(db.connection());
    if (!update.prepare(QStringLiteral("UPDATE Passwords SET Passwords = ? WHERE ID = ?")))
        return {Finding::ProtectFailed, update.lastError().text()};
    for (const auto &[id, clear] : rows) {
        update.bindValue(0, PasswordCipher::encrypt(key, clear));
        update.bindValue(1, id);
        if (!update.exec())
            return {Finding::ProtectFailed, update.lastError().text()};
    }
    update.finish();
    const QString keyCheck = PasswordCipher::encrypt(key, KeyCheckText);
    if (!db.exec(QStringLiteral("INSERT INTO PasswordProtection (KeyId, KeyCheck) VALUES (?, ?)"), {keyId, keyCheck}))
        return {Finding::ProtectFailed, db.lastError()};
    if (!transaction.commit())
        return {Finding::ProtectFailed, db.lastError()};
    m_marker = Marker{keyId, keyCheck};
    m_key = std::move(key);
    m_state = State::Unlocked;
    return {};
}

std::optional<QString> PasswordVault::protect(const QString &clear) const
{
    switch (m_state) {
    case State::Unlocked: return PasswordCipher::encrypt(m_key, clear);
    case State::Clear:
        // Stored in the clear, a value that looks like ciphertext would read as damaged for good
        // and the later protection would skip it; the caller refuses it instead.
        if (PasswordCipher::isEncrypted(clear))
            return std::nullopt;
        return clear.isNull() ? QString(QLatin1String("")) : clear;
    case State::Locked:
    case State::Closed: break;
    }
    return std::nullopt;
}

bool PasswordVault::refusesInClear(const QString &clear) const
{
    return m_state == State::Clear && PasswordCipher::isEncrypted(clear);
}

PasswordVault::Revealed PasswordVault::reveal(const QString &stored) const
{
    if (stored.isEmpty())
        return {RevealStatus::Ok, QString(QLatin1String(""))};
    switch (m_state) {
    case State::Unlocked: {
        PasswordCipher::Opened opened = PasswordCipher::decrypt(m_key, stored);
        if (opened.status == PasswordCipher::Status::Ok)
            return {RevealStatus::Ok, std::move(opened.text)};
        return {RevealStatus::Damaged, {}};
    }
    case State::Clear:
        // Ciphertext without a marker has no key to open it; it is never passed on as a password.
        if (PasswordCipher::isEncrypted(stored))
            return {RevealStatus::Damaged, {}};
        return {RevealStatus::Ok, stored};
    case State::Locked:
    case State::Closed: break;
    }
    return {RevealStatus::Locked, {}};
}

bool PasswordVault::reportDamageOnce(const Revealed &revealed)
{
    if (revealed.status != RevealStatus::Damaged || m_damageReported)
        return false;
    m_damageReported = true;
    return true;
}

PasswordVault::KeyFileResult PasswordVault::saveKeyFile(const QString &path, QString *error) const
{
    if (m_state != State::Unlocked || !m_marker)
        return KeyFileResult::NoKey;
    QByteArray bytes = m_key.toBytes();
    QByteArray line = KeyFileStore::line(m_marker->keyId, bytes);
    wipeBytes(bytes);
    bool modesHeld = true;
    const bool ok = KeyFileStore::writeOwnerOnly(path, line, &modesHeld, error);
    wipeBytes(line);
    if (!ok)
        return KeyFileResult::WriteFailed;
    return modesHeld ? KeyFileResult::Ok : KeyFileResult::OkWithoutModes;
}

PasswordVault::KeyFileResult PasswordVault::loadKeyFile(const QString &path, QString *error)
{
    if (!m_marker)
        return KeyFileResult::WrongKey;
    QFile file(path);
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return KeyFileResult::WrongKey;
    // A key file is a few lines; anything much larger is not one.
    QByteArray text = file.read(64 * 1024);
    QList<KeyFileStore::Entry> entries = KeyFileStore::parse(text);
    wipeBytes(text);
    SecretKey found;
    for (KeyFileStore::Entry &entry : entries) {
        if (!found.isValid()) {
            SecretKey key = SecretKey::fromBytes(entry.key);
            if (opensCheck(key, m_marker->keyCheck))
                found = std::move(key);
        }
        wipeBytes(entry.key);
    }
    if (!found.isValid())
        return KeyFileResult::WrongKey;
    // Stored under the marker's ID, where the next opening looks for it. A key that cannot be
    // kept unlocks nothing: passwords typed meanwhile would be encrypted with it, and the next
    // start would find them locked again without a word.
    QByteArray bytes = found.toBytes();
    const bool stored = m_keys && keepKey(m_marker->keyId, bytes, error);
    wipeBytes(bytes);
    if (!stored)
        return KeyFileResult::StoreFailed;
    m_key = std::move(found);
    m_state = State::Unlocked;
    return KeyFileResult::Ok;
}
