#include "backupfixture.h"

#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/filesizelimit.h"
#include "controls/accessletters.h"
#include "data/passwordvault.h"
#include "platform/filefaulttext.h"
#include "platform/keystore.h"
#include "shell/appcontext.h"
#include "shell/databasebackup.h"
#include "shell/settingsstore.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/passwordkeycommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace {

// An open database with one stored password, under a context whose keys live in memory.
struct Fixture
{
    // Members are destroyed in reverse order, so the directory outlives everything that keeps
    // files in it.
    QTemporaryDir dir;
    FakeClock clock{*Moment::fromDateTime(QDate(2027, 3, 5), QTime(10, 0))};
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    Database db;
    // Declared after db because it is handed a pointer to it: the context goes first at the end
    // and never holds a dead database. The commands below depend on the context in the same way.
    AppContext context{AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.filePath(QStringLiteral("user"))), clock,
                       shell, settings};
    QString dbPath = dir.filePath(QStringLiteral("ambrell.abx"));
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    QWidget mainWindow;
    QMenu tools;
    PasswordKeyCommands commands{context, &mainWindow, &tools};
    QList<ShownMessage> messages;
    QString chosen;

    Fixture()
    {
        createEmptyDatabase(dbPath);
        db.open(dbPath, true);
        RowValues row;
        // The password goes in as plain text; it is checkOpenedDatabase() that later turns it into
        // cipher text, so each test decides when protection starts.
        row.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Passwords"), QStringLiteral("pw"));
        db.append(QStringLiteral("Passwords"), row);
        context.setDatabase(&db);
        context.passwords().setKeyStore(keys);
        // Stands in for the file dialog. The lambda reads chosen at call time, so a test picks
        // another file just by assigning it before the command runs.
        commands.setFileChooser([this](bool) { return chosen; });
        // Every message is answered with Ok, which lets the warning before a save pass. A test
        // that needs another answer installs its own interceptor over this one.
        setMessageInterceptor([this](const ShownMessage &m) {
            messages.append(m);
            return QMessageBox::Ok;
        });
    }
    // The interceptor captures this, so it must be removed before the object goes, or a later
    // message would write into a dead list.
    ~Fixture() { setMessageInterceptor({}); }

    QString storedPassword()
    {
        Cursor c = db.select(QStringLiteral("SELECT Passwords FROM Passwords"));
        return c.next() ? c.text(QStringLiteral("Passwords")) : QString();
    }
};

} // namespace

// Each test function builds its own Fixture, so no key, setting or message carries over from one
// to the next.
class TestPasswordKeys : public QObject
{
    Q_OBJECT
private slots:
    void toolsMenuItems()
    {
        Fixture f;
        const QList<QAction *> actions = f.tools.actions();
        QCOMPARE(actions.size(), 3);
        QVERIFY(actions.at(0)->isSeparator());
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Save Password Key..."));
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Load Password Key..."));
    }

    void keyCarriedToAnotherComputer()
    {
        Fixture f;
        // The first check creates the key, records its id in the settings and encrypts the stored
        // password, all without a message.
        f.commands.checkOpenedDatabase();
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(f.context.passwords().state(), PasswordVault::State::Unlocked);
        QCOMPARE(f.settings.readString(QStringLiteral("Passwords/KeyId")).size(), 32);
        const QString cipher = f.storedPassword();
        QVERIFY(cipher.startsWith(QLatin1String("ENC1:")));

        // Save warns first, then writes the chosen file and says where.
        f.chosen = f.dir.filePath(QStringLiteral("my.key"));
        f.commands.saveKeyAction()->trigger();
        QCOMPARE(f.messages.size(), 2);
        QVERIFY(f.messages.at(0).isQuestion);
        QCOMPARE(f.messages.at(1).kind, MessageKind::Information);
        QVERIFY(f.messages.at(1).text.contains(QDir::toNativeSeparators(f.chosen)));
        QVERIFY(QFile::exists(f.chosen));

        // Another computer: one message at the opening, nothing decrypts.
        f.messages.clear();
        // An empty store replaces the one holding the key, while the database keeps its cipher
        // text. That is what a copied database looks like on a computer that never had the key.
        f.context.passwords().setKeyStore(std::make_shared<MemoryKeyStore>());
        emit f.context.events().databaseReopened();
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages.at(0).text, passwordKeyMissingMessage());
        QCOMPARE(f.context.passwords().reveal(cipher).status, PasswordVault::RevealStatus::Locked);

        // A wrong file is refused with its message; the saved one unlocks at once.
        f.messages.clear();
        const QString wrong = f.dir.filePath(QStringLiteral("wrong.key"));
        // The line has the layout of a key file, a name, a space and 32 bytes in base64, but the
        // name cannot equal the 32-character id checked above. The refusal is therefore about
        // whose key it is.
        QVERIFY(KeyFileStore::writeOwnerOnly(wrong, "someone " + QByteArray(32, 'w').toBase64() + '\n'));
        f.chosen = wrong;
        f.commands.loadKeyAction()->trigger();
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages.at(0).text, QStringLiteral("This file does not hold the password key of this database."));
        QVERIFY(f.context.passwords().isLocked());
        f.messages.clear();
        f.chosen = f.dir.filePath(QStringLiteral("my.key"));
        f.commands.loadKeyAction()->trigger();
        QCOMPARE(f.messages.size(), 1); // it says the key was loaded
        QCOMPARE(f.messages.at(0).kind, MessageKind::Information);
        f.messages.clear();
        QCOMPARE(f.context.passwords().reveal(cipher).text, QStringLiteral("pw"));
        // Opening again must stay silent now; a repeated missing-key message would mean that the
        // load had not lasted.
        emit f.context.events().databaseReopened();
        QVERIFY(f.messages.isEmpty());
    }

    void noStoredPasswordsNoLockMessage()
    {
        // A protected database whose passwords were all emptied, opened where its key is not.
        Fixture f;
        f.commands.checkOpenedDatabase();
        // Plain SQL goes around the vault, leaving a row without any cipher text to decrypt.
        QVERIFY(f.db.exec(QStringLiteral("UPDATE Passwords SET Passwords = ''")));
        f.context.passwords().setKeyStore(std::make_shared<MemoryKeyStore>());
        emit f.context.events().databaseReopened();
        // Both checks matter together: the vault really is locked, yet with no password to read
        // the user is not told.
        QVERIFY(f.context.passwords().isLocked());
        QVERIFY(f.messages.isEmpty());
    }

    void offersToSaveTheOnlyCopy()
    {
        Fixture f;
        f.commands.checkOpenedDatabase();
        Cursor c = f.db.select(QStringLiteral("SELECT ID FROM Passwords"));
        QVERIFY(c.next());
        const qint64 id = c.id();
        // A stored password: asked once this run, after the save.
        emit f.context.events().recordChanged(RecordKind::Password, id);
        // Nothing may appear while the signal is still being handled. The question comes later
        // from the event loop, which QTRY_COMPARE keeps running until the count reaches 1.
        QVERIFY(f.messages.isEmpty());
        QTRY_COMPARE(f.messages.size(), 1);
        QVERIFY(f.messages.at(0).isQuestion && f.messages.at(0).optOut);
        QVERIFY(f.messages.at(0).text.contains(QStringLiteral("Save Password Key")));
        emit f.context.events().recordChanged(RecordKind::Password, id);
        // Gives a second queued question the chance to appear, so that the unchanged count means
        // something.
        QCoreApplication::processEvents();
        QCOMPARE(f.messages.size(), 1);

        // Backup asks every time until the key is saved or the user opts out.
        f.commands.offerKeySave(true);
        QCOMPARE(f.messages.size(), 2);
        // From here the answer is No with the opt-out box ticked. The next offer still asks,
        // taking the count from 2 to 3, and the one after it stays silent, so the count remains 3.
        setMessageInterceptor([&f](const ShownMessage &m) {
            f.messages.append(m);
            if (m.optOut)
                *m.optOut = true;
            return QMessageBox::No;
        });
        f.commands.offerKeySave(true);
        QCOMPARE(f.messages.size(), 3);
        f.commands.offerKeySave(true);
        QCOMPARE(f.messages.size(), 3);

        // Once a copy was saved nothing is offered.
        Fixture saved;
        // Constructing this second Fixture took over the interceptor, so its messages land in
        // saved.messages and no longer in f.messages.
        saved.commands.checkOpenedDatabase();
        saved.chosen = saved.dir.filePath(QStringLiteral("copy.key"));
        saved.commands.saveKey();
        saved.messages.clear();
        saved.commands.offerKeySave(true);
        QVERIFY(saved.messages.isEmpty());
    }

    void saveWithoutKeyTellsWhy()
    {
        Fixture f;
        // Must come before checkOpenedDatabase(), which would otherwise create a key and encrypt
        // the row.
        f.context.passwords().setKeyStore(nullptr);
        f.commands.checkOpenedDatabase();
        QCOMPARE(f.messages.size(), 1); // no key store: told once, passwords stay as they are
        QCOMPARE(f.storedPassword(), QStringLiteral("pw"));
        f.messages.clear();
        // A usable path is chosen so that the missing file at the end comes from having no key and
        // not from a cancelled dialog.
        f.chosen = f.dir.filePath(QStringLiteral("none.key"));
        f.commands.saveKey();
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(!f.messages.at(0).isQuestion);
        QVERIFY(!QFile::exists(f.chosen));
    }

    void keyFilesOnAFullDiskStayAsTheyWere_data()
    {
        QTest::addColumn<bool>("save");
        // One row writes the file the user picks, the other the program's own key store; a failed
        // write must leave either one unchanged.
        QTest::newRow("Save Password Key over an older key file") << true;
        QTest::newRow("Load Password Key into the key store") << false;
    }

    void keyFilesOnAFullDiskStayAsTheyWere()
    {
        QFETCH(bool, save);
        Fixture f;
        f.commands.checkOpenedDatabase();
        const QString saved = f.dir.filePath(QStringLiteral("saved.key"));
        f.chosen = saved;
        f.commands.saveKey();
        const QString keyStore = f.dir.filePath(QStringLiteral("password-keys"));
        // Gives the store file a foreign key as old content, so the load has something to lose and
        // the vault cannot unlock from it.
        QVERIFY(KeyFileStore::writeOwnerOnly(keyStore, KeyFileStore::line(QStringLiteral("other"), QByteArray(32, 'o'))));
        if (!save) {
            // Only the load row moves to the file store. It holds just the key named other, so
            // reopening locks the vault and loading has to write the missing key into that file.
            f.context.passwords().setKeyStore(std::make_shared<KeyFileStore>(keyStore));
            emit f.context.events().databaseReopened();
            QVERIFY(f.context.passwords().isLocked());
        }
        const QString kept = save ? saved : keyStore;
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        file.close();
        // The first, successful save left its mark here. Without clearing it, the checks below
        // could not tell whether the failed attempt had set it.
        f.settings.remove(QStringLiteral("Passwords/KeySaved"));
        f.messages.clear();
        {
            // With a limit of 0 bytes file writes fail as on a full disk. The block ends the limit
            // before the checks, so it covers nothing but the command under test.
            FileSizeLimit fullDisk(0);
            QVERIFY(fullDisk.isSet());
            if (save)
                f.commands.saveKey();
            else
                f.commands.loadKey();
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QVERIFY(!f.messages.isEmpty());
        QCOMPARE(f.messages.last().kind, MessageKind::Error);
        const QString refused = save ? QStringLiteral("The password key could not be saved to ")
                                     : QStringLiteral("The password key could not be loaded from ");
        // Both messages name the file the user picked, even in the load row, where the write that
        // fails is the one to the key store.
        QVERIFY2(f.messages.last().text.startsWith(refused + QDir::toNativeSeparators(saved)),
                 qPrintable(f.messages.last().text));
        QVERIFY2(f.messages.last().text.endsWith(QLatin1Char('\n') + diskFullText()), qPrintable(f.messages.last().text));
        // A key not kept unlocks nothing.
        QCOMPARE(f.context.passwords().isLocked(), !save);
        QCOMPARE(f.settings.readString(QStringLiteral("Passwords/KeySaved")), QString());
        // No copy was made: the offer to save one stays (while there is a key to save).
        f.messages.clear();
        f.commands.offerKeySave(true);
        // In the save row the vault is unlocked with no saved copy, so one question comes. In the
        // load row it is locked and there is no key to offer, so none does.
        QCOMPARE(f.messages.size(), save ? 1 : 0);
    }

    void fileDialogTitlesWithoutAccessLetters()
    {
        Fixture f;
        f.commands.checkOpenedDatabase();
        // Removing the chooser brings back the real QFileDialog, whose window title is what this
        // test reads.
        f.commands.setFileChooser({});
        assignAccessLetters(&f.tools);
        // Confirms that the menu text now carries an access letter; otherwise the titles below
        // would prove nothing.
        QVERIFY(f.commands.saveKeyAction()->text().contains(QLatin1Char('&')));
        QStringList titles;
        QTimer closer;
        // The file dialog blocks its caller in a modal event loop, in which this timer still
        // fires. It notes the title and rejects the dialog, so each command returns without a
        // file.
        connect(&closer, &QTimer::timeout, [&titles] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                titles << dialog->windowTitle();
                dialog->reject();
            }
        });
        closer.start(10);
        f.commands.saveKey();
        f.commands.loadKey();
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(titles, (QStringList{QStringLiteral("Save Password Key"), QStringLiteral("Load Password Key")}));
    }

    void backupAndRestoreKeepPasswordsReadable()
    {
        Fixture f;
        f.commands.checkOpenedDatabase();
        const QString cab = f.dir.filePath(QStringLiteral("backup.cab"));
        QVERIFY(backupDatabase(f.db, f.dbPath, cab).ok);
        // Blanks the row after the backup, so the password read at the end can only have come out
        // of the cabinet.
        QVERIFY(f.db.exec(QStringLiteral("UPDATE Passwords SET Passwords = ''")));
        DatabaseRestore restore;
        QCOMPARE(restore.restore(f.db, f.dbPath, cab).status, DatabaseRestore::Status::Restored);
        emit f.context.events().databaseReopened();
        QVERIFY(f.messages.isEmpty());
        // The cabinet brings back cipher text, which still opens because the key store was left
        // alone.
        QCOMPARE(f.context.passwords().reveal(f.storedPassword()).text, QStringLiteral("pw"));
    }
};

// Starts a QApplication, not just a core one, because the Fixture holds a widget and a menu.
QTEST_MAIN(TestPasswordKeys)
#include "tst_passwordkeys.moc"
