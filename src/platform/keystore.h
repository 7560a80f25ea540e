#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// The length of a password key in bytes.
inline constexpr int PasswordKeySize = 32;

// Overwrites the bytes of a buffer that held key material.
void wipeBytes(QByteArray &bytes);

// Where the user's password keys are kept, by key ID. Keys of another length than
// PasswordKeySize are refused.
class KeyStore
{
public:
    virtual ~KeyStore() = default;
    // The key stored under `keyId`; none when it is missing or could not be read (a dismissed
    // keyring prompt counts as missing).
    virtual std::optional<QByteArray> find(const QString &keyId) = 0;
    virtual bool store(const QString &keyId, const QByteArray &key) = 0;
    // Why the last store() failed, in the user's words ("The disk is full."); empty when unknown.
    virtual QString storeError() const { return {}; }
};

// Whether `keys` gives back exactly `key` under `keyId`: a store may say it took a key it then
// does not give back (a keyring locked or reset, a file left short).
bool holdsKey(KeyStore &keys, const QString &keyId, const QByteArray &key);

// Keys held for the run only.
class MemoryKeyStore final : public KeyStore
{
public:
    ~MemoryKeyStore() override;
    std::optional<QByteArray> find(const QString &keyId) override;
    bool store(const QString &keyId, const QByteArray &key) override;

private:
    QHash<QString, QByteArray> m_keys;
};

// A key file: one line "<key id> <base64 key>" per key, readable and writable by its owner only.
// Broken lines and keys of the wrong length are skipped.
class KeyFileStore final : public KeyStore
{
public:
    explicit KeyFileStore(QString path);
    // "password-keys" in the user's configuration folder.
    static QString defaultPath();

    const QString &path() const { return m_path; }
    std::optional<QByteArray> find(const QString &keyId) override;
    // Adds the key or replaces the one stored under the same ID; the file is replaced whole.
    bool store(const QString &keyId, const QByteArray &key) override;
    QString storeError() const override { return m_storeError; }

    struct Entry
    {
        QString keyId;
        QByteArray key;
    };
    // The usable lines of a key file's text, in order.
    static QList<Entry> parse(const QByteArray &text);
    static QByteArray line(const QString &keyId, const QByteArray &key);
    // Writes `text` to `path` owner-only, whole and read back, or not at all (the old file as it
    // was; `*error` says why). With `modesHeld` given (a file the user chose), a file system that
    // refuses the owner-only mode (FAT and exFAT sticks) still gets the file and `*modesHeld` is
    // false; without it, such a refusal fails the write.
    static bool writeOwnerOnly(const QString &path, const QByteArray &text, bool *modesHeld = nullptr,
                               QString *error = nullptr);

private:
    QString m_path;
    QString m_storeError;
};

// The desktop's secret service (libsecret), schema "org.halvex.Ambrell.PasswordKey".
class SecretServiceKeyStore final : public KeyStore
{
public:
    // A secret service is registered or can be started on the session bus. Asks the bus only,
    // so it returns at once where no session bus or no service exists.
    static bool isServiceAvailable();

    std::optional<QByteArray> find(const QString &keyId) override;
    bool store(const QString &keyId, const QByteArray &key) override;
};

// The user's keys: the secret service when one runs, else the key file. Lookup tries both, so a
// key written to the file before a keyring was installed is still found; a new key goes to the
// secret service when one runs, else (or when it refuses) to the file. The service is looked for
// at the first use, not at construction.
class UserKeyStore final : public KeyStore
{
public:
    explicit UserKeyStore(QString keyFilePath = KeyFileStore::defaultPath());
    std::optional<QByteArray> find(const QString &keyId) override;
    // A key the secret service says it took is looked up there again; when it is not found, it
    // goes to the file.
    bool store(const QString &keyId, const QByteArray &key) override;
    QString storeError() const override { return m_file.storeError(); }

private:
    SecretServiceKeyStore *service();

    KeyFileStore m_file;
    std::optional<std::unique_ptr<SecretServiceKeyStore>> m_service;
};
