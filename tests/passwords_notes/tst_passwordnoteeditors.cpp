#include "../support/tabwalk.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/faketranslations.h"
#include "controls/dialogbutton.h"
#include "controls/imagebutton.h"
#include "controls/picturebutton.h"
#include "controls/tabbutton.h"
#include "richtext/ui/richtexttoolbar.h"
#include "data/passwordvault.h"
#include "passwords_notes/ui/noteeditor.h"
#include "passwords_notes/ui/passwordeditor.h"
#include "passwords_notes/ui/passwordnoteopener.h"
#include "platform/keystore.h"
#include "recordsdb.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/richtextview.h"
#include "shell/appcontext.h"
#include "shell/databasemessages.h"
#include "shell/editrecovery.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/passwordkeycommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextTable>
#include <QToolButton>

namespace {

// Table names. Each table also has a column of its own name, so value(P, id, "Passwords") reads
// the password column of the Passwords table, and value(N, id, "Notes") the text of a note.
const QString P = QStringLiteral("Passwords");
const QString N = QStringLiteral("Notes");

// Everything an editor needs, wired together. The order of the members matters: they are built
// from top to bottom and destroyed in reverse, so the folder comes before the settings file inside
// it, and the context before the services, openers and signal spy that refer to it.
struct Fixture
{
    QTemporaryDir dir;
    FakeClock clock;
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    Options options;
    RecordsDb records;
    AppContext context{AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.filePath(QStringLiteral("user"))),
                       clock, shell, settings};
    // The answer the openers get when they ask whether the records page is showing. The callback
    // reads it at the time of the call, so a test can switch it between two saves.
    bool pageShows = true;
    PasswordNoteServices services{{&context, nullptr, nullptr}, [this](RecordKind) { return pageShows; }};
    PasswordNoteOpener passwords{RecordKind::Password, services};
    PasswordNoteOpener notes{RecordKind::Note, services};
    QStringList messages;
    // Replies for the questions to come, used up from the front.
    QList<QMessageBox::StandardButton> answers;
    // One entry per recordChanged signal: the record kind at index 0 and the ID at index 1. Its
    // count tells how many saves were announced.
    QSignalSpy changed{&context.events(), &DataEvents::recordChanged};

    // The key store is set before check(), which settles from the store and the database whether
    // passwords are encrypted, clear or locked. The database has to be open by then.
    Fixture()
    {
        QVERIFY(records.open());
        context.setDatabase(&records.db);
        context.setOptions(&options);
        context.passwords().setKeyStore(std::make_shared<MemoryKeyStore>());
        context.passwords().check(records.db);
        // Messages are collected instead of shown, so no box waits for a user. A plain message is
        // answered with OK. A question takes the next queued answer, or Cancel when none is
        // queued, so an unexpected question leaves the editor open and its text in messages.
        setMessageInterceptor([this](const ShownMessage &m) {
            messages << m.text;
            if (!m.isQuestion)
                return QMessageBox::Ok;
            return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
        });
    }
    // The interceptor holds a pointer to this fixture, so it is removed first. Then the editors
    // still registered are deleted while the context, database and settings they use are alive.
    ~Fixture()
    {
        setMessageInterceptor({});
        for (WindowRegistry::List list : {WindowRegistry::PasswordEditors, WindowRegistry::NoteEditors})
            for (RecordWindow *editor : context.windows().editors(list))
                delete editor->windowObject();
        // Editors that were closed earlier wait for a deferred deletion. It is carried out here,
        // before the members they refer to are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens an editor for a new record through the opener. An owner of 0 means no folder, and
    // OwnerID is then stored as NULL.
    PasswordEditor *newPassword(qint64 owner = 0)
    {
        passwords.openNew(owner);
        return qobject_cast<PasswordEditor *>(passwords.lastOpened());
    }
    NoteEditor *newNote(qint64 owner = 0)
    {
        notes.openNew(owner);
        return qobject_cast<NoteEditor *>(notes.lastOpened());
    }
    // Saves a new password record with OK and reopens it from the database, so the test gets an
    // editor whose contents have been through storing and loading. The ID comes from the signal,
    // because the first editor is closed by then.
    PasswordEditor *storedPassword(const QString &password)
    {
        PasswordEditor *e = newPassword();
        e->passwordEdit()->setText(password);
        QTest::mouseClick(e->ok(), Qt::LeftButton);
        const qint64 id = changed.last().at(1).toLongLong();
        // Tests run outside an event loop's normal turn, so the closed editor would linger.
        // Flushing it makes sure openRecord() builds a new editor from the stored row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        passwords.openRecord(id);
        return qobject_cast<PasswordEditor *>(passwords.editorOf(id));
    }
    // Needs at least one announced save, since last() must not be called on an empty list.
    qint64 lastChangedId() const { return changed.last().at(1).toLongLong(); }
};

} // namespace

// Each private slot is one test, run by Qt Test. A slot whose name ends in _data supplies the rows
// for the test of the same name, which then runs once per row with a fresh Fixture.
class TestPasswordNoteEditors : public QObject
{
    Q_OBJECT

private slots:
    // OK on an untouched editor still stores a row, unlike Esc. Return in the title counts as OK.
    void newPasswordUntouched()
    {
        Fixture f;
        PasswordEditor *e = f.newPassword();
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Passwords - add new record"));
        QCOMPARE(e->locationEdit()->text(), QStringLiteral("http://"));
        QVERIFY(!e->isDirty());
        QCOMPARE(e->minimumSize(), QSize(426, 337));
        QTest::keyClick(e->titleEdit(), Qt::Key_Return);
        QVERIFY(e->isHidden());
        QCOMPARE(f.records.count(P), 1);
        QCOMPARE(f.changed.count(), 1);
        QCOMPARE(f.changed.first().at(0).value<RecordKind>(), RecordKind::Password);
        const qint64 id = f.lastChangedId();
        QCOMPARE(f.records.value(P, id, QStringLiteral("Location")).toString(), QString());
        QCOMPARE(f.records.value(P, id, QStringLiteral("Passwords")).toString(), QString());
        QVERIFY(f.records.value(P, id, QStringLiteral("OwnerID")).isNull());
        // The column holds the time as a floating-point serial. Turned back into a Moment it can
        // be compared exactly, because the fake clock supplies the time.
        QCOMPARE(Moment::fromSerial(f.records.value(P, id, QStringLiteral("Modified")).toDouble()), f.clock.now());
    }

    // The first save turns the editor from adding into editing: the title changes and recordId()
    // becomes positive. The second save has to update that row, so the count stays at 1 while the
    // signal count reaches 2.
    void applyTwiceStoresOneRow()
    {
        Fixture f;
        PasswordEditor *e = f.newPassword(0);
        e->titleEdit()->setText(QStringLiteral("bank"));
        QTest::keyClick(e->titleEdit(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(e->windowTitle(), QStringLiteral("Passwords - edit record"));
        QVERIFY(e->recordId() > 0);
        e->userNameEdit()->setText(QStringLiteral("me"));
        QTest::mouseClick(e->apply(), Qt::LeftButton);
        QCOMPARE(f.records.count(P), 1);
        QCOMPARE(f.records.value(P, e->recordId(), QStringLiteral("UserNames")).toString(), QStringLiteral("me"));
        QCOMPARE(f.changed.count(), 2);
        QVERIFY(e->isVisible());
        // Ctrl+S with Apply disabled stores nothing.
        QTest::keyClick(e->titleEdit(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.changed.count(), 2);
    }

    // Follows the tick through three places: the echo mode of the field, the startup value in
    // memory and the setting on disk. All three have to change together, and none of it may make
    // the record dirty.
    void hideTick()
    {
        Fixture f;
        QVERIFY(f.context.startupValues().hidePasswordTyping);
        PasswordEditor *e = f.newPassword();
        QCOMPARE(e->passwordEdit()->echoMode(), QLineEdit::Password);
        // Opening an editor writes no setting; the key appears only once the tick is changed.
        QVERIFY(!f.settings.contains(QStringLiteral("Passwords/HidePassword")));
        // The tick is a setting of the user's, not a change of the record: Esc asks nothing,
        // and the setting is kept all the same.
        QTest::keyClick(e->hideBox(), Qt::Key_Space);
        QVERIFY(!e->hideBox()->isChecked());
        QVERIFY(!e->isDirty());
        QCOMPARE(e->passwordEdit()->echoMode(), QLineEdit::Normal);
        QTest::keyClick(e->hideBox(), Qt::Key_Escape);
        QVERIFY(e->isHidden());
        QVERIFY(f.messages.isEmpty());
        QCOMPARE(f.records.count(P), 0);
        QVERIFY(!f.context.startupValues().hidePasswordTyping);
        // The default passed here is the opposite of the value expected, so a missing key would
        // fail the check as well. The same goes for the false default after the second save below.
        QVERIFY(!f.settings.readBool(QStringLiteral("Passwords/HidePassword"), true));

        // The next editor takes the tick, and a save leaves it as it is.
        PasswordEditor *second = f.newPassword();
        QVERIFY(!second->hideBox()->isChecked());
        QVERIFY(!second->isDirty());
        second->hideBox()->setChecked(true);
        QTest::mouseClick(second->ok(), Qt::LeftButton);
        QCOMPARE(f.records.count(P), 1);
        QVERIFY(f.context.startupValues().hidePasswordTyping);
        QVERIFY(f.settings.readBool(QStringLiteral("Passwords/HidePassword"), false));
    }

    // Enter is not always OK. In the toolbar's font size box it belongs to the box, so nothing may
    // be stored and the window stays open.
    void enterKeys()
    {
        Fixture f;
        PasswordEditor *e = f.newPassword();
        e->titleEdit()->setText(QStringLiteral("x"));
        e->showPage(RichTextEditor::Page::Description);
        QComboBox *size = e->richText()->fullToolbar()->fontSizeBox();
        size->setFocus();
        QTest::keyClick(size, Qt::Key_Return);
        QCOMPARE(f.records.count(P), 0);
        QVERIFY(e->isVisible());
        // Enter on a focused button presses that button: Apply stores and keeps the window.
        e->apply()->setFocus();
        QTest::keyClick(e->apply(), Qt::Key_Return);
        QCOMPARE(f.records.count(P), 1);
        QVERIFY(e->isVisible());
    }

    // Esc closes an untouched editor at once and stores nothing. With a change it asks first, and
    // Cancel has to leave the window, the typed text and the database as they were.
    void escapeAsks()
    {
        Fixture f;
        PasswordEditor *e = f.newPassword();
        QTest::keyClick(e->titleEdit(), Qt::Key_Escape);
        QVERIFY(e->isHidden());
        QVERIFY(f.messages.isEmpty());
        PasswordEditor *dirty = f.newPassword();
        dirty->titleEdit()->setText(QStringLiteral("keep"));
        f.answers << QMessageBox::Cancel;
        QTest::keyClick(dirty->titleEdit(), Qt::Key_Escape);
        QCOMPARE(f.messages, QStringList{QStringLiteral("Record was modified. Save changes?")});
        QVERIFY(dirty->isVisible());
        QCOMPARE(dirty->titleEdit()->text(), QStringLiteral("keep"));
        QCOMPARE(f.records.count(P), 0);
    }

    // A masked password can be copied by the picture button and by Ctrl+C. Both have to deliver
    // the real text while the field stays masked, and both have to mark the clipboard data as
    // secret.
    void maskedCopy()
    {
        Fixture f;
        PasswordEditor *e = f.storedPassword(QStringLiteral("pa55"));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Passwords - edit record"));
        QCOMPARE(e->passwordEdit()->text(), QStringLiteral("pa55"));
        QTest::mouseClick(e->copyPasswordButton(), Qt::LeftButton);
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QStringLiteral("pa55"));
        // Clipboard managers that know this format, such as KDE's, keep data marked "secret" out
        // of their history.
        QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArrayLiteral("secret"));
        QCOMPARE(e->passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(e->passwordEdit()->selectedText(), QStringLiteral("pa55"));
        // An empty field copies nothing.
        QTest::mouseClick(e->copyUserNameButton(), Qt::LeftButton);
        // The user name is empty here, so the click must leave the password from the step before
        // on the clipboard.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pa55"));

        // By keys: Ctrl+C in the masked field copies its selection, as the picture does.
        QApplication::clipboard()->setText(QStringLiteral("zzz"));
        e->activateWindow();
        // Keyboard focus only takes effect in an active window, so the test waits for that before
        // it sends keys to the focused field.
        QVERIFY(QTest::qWaitForWindowActive(e));
        e->passwordEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e->passwordEdit(), Qt::Key_A, Qt::ControlModifier);
        // A plain QLineEdit refuses to copy while its echo mode hides the text, so this works only
        // because the editor handles the key itself. The "zzz" set before shows that the clipboard
        // was really written again.
        QTest::keyClick(e->passwordEdit(), Qt::Key_C, Qt::ControlModifier);
        data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), QStringLiteral("pa55"));
        QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArrayLiteral("secret"));
        QCOMPARE(e->passwordEdit()->echoMode(), QLineEdit::Password);
        // The picture on the Tab walk: Enter presses it, it does not mean OK.
        QApplication::clipboard()->setText(QStringLiteral("zzz"));
        e->copyPasswordButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e->copyPasswordButton(), Qt::Key_Return);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pa55"));
        QVERIFY(e->isVisible());
    }

    // A record has at most one editor. Opening it again has to return the same window, add none to
    // the registry and bring it back from its minimized state.
    void secondOpenRaises()
    {
        Fixture f;
        PasswordEditor *e = f.storedPassword(QStringLiteral("x"));
        e->showMinimized();
        f.passwords.openRecord(e->recordId());
        QCOMPARE(f.passwords.lastOpened(), e);
        QCOMPARE(f.context.windows().openPasswordEditors().size(), 1);
        QVERIFY(!e->isMinimized());
    }

    // Covers a password that cannot be decrypted, because the key store now in use does not hold
    // the key it was encrypted with. The field shows a notice in its place and is disabled. Saving
    // another field must write the encrypted text back unchanged, and never the notice.
    void lockedPassword()
    {
        Fixture f;
        PasswordEditor *stored = f.storedPassword(QStringLiteral("x"));
        const qint64 id = stored->recordId();
        // With the first editor gone, openRecord() has to load the row again under the locked
        // vault instead of raising the old window.
        delete stored;
        // The encrypted text as stored, read before the key store is exchanged, to compare with
        // after the save.
        const QString raw = f.records.value(P, id, QStringLiteral("Passwords")).toString();
        // A new, empty key store takes the place of the one with the key. check() has to run again
        // for the vault to notice.
        f.context.passwords().setKeyStore(std::make_shared<MemoryKeyStore>());
        f.context.passwords().check(f.records.db);
        QVERIFY(f.context.passwords().isLocked());
        f.passwords.openRecord(id);
        auto *e = qobject_cast<PasswordEditor *>(f.passwords.editorOf(id));
        QVERIFY(!e->passwordEdit()->isEnabled());
        QCOMPARE(e->passwordEdit()->text(), passwordLockedText());
        QVERIFY(!e->isDirty());
        e->titleEdit()->setText(QStringLiteral("t"));
        QTest::mouseClick(e->ok(), Qt::LeftButton);
        QCOMPARE(f.records.value(P, id, QStringLiteral("Passwords")).toString(), raw);
        QCOMPARE(f.records.value(P, id, QStringLiteral("Title")).toString(), QStringLiteral("t"));
    }

    // The row is deleted behind the open editor's back. Apply then inserts the contents as a new
    // row, tells the user once, and the editor goes on with the new ID.
    void deletedMeanwhile()
    {
        Fixture f;
        PasswordEditor *e = f.storedPassword(QStringLiteral("x"));
        const qint64 old = e->recordId();
        QCOMPARE(f.records.db.deleteById(P, old), WriteResult::Ok);
        e->titleEdit()->setText(QStringLiteral("again"));
        QTest::mouseClick(e->apply(), Qt::LeftButton);
        QCOMPARE(f.messages, QStringList{
                                 QStringLiteral("The record was deleted meanwhile and has been saved as a new record.")});
        QVERIFY(e->recordId() != old);
        QCOMPARE(f.records.count(P), 1);
        QCOMPARE(f.records.value(P, e->recordId(), QStringLiteral("Title")).toString(), QStringLiteral("again"));
        // The next save rewrites the new row without a word.
        e->titleEdit()->setText(QStringLiteral("more"));
        QTest::mouseClick(e->apply(), Qt::LeftButton);
        // Still the one message from the first save: by now the editor holds the new ID and finds
        // its row.
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.records.count(P), 1);
    }

    // A failed insert must lose nothing: the window stays open and dirty, the ID stays 0 so that
    // the next try inserts again, and no change is announced. The triggers are added after the
    // editor is opened, and their text has to reach the message.
    void databaseError()
    {
        Fixture f;
        PasswordEditor *e = f.newPassword();
        QVERIFY(f.records.breakWrites(P));
        e->titleEdit()->setText(QStringLiteral("t"));
        QTest::mouseClick(e->ok(), Qt::LeftButton);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(f.messages.first().contains(QStringLiteral("disk on fire")));
        QVERIFY(e->isVisible());
        QVERIFY(e->isDirty());
        QCOMPARE(e->recordId(), 0);
        QCOMPARE(f.changed.count(), 0);
    }

    // Saving into a folder sets the folder's State from 0 to 1, but only while the page callback
    // says yes. The same folder is used for both saves, so the only difference between them is
    // pageShows.
    void folderWalkOnlyWhileThePageShows()
    {
        Fixture f;
        const qint64 folder = f.records.add(P, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        f.pageShows = false;
        QTest::mouseClick(f.newPassword(folder)->ok(), Qt::LeftButton);
        QCOMPARE(f.records.value(P, folder, QStringLiteral("State")).toString(), QStringLiteral("0"));
        f.pageShows = true;
        QTest::mouseClick(f.newPassword(folder)->ok(), Qt::LeftButton);
        QCOMPARE(f.records.value(P, folder, QStringLiteral("State")).toString(), QStringLiteral("1"));
        QCOMPARE(f.records.value(P, f.lastChangedId(), QStringLiteral("OwnerID")).toString(), QString::number(folder));
    }

    void goToLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("bare scheme") << "http://" << QUrl(QStringLiteral("http://"), QUrl::TolerantMode);
        QTest::newRow("quotes and semicolon") << "https://h/a\";b" << QUrl(QStringLiteral("https://h/a\";b"), QUrl::TolerantMode);
        QTest::newRow("path") << "/home/u/a;b.txt" << QUrl::fromLocalFile(QStringLiteral("/home/u/a;b.txt"));
        QTest::newRow("address after the start") << "http://https://bank.example"
                                                 << QUrl(QStringLiteral("https://bank.example"), QUrl::TolerantMode);
    }
    void goToLocation()
    {
        QFETCH(QString, location);
        QFETCH(QUrl, url);
        Fixture f;
        PasswordEditor *e = f.newPassword();
        e->locationEdit()->setText(location);
        QTest::mouseClick(e->goButton(), Qt::LeftButton);
        QCOMPARE(f.shell.urls, QList<QUrl>{url});
        QVERIFY(f.messages.isEmpty());
        // An empty location opens nothing, so the list of requested URLs stays at one entry.
        e->locationEdit()->clear();
        QTest::mouseClick(e->goButton(), Qt::LeftButton);
        QCOMPARE(f.shell.urls.size(), 1);
        // What the desktop cannot open is told.
        e->locationEdit()->setText(location);
        f.shell.succeed = false;
        QTest::mouseClick(e->goButton(), Qt::LeftButton);
        // The fake desktop records the request even when it is told to fail, hence two entries and
        // then exactly one message.
        QCOMPARE(f.shell.urls.size(), 2);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(f.messages.first().startsWith(QStringLiteral("This could not be opened:")), qPrintable(f.messages.first()));
    }

    // A whole address typed or pasted after the "http://" a new location starts with replaces
    // it as it comes.
    void locationTypedAfterTheStart()
    {
        Fixture f;
        PasswordEditor *e = f.newPassword();
        QLineEdit *location = e->locationEdit();
        QCOMPARE(location->text(), QStringLiteral("http://"));
        location->setFocus();
        location->end(false);
        QTest::keyClicks(location, QStringLiteral("https://bank.example"));
        QCOMPARE(location->text(), QStringLiteral("https://bank.example"));
        QCOMPARE(location->cursorPosition(), int(location->text().size()));
        // A host that merely begins like a scheme is kept whole.
        location->setText(QStringLiteral("http://"));
        location->end(false);
        QTest::keyClicks(location, QStringLiteral("ftp.example"));
        QCOMPARE(location->text(), QStringLiteral("http://ftp.example"));
    }

    // The file chooser is replaced by a function, so no dialog opens. An empty result stands for a
    // cancelled choice and leaves the location alone.
    void locationMenu()
    {
        Fixture f;
        PasswordEditor *e = f.newPassword();
        e->setFileChooser([](QWidget *) { return QStringLiteral("/tmp/file.txt"); });
        e->chooseFile();
        QCOMPARE(e->locationEdit()->text(), QStringLiteral("/tmp/file.txt"));
        // The cursor goes behind the last character: "/tmp/file.txt" has 13.
        QCOMPARE(e->locationEdit()->cursorPosition(), 13);
        e->setFileChooser([](QWidget *) { return QString(); });
        e->chooseFile();
        QCOMPARE(e->locationEdit()->text(), QStringLiteral("/tmp/file.txt"));
        e->chooseWebAddress();
        QCOMPARE(e->locationEdit()->text(), QStringLiteral("http://"));
        QCOMPARE(e->locationEdit()->cursorPosition(), 7);
        QVERIFY(!e->locationEdit()->hasSelectedText());
    }

    // An untouched note is stored with an empty title and an empty text. After that the record is
    // opened again and saved twice, to see that both saves reach the same row.
    void note()
    {
        Fixture f;
        NoteEditor *e = f.newNote();
        QCOMPARE(e->windowTitle(), QStringLiteral("Notes - add new record"));
        QCOMPARE(e->minimumSize(), QSize(528, 377));
        QTest::mouseClick(e->ok(), Qt::LeftButton);
        QCOMPARE(f.records.count(N), 1);
        QCOMPARE(f.changed.count(), 1);
        QCOMPARE(f.changed.first().at(0).value<RecordKind>(), RecordKind::Note);
        const qint64 id = f.lastChangedId();
        QCOMPARE(f.records.value(N, id, QStringLiteral("Title")).toString(), QString());
        QVERIFY(f.records.value(N, id, QStringLiteral("Notes")).toByteArray().isEmpty());

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.notes.openRecord(id);
        auto *stored = qobject_cast<NoteEditor *>(f.notes.editorOf(id));
        QCOMPARE(stored->windowTitle(), QStringLiteral("Notes - edit record"));
        // 300 characters, to see that a long title is stored without being cut.
        const QString title(300, QLatin1Char('t'));
        stored->titleEdit()->setText(title);
        QTest::mouseClick(stored->apply(), Qt::LeftButton);
        QTest::mouseClick(stored->ok(), Qt::LeftButton);
        QCOMPARE(f.records.value(N, id, QStringLiteral("Title")).toString(), title);
        // One signal for the new note, one for Apply and one for OK. OK saves even though Apply
        // has just stored everything.
        QCOMPARE(f.changed.count(), 3);
        QCOMPARE(f.records.count(N), 1);
    }

    // Builds the expected order by hand for both editors and compares it with the windows that Tab
    // really visits. Both editors stay open at once, so each is activated before its walk.
    void tabReachesEveryControlInReadingOrder()
    {
        Fixture f;
        NoteEditor *note = f.newNote();
        PasswordEditor *password = f.newPassword();
        for (TwoPageRecordEditor *e : std::initializer_list<TwoPageRecordEditor *>{note, password}) {
            e->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(e));
            QList<QWidget *> expected;
            if (e == note) {
                expected << note->titleEdit();
            } else {
                expected << password->titleEdit() << password->locationEdit() << password->userNameEdit()
                         << password->accountIdEdit() << password->passwordEdit() << password->hideBox();
            }
            expected << e->richText()->view(RichTextEditor::Page::General) << e->ok() << e->cancel() << e->apply()
                     << e->generalTab() << e->descriptionTab();
            // Then the pictures: the toolbar's (Bullets and Numbering among them) and the
            // password's location, go and copy pictures.
            const QList<QWidget *> toolbar = e->richText()->compactToolbar()->tabStops();
            QVERIFY(toolbar.contains(e->richText()->compactToolbar()->button(EditorCommand::Bullets)));
            QVERIFY(toolbar.contains(e->richText()->compactToolbar()->button(EditorCommand::Numbering)));
            // Disabled buttons take no focus, so Tab passes over them and they are left out of the
            // list.
            for (QWidget *stop : toolbar)
                if (stop->isEnabled())
                    expected << stop;
            if (e == password)
                expected << password->locationButton() << password->goButton() << password->copyUserNameButton()
                         << password->copyAccountIdButton() << password->copyPasswordButton();
            QWidget *first = expected.first();
            qobject_cast<QLineEdit *>(first)->setText(QStringLiteral("Title")); // Apply takes part once enabled
            const QList<QWidget *> walked = tabWalk(first);
            // The names are compared first, because a failure then shows readable text. The
            // comparison of the pointers after it makes sure they are the very same widgets.
            QCOMPARE(namesOf(walked), namesOf(expected));
            QCOMPARE(walked, expected);
        }
        // A space typed after Tab from the title goes into the text: nothing is saved.
        note->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(note));
        note->titleEdit()->setFocus();
        note->titleEdit()->clear();
        QTest::keyClicks(note->titleEdit(), QStringLiteral("Shopping"));
        QTest::keyClick(note->titleEdit(), Qt::Key_Tab);
        // The keys go to whatever has the focus after Tab. If that were a button, the space would
        // press it, which the checks for a visible window and an empty table would reveal.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" milk"));
        QVERIFY(note->isVisible());
        QCOMPARE(f.records.count(N), 0);
        QCOMPARE(note->richText()->document()->toPlainText(), QStringLiteral(" milk"));
    }

    void generalPageWrapsAtItsWidth()
    {
        // Both pages' views share one document: the General view lays it out for its own width
        // from the first show on, and each page again when it comes back.
        Fixture f;
        const QList<TwoPageRecordEditor *> editors{f.newNote(), f.newPassword()};
        for (TwoPageRecordEditor *pages : editors) {
            QVERIFY(QTest::qWaitForWindowExposed(pages));
            QTextDocument *document = pages->richText()->document();
            RichTextView *general = pages->richText()->view(RichTextEditor::Page::General);
            // 150 characters in one paragraph, typed into the view so that the layout follows real
            // editing.
            QTest::keyClicks(general, QStringLiteral("word ").repeated(30));
            QCOMPARE(document->textWidth(), qreal(general->viewport()->width()));
            for (RichTextEditor::Page page : {RichTextEditor::Page::Description, RichTextEditor::Page::General}) {
                pages->showPage(page);
                // The page that has just been shown must have taken over the shared layout. A
                // width left behind by the other page would wrap the text at the wrong place.
                QCOMPARE(document->textWidth(), qreal(pages->richText()->view(page)->viewport()->width()));
            }
        }
    }

    // Text put in through a cursor, without any key press, has to make the editor dirty as well.
    // Loading the same text from the database must not.
    void documentEdits()
    {
        Fixture f;
        NoteEditor *e = f.newNote();
        e->showPage(RichTextEditor::Page::Description);
        QTextCursor(e->richText()->document()).insertText(QStringLiteral("body"));
        QVERIFY(e->isDirty());
        QTest::mouseClick(e->ok(), Qt::LeftButton);
        const QByteArray stored = f.records.value(N, f.lastChangedId(), QStringLiteral("Notes")).toByteArray();
        QVERIFY(!stored.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.notes.openRecord(f.lastChangedId());
        NoteEditor *again = qobject_cast<NoteEditor *>(f.notes.lastOpened());
        QCOMPARE(again->richText()->document()->toPlainText(), QStringLiteral("body"));
        QVERIFY(!again->isDirty());
    }

    // Both kinds of editor are tried with only the title changed, and the note also with its text
    // edited.
    void damagedTextIsToldAndKeptUntilEdited_data()
    {
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("editText");
        QTest::newRow("note, title changed") << false << false;
        QTest::newRow("password, title changed") << true << false;
        QTest::newRow("note, text edited") << false << true;
    }

    // A stored text that reads only in part is said at opening, and goes back byte for byte
    // unless the text itself is edited.
    void damagedTextIsToldAndKeptUntilEdited()
    {
        QFETCH(bool, password);
        QFETCH(bool, editText);
        Fixture f;
        QTextDocument source;
        source.setPlainText(QStringLiteral("milk and bread\nand a long line after it"));
        const QByteArray whole = RichText::saveDocument(&source);
        // Cutting off the last 3 bytes damages the stored form. The probe below confirms that the
        // reader really reports it as damaged, since otherwise the rest of the test would prove
        // nothing.
        const QByteArray damaged = whole.left(whole.size() - 3);
        QTextDocument probe;
        QVERIFY(RichText::loadedDamaged(damaged, RichText::loadDocument(damaged, &probe)));

        TwoPageRecordEditor *made = password ? static_cast<TwoPageRecordEditor *>(f.newPassword())
                                             : static_cast<TwoPageRecordEditor *>(f.newNote());
        QTest::mouseClick(made->ok(), Qt::LeftButton);
        const qint64 id = f.lastChangedId();
        const QString table = password ? P : N;
        const QString column = password ? QStringLiteral("Description") : QStringLiteral("Notes");
        // The damaged bytes are written straight into the row, past the editors. The row itself
        // was made by an ordinary save, so everything else in it is valid.
        QVERIFY(f.records.db.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE ID = ?").arg(table, column),
                                  {damaged, id}));
        // The closed editor has to be gone, or openRecord() might find it instead of reading the
        // changed row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.messages.isEmpty());

        (password ? f.passwords : f.notes).openRecord(id);
        auto *opened = qobject_cast<TwoPageRecordEditor *>((password ? f.passwords : f.notes).editorOf(id));
        QVERIFY(opened);
        // One message at opening, and the editor is not dirty: being damaged does not count as a
        // change by the user.
        QCOMPARE(f.messages, QStringList{storedTextDamagedMessage()});
        QVERIFY(!opened->isDirty());
        if (editText)
            QTextCursor(opened->richText()->document()).insertText(QStringLiteral("eggs "));
        else
            (password ? qobject_cast<PasswordEditor *>(opened)->titleEdit() : qobject_cast<NoteEditor *>(opened)->titleEdit())
                ->setText(QStringLiteral("renamed"));
        QTest::mouseClick(opened->ok(), Qt::LeftButton);
        const QByteArray stored = f.records.value(table, id, column).toByteArray();
        if (editText) {
            // An edit of the text replaces the damaged bytes with a complete document, which has
            // to read back without damage and begin with the words inserted at the front.
            QVERIFY(stored != damaged);
            QTextDocument reread;
            QCOMPARE(RichText::loadDocument(stored, &reread), RichText::LoadResult::Document);
            QVERIFY(reread.toPlainText().startsWith(QStringLiteral("eggs ")));
        } else {
            // Only the title was changed, so the stored text must be identical down to the last
            // byte. Writing out what could be read would lose the unreadable rest for good.
            QCOMPARE(stored, damaged);
            QCOMPARE(f.records.value(table, id, QStringLiteral("Title")).toString(), QStringLiteral("renamed"));
        }
        // Still only the message from opening; the save adds none.
        QCOMPARE(f.messages.size(), 1);
    }

    // A run ended by a bare signal keeps what the open editors had not saved; the next start shows
    // it in the editors again, still to be saved. A password is kept only in its encrypted form.
    void unsavedChangesComeBack()
    {
        Fixture f;
        const QString file = f.dir.filePath(QStringLiteral("kept.dat"));
        const QString db = f.dir.filePath(QStringLiteral("records.db"));
        // The callback names the database the edits belong to. The name goes with the kept edits,
        // and takeKept() compares it.
        EditRecovery recovery(f.context.windows(), file, [db] { return db; });

        NoteEditor *clean = f.newNote();
        // An editor without changes has nothing worth keeping, so writeNow() returns false and
        // leaves no file behind.
        QVERIFY(!recovery.writeNow());
        QVERIFY(!QFile::exists(file));
        delete clean;

        QTest::mouseClick(f.newNote()->ok(), Qt::LeftButton);
        const qint64 noteId = f.lastChangedId();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.notes.openRecord(noteId);
        auto *note = qobject_cast<NoteEditor *>(f.notes.editorOf(noteId));
        note->titleEdit()->setText(QStringLiteral("Shopping"));
        QTextCursor(note->richText()->document()).insertText(QStringLiteral("milk and bread"));
        NoteEditor *fresh = f.newNote(0);
        fresh->titleEdit()->setText(QStringLiteral("new one"));
        PasswordEditor *password = f.storedPassword(QStringLiteral("old"));
        const qint64 passwordId = password->recordId();
        password->passwordEdit()->setText(QStringLiteral("s3cret-typed"));

        QVERIFY(recovery.writeNow());
        const QFile::Permissions modes = QFile::permissions(file);
        QVERIFY(modes.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        // Only the owner may read or write the file, since it holds the contents of private
        // records.
        QVERIFY(!(modes & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        raw.close();
        // The typed password must not be found in the file as 8-bit text or as UTF-16, the form
        // QString has in memory: 12 characters of 2 bytes each make the 24 bytes.
        for (const QByteArray &clear : {QByteArray("s3cret-typed"), QString::fromLatin1("s3cret-typed").toUtf8(),
                                        QByteArray(reinterpret_cast<const char *>(QStringLiteral("s3cret-typed").utf16()), 24)})
            QVERIFY(!bytes.contains(clear));
        // The editors go without asking, as the process would.
        for (QWidget *editor : {static_cast<QWidget *>(note), static_cast<QWidget *>(fresh),
                                static_cast<QWidget *>(password)})
            delete editor;

        // Kept for another database: left for that one.
        QVERIFY(EditRecovery::takeKept(file, f.dir.filePath(QStringLiteral("other.db"))).isEmpty());
        QVERIFY(QFile::exists(file));
        // With the right database the edits are handed over and the file is removed, so they are
        // offered only once. The call for the other database before it returned nothing and left
        // the file in place.
        const QList<RecoveredEdit> kept = EditRecovery::takeKept(file, db);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(kept.size(), 3);

        // Each edit goes to the opener for its kind, which puts it into an editor that is dirty
        // from the start.
        for (const RecoveredEdit &edit : kept)
            QVERIFY((edit.kind == RecordKind::Note ? f.notes : f.passwords).openRecovered(edit));
        auto *noteAgain = qobject_cast<NoteEditor *>(f.notes.editorOf(noteId));
        QVERIFY(noteAgain);
        QCOMPARE(noteAgain->titleEdit()->text(), QStringLiteral("Shopping"));
        QCOMPARE(noteAgain->richText()->document()->toPlainText(), QStringLiteral("milk and bread"));
        QVERIFY(noteAgain->isDirty());
        auto *passwordAgain = qobject_cast<PasswordEditor *>(f.passwords.editorOf(passwordId));
        QCOMPARE(passwordAgain->passwordEdit()->text(), QStringLiteral("s3cret-typed"));
        QVERIFY(passwordAgain->isDirty());
        // The order of the registry is not relied on: of the two notes, the one with the ID 0 is
        // the one that was never saved.
        const QList<RecordWindow *> notes = f.context.windows().openNoteEditors();
        QCOMPARE(notes.size(), 2);
        auto *freshAgain = qobject_cast<NoteEditor *>(notes.at(0)->recordId() == 0 ? notes.at(0)->windowObject()
                                                                                    : notes.at(1)->windowObject());
        QCOMPARE(freshAgain->titleEdit()->text(), QStringLiteral("new one"));
        QCOMPARE(freshAgain->recordId(), 0);

        // Saved as usual: the kept body reaches the record.
        QTest::mouseClick(noteAgain->ok(), Qt::LeftButton);
        QCOMPARE(f.records.value(N, noteId, QStringLiteral("Title")).toString(), QStringLiteral("Shopping"));

        // A damaged file is dropped, not offered.
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // Text that is no valid kept file. takeKept() has to return nothing and delete it, so that
        // a broken file is not met again at every start.
        damaged.write("Ambrell kept changes, cut");
        damaged.close();
        QVERIFY(EditRecovery::takeKept(file, db).isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // The text holds two links: one to a record inside the program and one to a web address.
    // Copied as RTF and HTML, the web link keeps its target, while the inner link leaves only its
    // visible text "Bob", as its tag means nothing to other programs.
    void copyOffersRtf()
    {
        Fixture f;
        NoteEditor *e = f.newNote();
        e->showPage(RichTextEditor::Page::Description);
        RichTextView *view = e->richText()->view(RichTextEditor::Page::Description);
        QTextCursor c(e->richText()->document());
        c.insertText(QStringLiteral("See "));
        RichText::insertTaggedText(c, QStringLiteral("Bob"), QStringLiteral("AmbrDB-2-9"),
                                   RichText::linkVariant(RichText::standardTextStyle(RichText::NormalText)));
        c.insertText(QStringLiteral(" and "), RichText::standardTextStyle(RichText::NormalText));
        RichText::insertTaggedText(c, QStringLiteral("the site"), QStringLiteral("http://example.org"),
                                   RichText::linkVariant(RichText::standardTextStyle(RichText::NormalText)));
        // "Bob and the site" without "See ".
        QTextCursor selection(e->richText()->document());
        // "See " takes up positions 0 to 3, so a selection from 4 begins with "Bob". The RTF must
        // then not contain "See", which shows that only the selection was written.
        selection.setPosition(4);
        selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        view->setTextCursor(selection);
        view->copy();
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasFormat(QStringLiteral("application/rtf")));
        const QByteArray rtf = copied->data(QStringLiteral("text/rtf"));
        // The view's copy has to give exactly what the writer makes of the same selection.
        QCOMPARE(rtf, RichText::RtfWriter::toRtf(selection));
        QVERIFY(rtf.contains(" Bob") && rtf.contains(" and ") && rtf.contains("HYPERLINK \"http://example.org\""));
        QVERIFY(!rtf.contains("See") && !rtf.contains("AmbrDB-"));
        QVERIFY(!copied->html().contains(QStringLiteral("AmbrDB-")));
        QVERIFY(copied->html().contains(QStringLiteral("href=\"http://example.org\"")));
    }

    // Such a document must be refused at saving, while the user still has it on screen. Storing it
    // would give a record that could not be read back in full.
    void documentPastTheReaderIsNotStored()
    {
        // 17 tables inside one another: more than the stored form reads back.
        Fixture f;
        NoteEditor *e = f.newNote();
        QTextCursor cursor(e->richText()->document());
        // Each turn puts a table of one cell at the cursor and moves the cursor into that cell, so
        // the next table lands inside it. Depths 0 to 16 make 17 tables, one more than the 16
        // named in the message.
        for (int depth = 0; depth < 17; ++depth)
            cursor = cursor.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition();
        cursor.insertText(QStringLiteral("deep"));
        QTest::mouseClick(e->ok(), Qt::LeftButton);
        QVERIFY(e->isVisible());
        QCOMPARE(f.records.count(N), 0);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY2(f.messages.first().contains(QStringLiteral("16 tables")), qPrintable(f.messages.first()));
    }

    // Without a key store passwords are stored in the clear. One that starts with "ENC1:" is then
    // refused, as it would look like an encrypted value when read back. The window stays open and
    // nothing is written.
    void encryptedLookingPasswordWithoutKeyStore()
    {
        Fixture f;
        f.context.passwords().setKeyStore(nullptr);
        // A second, empty database, because the fixture's own was already checked with a key
        // store. check() on this one gives the state Clear.
        RecordsDb clear;
        QVERIFY(clear.open());
        f.context.setDatabase(&clear.db);
        f.context.passwords().check(clear.db);
        QCOMPARE(f.context.passwords().state(), PasswordVault::State::Clear);
        PasswordEditor *e = f.newPassword();
        e->passwordEdit()->setText(QStringLiteral("ENC1:hunter2"));
        QTest::mouseClick(e->ok(), Qt::LeftButton);
        QVERIFY(e->isVisible());
        QCOMPARE(clear.count(P), 0);
        QCOMPARE(f.messages.size(), 1);
        // Anything else is kept in the clear, as before.
        e->passwordEdit()->setText(QStringLiteral("ENC-hunter2"));
        QTest::mouseClick(e->ok(), Qt::LeftButton);
        QCOMPARE(clear.value(P, f.lastChangedId(), QStringLiteral("Passwords")).toString(), QStringLiteral("ENC-hunter2"));
        // The second database is destroyed before the fixture, so the context is pointed back at
        // the fixture's own before that happens.
        f.context.setDatabase(&f.records.db);
    }

    // A copied password is wiped from the clipboard after the time in the settings, but only if it
    // is still there. The setting is written before the editor is opened and the password copied.
    void copiedPasswordLeavesTheClipboard()
    {
        Fixture f;
        f.settings.writeInt(QStringLiteral("Passwords/ClipboardSeconds"), 1);
        PasswordEditor *e = f.storedPassword(QStringLiteral("pa55"));
        QTest::mouseClick(e->copyPasswordButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pa55"));
        // The limit of 5 seconds only bounds the wait: the check is repeated and ends as soon as
        // the clipboard is empty, normally after about one second.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), QString(), 5000);
        // Something copied since stays.
        QTest::mouseClick(e->copyPasswordButton(), Qt::LeftButton);
        QApplication::clipboard()->setText(QStringLiteral("other"));
        // Longer than the one second set above, so the wipe has come due by then and must have
        // left the other text alone.
        QTest::qWait(1500);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("other"));
    }

    // Translations are looked up by their row names, and a missing or empty row falls back to the
    // English text. The title has to follow the state of the editor too, so the German one appears
    // only once Apply has turned adding into editing.
    void texts()
    {
        Fixture f;
        FakeTranslations t;
        t.texts.insert(QStringLiteral("PASSWORDS - edit record"), QStringLiteral("KENNWORT bearbeiten"));
        t.texts.insert(QStringLiteral("PASSWORDS - add new record"), QString()); // empty: missing
        t.texts.insert(QStringLiteral("User Name text"), QStringLiteral("Benutzer:"));
        setActiveTextSource(&t);
        PasswordEditor *e = f.newPassword();
        QCOMPARE(e->windowTitle(), QStringLiteral("Passwords - add new record"));
        e->titleEdit()->setText(QStringLiteral("t"));
        QTest::mouseClick(e->apply(), Qt::LeftButton);
        QCOMPARE(e->windowTitle(), QStringLiteral("KENNWORT bearbeiten"));
        // No "Bold" row: the English hint with one suffix, however often the texts run.
        e->translateTexts();
        QCOMPARE(e->richText()->fullToolbar()->button(EditorCommand::Bold)->toolTip(), QStringLiteral("Bold (Ctrl+B)"));
        const QList<QLabel *> labels = e->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel *l) { return l->text() == QLatin1String("Benutzer:"); }));
        // Removing the row and running the texts again has to bring back the English title, so no
        // earlier translation may be remembered.
        t.texts.remove(QStringLiteral("PASSWORDS - edit record"));
        e->translateTexts();
        QCOMPARE(e->windowTitle(), QStringLiteral("Passwords - edit record"));
        // The translations are a local object that is destroyed before the fixture with its open
        // editor, so they are taken out of use here.
        setActiveTextSource(nullptr);
        e->translateTexts();
        QCOMPARE(e->windowTitle(), QStringLiteral("Passwords - edit record"));
        QCOMPARE(e->linkHint(), QStringLiteral("CTRL + Click to follow link"));
    }
};

// Supplies main() with an application object and runs the slots of the class. The moc file is
// included after it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestPasswordNoteEditors)
#include "tst_passwordnoteeditors.moc"
