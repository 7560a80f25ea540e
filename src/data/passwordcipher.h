#pragma once

#include "platform/keystore.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A password key held in memory that is locked against swapping and wiped when released.
class SecretKey
{
public:
    static constexpr int Size = 32;

    SecretKey();
    ~SecretKey();
    SecretKey(SecretKey &&other) noexcept;
    SecretKey &operator=(SecretKey &&other) noexcept;
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;

    // A fresh random key.
    static SecretKey generate();
    // The key in `bytes`, which must hold exactly Size bytes; invalid otherwise.
    static SecretKey fromBytes(const QByteArray &bytes);

    bool isValid() const { return m_bytes != nullptr; }
    // A copy for a key store; the caller wipes it (wipeBytes) when done.
    QByteArray toBytes() const;
    const unsigned char *data() const { return m_bytes; }

private:
    unsigned char *m_bytes = nullptr;
};

// Encrypts stored passwords: "ENC1:" + base64(nonce + secretbox), a random nonce per value. An
// empty password stays empty, so the lists and menus that test for one work on stored text.
class PasswordCipher
{
public:
    enum class Status { Ok, Damaged };
    struct Opened
    {
        Status status = Status::Damaged;
        QString text;
    };

    // Encrypts under `key` (which must be valid).
    static QString encrypt(const SecretKey &key, const QString &clear);
    // Damaged for a value that fails authentication, is cut short, is not base64 or carries a
    // format this build does not know; never bytes of a failed box. Text without the "ENC"
    // prefix is not encrypted and comes back as it is.
    static Opened decrypt(const SecretKey &key, const QString &stored);
    // The stored text carries an encryption prefix ("ENC" + digits + ":").
    static bool isEncrypted(const QString &stored);
};
