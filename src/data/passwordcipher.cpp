/*
 * Holds a secret key in libsodium's guarded memory and uses it to seal passwords as text and open
 * them again. A sealed value is a marker followed by the Base64 form of nonce, authentication tag
 * and ciphertext. Values without a marker pass through decryption unchanged, so clear and sealed
 * ones can stand side by side. Each path that allocates or encrypts initialises the library first.
 */
#include "data/passwordcipher.h"

#include <sodium.h>

#include <cstring>
#include <mutex>

namespace {

const QLatin1String CurrentPrefix("ENC1:");

void initSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            qFatal("libsodium could not be initialised");
    });
}

} // namespace

static_assert(SecretKey::Size == crypto_secretbox_KEYBYTES);

SecretKey::SecretKey() = default;

SecretKey::~SecretKey()
{
    if (m_bytes)
        sodium_free(m_bytes); // wipes before freeing
}

// The source gives up its pointer, or both destructors would free the same memory.
SecretKey::SecretKey(SecretKey &&other) noexcept : m_bytes(other.m_bytes) { other.m_bytes = nullptr; }

SecretKey &SecretKey::operator=(SecretKey &&other) noexcept
{
    if (this != &other) {
        if (m_bytes)
            sodium_free(m_bytes);
        m_bytes = other.m_bytes;
        other.m_bytes = nullptr;
    }
    return *this;
}

SecretKey SecretKey::generate()
{
    initSodium();
    SecretKey key;
    key.m_bytes = static_cast<unsigned char *>(sodium_malloc(Size));
    // sodium_malloc may return null; the key then holds no bytes.
    if (key.m_bytes)
        crypto_secretbox_keygen(key.m_bytes);
    return key;
}

SecretKey SecretKey::fromBytes(const QByteArray &bytes)
{
    initSodium();
    SecretKey key;
    // Bytes of the wrong length give an empty key, never a padded or shortened one.
    if (bytes.size() != Size)
        return key;
    key.m_bytes = static_cast<unsigned char *>(sodium_malloc(Size));
    if (key.m_bytes)
        std::memcpy(key.m_bytes, bytes.constData(), Size);
    return key;
}

QByteArray SecretKey::toBytes() const
{
    if (!m_bytes)
        return {};
    return QByteArray(reinterpret_cast<const char *>(m_bytes), Size);
}

bool PasswordCipher::isEncrypted(const QString &stored)
{
    if (!stored.startsWith(QLatin1String("ENC")))
        return false;
    qsizetype i = 3;
    while (i < stored.size() && stored.at(i).isDigit())
        ++i;
    // Needs at least one digit and then a colon: "ENC1:" stops at index 4 and matches, "ENC:" does
    // not.
    return i > 3 && i < stored.size() && stored.at(i) == QLatin1Char(':');
}

QString PasswordCipher::encrypt(const SecretKey &key, const QString &clear)
{
    // An empty password stays empty without a marker, so decrypt hands it back as it is.
    if (clear.isEmpty())
        return QString(QLatin1String(""));
    initSodium();
    const QByteArray plain = clear.toUtf8();
    // With a 24-byte nonce and a 16-byte tag, 8 bytes of text make 48 bytes, or 64 Base64
    // characters.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // The nonce must be new for each message under the same key; it is no secret and travels in
    // front.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          quint64(plain.size()), nonce, key.data());
    return CurrentPrefix + QString::fromLatin1(sealed.toBase64());
}

PasswordCipher::Opened PasswordCipher::decrypt(const SecretKey &key, const QString &stored)
{
    if (!isEncrypted(stored))
        return {Status::Ok, stored};
    // A marker with another number is reported as not opened instead of being shown as clear text.
    if (!stored.startsWith(CurrentPrefix))
        return {};
    const QByteArray encoded = QStringView(stored).mid(CurrentPrefix.size()).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QByteArray &sealed = *decoded;
    const qsizetype headerSize = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // The size check also keeps the length of the plain text below from going negative.
    if (sealed.size() < headerSize || !key.isValid())
        return {};
    initSodium();
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - headerSize, Qt::Uninitialized);
    // Fails when the key is wrong or any sealed byte was changed, so no altered text gets out.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - crypto_secretbox_NONCEBYTES), nonce, key.data())
        != 0)
        return {};
    Opened opened{Status::Ok, QString::fromUtf8(plain)};
    wipeBytes(plain);
    return opened;
}
