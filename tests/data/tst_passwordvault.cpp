/*
 * Tests password protection from the bottom up: the cipher for single values, the stores that keep
 * keys, and the vault that applies both to a database. The vault gets a key store and two
 * functions that read and write the current key id. check() examines an opened database, encrypts
 * clear passwords where it can and sets the state by which reveal() and protect() then act, so the
 * tests call it before those two. The databases lie in one temporary directory shared by the whole
 * run, while the key id is cleared before each test.
 */
#include "../support/filehash.h"
#include "data/database.h"
#include "data/passwordcipher.h"
#include "data/passwordvault.h"
#include "data/schema.h"
#include "platform/keystore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Readable and writable by the owner, by no one else.
bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The masks are needed because Qt also reports flags for the current user, which would spoil a
    // comparison of the whole value. Mode 0600 passes; 0700 fails through ExeOwner, 0640 through
    // ReadGroup.
    return (p & owner) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner) && !(p & others);
}

// A key of the right length made of one repeated byte, so that a test can tell keys apart by their
// letter; 'a' and 'A' are different keys.
QByteArray keyBytes(char fill) { return QByteArray(PasswordKeySize, fill); }

// A keyring that says it took a key and then does not give it back (a locked or reset
// collection, a service that lost it).
class ForgetfulKeyStore final : public KeyStore
{
public:
    std::optional<QByteArray> find(const QString &) override { return std::nullopt; }
    bool store(const QString &, const QByteArray &) override { return true; }
};

} // namespace

class TestPasswordVault : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    QString m_keyId; // the setting Passwords\KeyId

    // The functions capture this, so a vault works on m_keyId itself: tests see the id it writes,
    // and a vault must not outlive the test object.
    PasswordVault::KeyIdSetting keyIdSetting()
    {
        return {[this] { return m_keyId; }, [this](const QString &id) { m_keyId = id; }};
    }

    // A new database file holding these passwords as clear text, as an older build wrote them.
    QString olderDatabase(const QStringList &passwords)
    {
        // The directory lasts for the whole run, so the counter gives each database a name of its
        // own: db1.abx, db2.abx and so on.
        const QString path = m_dir.filePath(QStringLiteral("db%1.abx").arg(++m_files));
        // QVERIFY returns without a value and cannot be used in a function with a result, so a
        // failed step is reported as an empty path.
        if (!createEmptyDatabase(path))
            return {};
        Database db;
        if (!db.open(path, true).ok())
            return {};
        for (const QString &p : passwords) {
            RowValues row;
            row.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Passwords"), p);
            if (!db.append(QStringLiteral("Passwords"), row))
                return {};
        }
        return path;
    }

    // The raw column, not decrypted. Ordering by ID makes index i the i-th password given to
    // olderDatabase, which the tests rely on.
    static QStringList stored(Database &db)
    {
        QStringList out;
        Cursor c = db.select(QStringLiteral("SELECT Passwords FROM Passwords ORDER BY ID"));
        while (c.next())
            out << c.text(QStringLiteral("Passwords"));
        return out;
    }

    static int markers(Database &db)
    {
        Cursor c = db.select(QStringLiteral("SELECT COUNT(*) AS n FROM PasswordProtection"));
        // -1 sets a query that gave no row apart from a marker table that is empty.
        return c.next() ? int(c.integer(QStringLiteral("n"))) : -1;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // QtTest runs this before each test function, so no test inherits the key id of the one before
    // it.
    void init() { m_keyId.clear(); }

    void cipherRoundTrip()
    {
        const SecretKey key = SecretKey::generate();
        QVERIFY(key.isValid());
        // Letters outside ASCII and a character beyond U+FFFF, which takes two UTF-16 units, show
        // that the text survives its conversion to bytes and back.
        const QString clear = QStringLiteral("p\u00e4ss w\u00f6rd \U0001F511");
        const QString a = PasswordCipher::encrypt(key, clear);
        const QString b = PasswordCipher::encrypt(key, clear);
        QVERIFY(a.startsWith(QLatin1String("ENC1:")));
        QVERIFY(a != b); // a fresh nonce per value
        QCOMPARE(PasswordCipher::decrypt(key, a).text, clear);
        QCOMPARE(PasswordCipher::decrypt(key, b).status, PasswordCipher::Status::Ok);
        // An empty password stays empty and gets no prefix, so blank entries can be recognised
        // without a key.
        QCOMPARE(PasswordCipher::encrypt(key, QString()), QString(QLatin1String("")));
        // A key of the wrong length is refused, not padded.
        QVERIFY(!SecretKey::fromBytes(QByteArray(31, 'k')).isValid());
    }

    void damagedValues_data()
    {
        QTest::addColumn<QString>("stored");
        const SecretKey key = SecretKey::fromBytes(keyBytes('k'));
        const QString good = PasswordCipher::encrypt(key, QStringLiteral("secret"));
        // Five characters are the prefix ENC1:, and the rest is the base64 of the sealed bytes.
        QByteArray sealed = QByteArray::fromBase64(good.mid(5).toLatin1());
        // Flipping one bit leaves the length and the base64 valid, so nothing but the
        // authentication of the content can notice it.
        sealed[sealed.size() - 1] = char(sealed.at(sealed.size() - 1) ^ 1);
        QTest::newRow("bad base64") << QStringLiteral("ENC1:@@not base64@@");
        // The 30 bytes are valid base64, so the refusal has to come after decoding.
        QTest::newRow("short") << QStringLiteral("ENC1:") + QString::fromLatin1(QByteArray(30, 'x').toBase64());
        // A prefix with nothing behind it must not pass for an empty password.
        QTest::newRow("empty box") << QStringLiteral("ENC1:");
        QTest::newRow("failed tag") << QStringLiteral("ENC1:") + QString::fromLatin1(sealed.toBase64());
        QTest::newRow("unknown format") << QStringLiteral("ENC2:") + good.mid(5);
        // An intact value sealed with another key gives the same status as a damaged one, as the
        // cipher alone cannot tell the two apart.
        QTest::newRow("other key")
            << PasswordCipher::encrypt(SecretKey::fromBytes(keyBytes('o')), QStringLiteral("secret"));
    }
    void damagedValues()
    {
        QFETCH(QString, stored);
        // The same key that sealed the good value in damagedValues_data, so apart from the row
        // "other key" each failure comes from the text itself.
        const PasswordCipher::Opened opened = PasswordCipher::decrypt(SecretKey::fromBytes(keyBytes('k')), stored);
        QCOMPARE(opened.status, PasswordCipher::Status::Damaged);
        QVERIFY(opened.text.isEmpty());
    }

    void memoryKeyStore()
    {
        MemoryKeyStore store;
        QVERIFY(!store.find(QStringLiteral("a")));
        QVERIFY(store.store(QStringLiteral("a"), keyBytes('a')));
        QVERIFY(!store.store(QStringLiteral("b"), QByteArray(16, 'b')));
        // An id with a space is refused: in the key file a space separates the id from the key,
        // and the memory store keeps to the same rule.
        QVERIFY(!store.store(QStringLiteral("has space"), keyBytes('c')));
        QCOMPARE(store.find(QStringLiteral("a")), keyBytes('a'));
        QVERIFY(!store.find(QStringLiteral("b")));
    }

    void keyFileStore()
    {
        // The directories config and Halvex do not exist yet, so the first store() has to create
        // them.
        const QString path = m_dir.filePath(QStringLiteral("config/Halvex/password-keys"));
        KeyFileStore store(path);
        // A file that does not exist counts as one without keys.
        QVERIFY(!store.find(QStringLiteral("a")));
        QVERIFY(store.store(QStringLiteral("a"), keyBytes('a')));
        QVERIFY(store.store(QStringLiteral("b"), keyBytes('b')));
        QVERIFY(store.store(QStringLiteral("a"), keyBytes('A'))); // replaced, b kept
        QVERIFY(!store.store(QStringLiteral("c"), QByteArray(16, 'c')));
        QVERIFY(ownerOnly(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        // Each line is an id, a space and the key in base64. Replacing a drops its old line and
        // appends the new one, which is why b now comes first.
        QCOMPARE(text, "b " + keyBytes('b').toBase64() + "\na " + keyBytes('A').toBase64() + '\n');
        QCOMPARE(store.find(QStringLiteral("a")), keyBytes('A'));
        // A second object has to read the file, so this shows that the key is on disk and not just
        // held by the first one.
        QCOMPARE(KeyFileStore(path).find(QStringLiteral("b")), keyBytes('b'));

        // Broken lines and keys of the wrong length are skipped; the usable lines still count.
        QVERIFY(KeyFileStore::writeOwnerOnly(path, "garbage\n\nx " + QByteArray(16, 'x').toBase64() + "\ny !!!!\n"
                                                       + "a b c\nz " + keyBytes('z').toBase64() + "\n"));
        QVERIFY(!store.find(QStringLiteral("x")));
        QVERIFY(!store.find(QStringLiteral("y")));
        QCOMPARE(store.find(QStringLiteral("z")), keyBytes('z'));
        // Adding a key rewrites a file that has broken lines in it; z must be carried over, or
        // storing one key would lose another.
        QVERIFY(store.store(QStringLiteral("n"), keyBytes('n')));
        QCOMPARE(store.find(QStringLiteral("z")), keyBytes('z'));
        QCOMPARE(store.find(QStringLiteral("n")), keyBytes('n'));
    }

    void secretServiceRoundTrip()
    {
        // tst_passwordvault_keyring runs this on a private keyring, where the service must serve.
        const bool privateKeyring = qEnvironmentVariableIsSet("AMBRELL_PRIVATE_KEYRING");
        // QFAIL returns from the test, so QSKIP is reached only without the variable: a missing
        // service is a failure on the private keyring and a skip elsewhere.
        if (!SecretServiceKeyStore::isServiceAvailable()) {
            if (privateKeyring)
                QFAIL("No secret service on the private session bus");
            QSKIP("No secret service on the session bus");
        }
        SecretServiceKeyStore store;
        // The key may land in the keyring of whoever runs the tests, and the test does not remove
        // it. The process id keeps it apart from other entries and from runs at the same time.
        const QString id = QStringLiteral("test-%1").arg(QCoreApplication::applicationPid());
        const bool stored = store.store(id, keyBytes('s'));
        if (!stored && !privateKeyring)
            QSKIP("The secret service refused the key (locked keyring)");
        QVERIFY(stored);
        QCOMPARE(store.find(id), keyBytes('s'));
    }

    void userKeyStoreWithoutService()
    {
        // With no service on the bus the file serves at once, without waiting on a call.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath(QStringLiteral("no-bus")).toLocal8Bit());
        // secretServiceRoundTrip runs earlier in this process and asks the same question, so a
        // connection may already exist; a changed address matters only to a new one.
        if (SecretServiceKeyStore::isServiceAvailable())
            QSKIP("The session bus was connected before the test changed it");
        const QString path = m_dir.filePath(QStringLiteral("user-keys"));
        UserKeyStore store(path);
        QVERIFY(store.store(QStringLiteral("u"), keyBytes('u')));
        // Reading through a separate KeyFileStore proves that the key went into the file and is
        // not just remembered by the UserKeyStore.
        QCOMPARE(KeyFileStore(path).find(QStringLiteral("u")), keyBytes('u'));
        QCOMPARE(store.find(QStringLiteral("u")), keyBytes('u'));
    }

    void newDatabaseIsProtected()
    {
        // Shared, so that the test can look into the store after handing it to the vault.
        auto keys = std::make_shared<MemoryKeyStore>();
        // Without passwords there is nothing to encrypt, but check() must still write the marker
        // and create a key.
        const QString path = olderDatabase({});
        Database db;
        QVERIFY(db.open(path, true).ok());
        PasswordVault vault(keys, keyIdSetting());
        QCOMPARE(vault.check(db).finding, PasswordVault::Finding::None);
        QCOMPARE(vault.state(), PasswordVault::State::Unlocked);
        QCOMPARE(markers(db), 1);
        QVERIFY(!m_keyId.isEmpty());
        QVERIFY(keys->find(m_keyId));
        const QString sealed = *vault.protect(QStringLiteral("abc"));
        QVERIFY(sealed.startsWith(QLatin1String("ENC1:")));
        QCOMPARE(vault.reveal(sealed).text, QStringLiteral("abc"));
        QCOMPARE(*vault.protect(QString()), QString(QLatin1String("")));

        // The same key serves the next database; opening again keeps the one marker.
        const QString keyId = m_keyId;
        const QString second = olderDatabase({QStringLiteral("x")});
        Database db2;
        QVERIFY(db2.open(second, true).ok());
        QCOMPARE(vault.check(db2).finding, PasswordVault::Finding::None);
        QCOMPARE(m_keyId, keyId);
        QCOMPARE(vault.check(db2).finding, PasswordVault::Finding::None);
        QCOMPARE(markers(db2), 1);
        QCOMPARE(vault.reveal(stored(db2).constFirst()).text, QStringLiteral("x"));
    }

    void olderDatabaseIsMigrated()
    {
        auto keys = std::make_shared<MemoryKeyStore>();
        const QStringList clear{QStringLiteral("one"), QString(), QStringLiteral("two"), QStringLiteral("three")};
        const QString path = olderDatabase(clear);
        Database db;
        QVERIFY(db.open(path, true).ok());
        PasswordVault vault(keys, keyIdSetting());
        QCOMPARE(vault.check(db).finding, PasswordVault::Finding::None);
        const QStringList after = stored(db);
        QCOMPARE(after.size(), 4);
        QVERIFY(after.at(1).isEmpty()); // empty stays empty
        for (int i : {0, 2, 3}) {
            QVERIFY(after.at(i).startsWith(QLatin1String("ENC1:")));
            QCOMPARE(vault.reveal(after.at(i)).text, clear.at(i));
        }
        QCOMPARE(markers(db), 1);

        // Rows that arrived already encrypted with this key, without their marker, keep their
        // ciphertext instead of being encrypted again.
        const QString cipher = after.at(0);
        const QString second = olderDatabase({});
        Database db2;
        QVERIFY(db2.open(second, true).ok());
        QVERIFY(db2.exec(QStringLiteral("INSERT INTO Passwords (Type, Passwords) VALUES ('1', ?)"), {cipher}));
        QCOMPARE(vault.check(db2).finding, PasswordVault::Finding::None);
        // Encrypting again would give different text because of the fresh nonce, so equal text
        // proves that the row was left alone.
        QCOMPARE(stored(db2), QStringList{cipher});
        QCOMPARE(vault.reveal(cipher).text, QStringLiteral("one"));

        // A value an older build wrote into a protected file reads as clear text.
        QCOMPARE(vault.reveal(QStringLiteral("typed elsewhere")).text, QStringLiteral("typed elsewhere"));
    }

    void failedMigrationRollsBackAndRetries()
    {
        auto keys = std::make_shared<MemoryKeyStore>();
        const QString path = olderDatabase({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        {
            // This scope ends the first connection before the hash is taken, so the hash already
            // covers the trigger and a later difference can only come from check().
            Database db;
            QVERIFY(db.open(path, true).ok());
            // The trigger lets row 1 be changed and stops at row 2. RAISE(ABORT) undoes just the
            // failing statement and leaves the transaction open, so restoring row 1 takes a
            // rollback by the migration itself.
            QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER fail_second BEFORE UPDATE ON Passwords WHEN OLD.ID = 2 "
                                           "BEGIN SELECT RAISE(ABORT, 'injected'); END")));
        }
        const QByteArray before = fileHash(path);
        Database db;
        QVERIFY(db.open(path, true).ok());
        PasswordVault vault(keys, keyIdSetting());
        const PasswordVault::CheckResult result = vault.check(db);
        QCOMPARE(result.finding, PasswordVault::Finding::ProtectFailed);
        QVERIFY(result.error.contains(QLatin1String("injected")));
        // Nothing changed: the passwords stay as they were for this run.
        QCOMPARE(vault.state(), PasswordVault::State::Clear);
        QCOMPARE(stored(db), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(vault.reveal(QStringLiteral("b")).text, QStringLiteral("b"));
        // In the state Clear, protect() hands ordinary text back as it is, so new entries match
        // the old ones in the file.
        QCOMPARE(*vault.protect(QStringLiteral("new")), QStringLiteral("new"));
        db.close();
        // The hash covers the whole file, so a leftover marker would show up as well as a changed
        // password.
        QCOMPARE(fileHash(path), before);

        // The next opening tries again.
        QVERIFY(db.open(path, true).ok());
        QVERIFY(db.exec(QStringLiteral("DROP TRIGGER fail_second")));
        // The same vault goes from Clear to Unlocked here: a failed attempt must not keep it from
        // trying again.
        QCOMPARE(vault.check(db).finding, PasswordVault::Finding::None);
        QCOMPARE(markers(db), 1);
        QCOMPARE(vault.reveal(stored(db).at(1)).text, QStringLiteral("b"));
    }

    void noKeyStoreLeavesPasswords()
    {
        const QString path = olderDatabase({QStringLiteral("a")});
        Database db;
        QVERIFY(db.open(path, true).ok());
        PasswordVault vault(nullptr, keyIdSetting());
        QCOMPARE(vault.check(db).finding, PasswordVault::Finding::NoKeyStore);
        QCOMPARE(vault.state(), PasswordVault::State::Clear);
        QCOMPARE(stored(db), QStringList{QStringLiteral("a")});
        // A marker would declare the file protected while its passwords are still clear text.
        QCOMPARE(markers(db), 0);
        QCOMPARE(*vault.protect(QStringLiteral("b")), QStringLiteral("b"));
        // Ciphertext without a marker is never handed on as a password.
        QCOMPARE(vault.reveal(QStringLiteral("ENC1:AAAA")).status, PasswordVault::RevealStatus::Damaged);
        // So a clear value that looks like it is never stored as it is: it would read as damaged.
        for (const QString &typed : {QStringLiteral("ENC1:hunter2"), QStringLiteral("ENC2019:summer")}) {
            QVERIFY(vault.refusesInClear(typed));
            // The result is an empty optional, which callers must tell apart from an optional
            // holding an empty string.
            QVERIFY(!vault.protect(typed));
        }
        // The refused texts have digits between ENC and the colon. This one has none, so it cannot
        // be taken for ciphertext and may be stored as typed.
        QVERIFY(!vault.refusesInClear(QStringLiteral("ENC:x")));
        QCOMPARE(*vault.protect(QStringLiteral("ENC:x")), QStringLiteral("ENC:x"));
    }

    void keyNotFoundAgainIsNotUsed()
    {
        const QString path = olderDatabase({QStringLiteral("a")});
        Database db;
        QVERIFY(db.open(path, true).ok());
        // store() reports success, so the vault finds out only by asking for the key again before
        // it encrypts. Skipping that step would leave passwords sealed with a key that nobody can
        // get back.
        PasswordVault vault(std::make_shared<ForgetfulKeyStore>(), keyIdSetting());
        QCOMPARE(vault.check(db).finding, PasswordVault::Finding::NoKeyStore);
        QCOMPARE(stored(db), QStringList{QStringLiteral("a")});
        QCOMPARE(markers(db), 0);
        // The id must stay unset too, or later openings would look for a key that was never kept.
        QVERIFY(m_keyId.isEmpty());
    }

    void lockedCopyAndKeyFiles()
    {
        auto keys = std::make_shared<MemoryKeyStore>();
        const QString path = olderDatabase({QStringLiteral("secret")});
        Database db;
        QVERIFY(db.open(path, true).ok());
        PasswordVault home(keys, keyIdSetting());
        QCOMPARE(home.check(db).finding, PasswordVault::Finding::None);
        const QString keyFile = m_dir.filePath(QStringLiteral("carried.key"));
        QCOMPARE(home.saveKeyFile(keyFile), PasswordVault::KeyFileResult::Ok);
        QVERIFY(ownerOnly(keyFile));
        // Closed before copying, so that the copy is made from a file no connection is still
        // writing to.
        db.close();

        // Another computer: the file without its key.
        const QString copy = m_dir.filePath(QStringLiteral("copy.abx"));
        QVERIFY(QFile::copy(path, copy));
        const QByteArray before = fileHash(copy);
        QVERIFY(db.open(copy, true).ok());
        auto otherKeys = std::make_shared<MemoryKeyStore>();
        QString otherKeyId;
        // A store and a key id of its own stand for the other computer. The functions refer to
        // local variables, which must be declared before the vault so that they outlive it.
        PasswordVault away(otherKeys, {[&] { return otherKeyId; }, [&](const QString &id) { otherKeyId = id; }});
        QCOMPARE(away.check(db).finding, PasswordVault::Finding::KeyMissing);
        QVERIFY(away.isLocked());
        const QString cipher = stored(db).constFirst();
        QCOMPARE(away.reveal(cipher).status, PasswordVault::RevealStatus::Locked);
        QVERIFY(away.reveal(cipher).text.isEmpty());
        // An empty value holds nothing to decrypt, so it reads as Ok even while the vault is
        // locked.
        QCOMPARE(away.reveal(QString()).status, PasswordVault::RevealStatus::Ok);
        // While locked, new text is refused, not passed through, which keeps clear passwords out
        // of a protected file.
        QVERIFY(!away.protect(QStringLiteral("typed")));
        QCOMPARE(away.saveKeyFile(m_dir.filePath(QStringLiteral("none.key"))), PasswordVault::KeyFileResult::NoKey);
        // With no key to save, not even an empty file may be left behind.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("none.key"))));
        db.close();
        QCOMPARE(fileHash(copy), before); // a locked opening writes nothing

        // A wrong key file is refused; the right one unlocks and is kept.
        QVERIFY(db.open(copy, true).ok());
        QCOMPARE(away.check(db).finding, PasswordVault::Finding::KeyMissing);
        const QString wrong = m_dir.filePath(QStringLiteral("wrong.key"));
        // The file names the right key id but holds other bytes, so matching the id is not enough:
        // the key itself has to be tested against the database.
        QVERIFY(KeyFileStore::writeOwnerOnly(wrong, KeyFileStore::line(m_keyId, keyBytes('w'))));
        QCOMPARE(away.loadKeyFile(wrong), PasswordVault::KeyFileResult::WrongKey);
        QCOMPARE(away.loadKeyFile(m_dir.filePath(QStringLiteral("missing.key"))), PasswordVault::KeyFileResult::WrongKey);
        // A named pipe is refused, not waited on until something writes to it.
        const QString pipe = m_dir.filePath(QStringLiteral("pipe.key"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QCOMPARE(away.loadKeyFile(pipe), PasswordVault::KeyFileResult::WrongKey);
        // None of the refused files may have changed the state.
        QVERIFY(away.isLocked());
        QCOMPARE(away.loadKeyFile(keyFile), PasswordVault::KeyFileResult::Ok);
        QCOMPARE(away.state(), PasswordVault::State::Unlocked);
        QCOMPARE(away.reveal(cipher).text, QStringLiteral("secret"));
        // The key is kept under the id that the database was protected with, so the check() below
        // finds it without the key file.
        QVERIFY(otherKeys->find(m_keyId));
        QCOMPARE(away.check(db).finding, PasswordVault::Finding::None);
    }

    void damagedReportedOncePerOpening()
    {
        auto keys = std::make_shared<MemoryKeyStore>();
        const QString path = olderDatabase({});
        Database db;
        QVERIFY(db.open(path, true).ok());
        PasswordVault vault(keys, keyIdSetting());
        vault.check(db);
        // AAAA is valid base64 for three bytes, far too few for a sealed value.
        const PasswordVault::Revealed damaged = vault.reveal(QStringLiteral("ENC1:AAAA"));
        QCOMPARE(damaged.status, PasswordVault::RevealStatus::Damaged);
        QVERIFY(damaged.text.isEmpty());
        // An intact value gives no report and must not use up the one report allowed per opening,
        // which the next line still needs.
        QVERIFY(!vault.reportDamageOnce(vault.reveal(QStringLiteral("ok"))));
        QVERIFY(vault.reportDamageOnce(damaged));
        // A different damaged value in the same opening stays silent: the limit is per opening,
        // not per value.
        QVERIFY(!vault.reportDamageOnce(vault.reveal(QStringLiteral("ENC9:x"))));
        // A new check() counts as a new opening and allows one report again.
        vault.check(db);
        QVERIFY(vault.reportDamageOnce(damaged));
    }

    void forFileReadsItsOwnMarker()
    {
        auto keys = std::make_shared<MemoryKeyStore>();
        const QString ours = olderDatabase({});
        Database db;
        QVERIFY(db.open(ours, true).ok());
        PasswordVault vault(keys, keyIdSetting());
        vault.check(db);

        // A clear-text source stays as it is.
        const QString clearPath = olderDatabase({QStringLiteral("plain")});
        Database clearSource;
        QVERIFY(clearSource.open(clearPath, false).ok());
        // forFile() gives a separate reader for another database and leaves the state of the vault
        // itself alone.
        const PasswordVault clearReader = vault.forFile(clearSource);
        QCOMPARE(clearReader.state(), PasswordVault::State::Clear);
        QCOMPARE(clearReader.reveal(stored(clearSource).constFirst()).text, QStringLiteral("plain"));
        // Unlike check(), forFile() must not convert the file it reads: no marker is written.
        QCOMPARE(markers(clearSource), 0);

        // A protected source under a key of its own that is here.
        auto sourceKeys = std::make_shared<MemoryKeyStore>();
        QString sourceKeyId;
        // This vault keeps its key in a store of its own, so the first vault cannot know it yet.
        PasswordVault sourceVault(sourceKeys, {[&] { return sourceKeyId; }, [&](const QString &id) { sourceKeyId = id; }});
        const QString protectedPath = olderDatabase({QStringLiteral("hidden")});
        Database protectedSource;
        QVERIFY(protectedSource.open(protectedPath, false).ok());
        sourceVault.check(protectedSource);
        const QString cipher = stored(protectedSource).constFirst();
        QCOMPARE(vault.forFile(protectedSource).reveal(cipher).status, PasswordVault::RevealStatus::Locked);
        // Copying the key under the id used by the source is enough: forFile() looks it up by that
        // id, not by the one in our own setting.
        QVERIFY(keys->store(sourceKeyId, *sourceKeys->find(sourceKeyId)));
        // A new reader is made because the state is settled when forFile() is called; the one
        // above was created before the key was there.
        const PasswordVault reader = vault.forFile(protectedSource);
        QCOMPARE(reader.state(), PasswordVault::State::Unlocked);
        QCOMPARE(reader.reveal(cipher).text, QStringLiteral("hidden"));
        // Our own vault still writes with our key.
        QVERIFY(vault.reveal(*vault.protect(QStringLiteral("z"))).ok());
    }
};

QTEST_GUILESS_MAIN(TestPasswordVault)
#include "tst_passwordvault.moc"
