#pragma once

#include "data/passwordcipher.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Database;
class KeyStore;

// The passwords of one open database. A database is protected once its table
// PasswordProtection holds a marker: the key's ID and the key's encryption of a fixed text. The
// first opening without a marker encrypts every stored password with the user's key (one key
// per user, reused for every database) and sets the marker, in one transaction.
class PasswordVault
{
public:
    enum class State {
        Closed,   // nothing checked yet
        Unlocked, // marker present, its key is here
        Locked,   // marker present, its key is missing or wrong: nothing decrypts, nothing is written
        Clear,    // no marker: passwords are stored as typed (no usable key store this run, a
                  // failed migration, or another file read through forFile)
    };
    // What the check at an opening found; the caller tells the user once.
    enum class Finding { None, KeyMissing, ProtectFailed, NoKeyStore };
    struct CheckResult
    {
        Finding finding = Finding::None;
        QString error; // the database's own text for ProtectFailed; why the key was not kept for NoKeyStore
    };
    enum class RevealStatus { Ok, Locked, Damaged };
    struct Revealed
    {
        RevealStatus status = RevealStatus::Ok;
        QString text; // empty unless Ok
        bool ok() const { return status == RevealStatus::Ok; }
    };
    // OkWithoutModes: saved where the file system cannot make it owner-only (a FAT/exFAT stick).
    enum class KeyFileResult { Ok, NoKey, WriteFailed, WrongKey, StoreFailed, OkWithoutModes };

    // Where the ID of the user's key is kept (the setting Passwords\KeyId).
    struct KeyIdSetting
    {
        std::function<QString()> read;
        std::function<void(const QString &)> write;
    };

    PasswordVault(std::shared_ptr<KeyStore> keys, KeyIdSetting keyId);
    ~PasswordVault();
    PasswordVault(PasswordVault &&) noexcept;
    PasswordVault &operator=(PasswordVault &&) noexcept;

    // Replaces the key store (tests, and the composition root); takes effect at the next check.
    void setKeyStore(std::shared_ptr<KeyStore> keys);

    // Checks the database just opened: unlocks, locks, or protects it.
    CheckResult check(Database &db);
    // A reader of another database file with its own marker, sharing this vault's keys. It never
    // changes that file: a source without marker reads as clear text.
    PasswordVault forFile(Database &other) const;

    State state() const { return m_state; }
    bool isLocked() const { return m_state == State::Locked || m_state == State::Closed; }

    // The text to store for a password typed by the user; none while locked, so no caller
    // writes over ciphertext it cannot read. Empty stays empty.
    std::optional<QString> protect(const QString &clear) const;
    // Without a key store a value that looks like ciphertext ("ENC1:...") is not stored in the
    // clear (it would read as damaged for good): protect refuses it.
    bool refusesInClear(const QString &clear) const;
    // The password of a stored value. A value without prefix is clear text written by an older
    // build; a damaged or unknown "ENC" value is Damaged, shown empty.
    Revealed reveal(const QString &stored) const;
    // True the first time it is asked after a damaged value, once per opening: the caller reports it.
    bool reportDamageOnce(const Revealed &revealed);

    // Writes the open database's key to `path` as a key-file line, owner-only; on WriteFailed the
    // old file is as it was and `*error` says why.
    KeyFileResult saveKeyFile(const QString &path, QString *error = nullptr) const;
    // Reads a key file, takes the key that opens this database's marker, stores it and unlocks;
    // on StoreFailed nothing is unlocked and `*error` says why the key was not kept.
    KeyFileResult loadKeyFile(const QString &path, QString *error = nullptr);

private:
    struct Marker
    {
        QString keyId;
        QString keyCheck;
    };
    bool readMarker(Database &db, std::optional<Marker> *marker, QString *error);
    SecretKey findKey(const Marker &marker) const;
    CheckResult protectDatabase(Database &db);
    // The user's key, made and stored when missing; invalid (and `*error` why) when no key store
    // takes it.
    SecretKey userKey(QString *keyId, QString *error);
    // Stores the key and finds it there again.
    bool keepKey(const QString &keyId, const QByteArray &bytes, QString *error);

    std::shared_ptr<KeyStore> m_keys;
    KeyIdSetting m_keyIdSetting;
    State m_state = State::Closed;
    SecretKey m_key;
    std::optional<Marker> m_marker;
    bool m_damageReported = false;
};
