// Not a test: draws the password and note editors' two pages into PNG files in the folder given
// as the first argument, for looking at them.

#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "controls/tabbutton.h"
#include "data/database.h"
#include "data/passwordvault.h"
#include "data/schema.h"
#include "platform/keystore.h"
#include "passwords_notes/ui/noteeditor.h"
#include "passwords_notes/ui/passwordeditor.h"
#include "richtext/ui/richtextview.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Types into the General view, grabs the window, then clicks the Description tab and grabs it
// again, giving two files such as "note-general.png" and "note-description.png". The waits run the
// event loop so that showing, layout and painting finish before each grab.
void shoot(TwoPageRecordEditor *editor, const QString &out, const QString &name)
{
    QTest::qWait(200);
    QTest::keyClicks(editor->richText()->view(RichTextEditor::Page::General), QStringLiteral("Bring the card. And some more words to wrap."));
    QTest::qWait(100);
    // The folder has to exist beforehand, because saving a pixmap creates no folders.
    editor->grab().save(out + QLatin1Char('/') + name + QStringLiteral("-general.png"));
    editor->descriptionTab()->performClick();
    QTest::qWait(200);
    editor->grab().save(out + QLatin1Char('/') + name + QStringLiteral("-description.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    FakeClock clock;
    FakeShell shell;
    IniSettingsBackend backend(dir.filePath(QStringLiteral("settings.ini")));
    SettingsStore settings(backend);
    Options options;
    AppContext context(AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.path()), clock, shell, settings);
    context.setOptions(&options);
    Database db;
    // The file has to be created before it can be opened. Either failure ends the program with
    // exit code 1 before an editor is made.
    if (!createEmptyDatabase(dir.filePath(QStringLiteral("shots.abx")))
        || !db.open(dir.filePath(QStringLiteral("shots.abx")), false).ok())
        return 1;
    context.setDatabase(&db);
    // The key store goes in before check(), which looks at the database with it. Being held in
    // memory, it leaves the desktop's own key store alone.
    context.passwords().setKeyStore(std::make_shared<MemoryKeyStore>());
    context.passwords().check(db);
    const PasswordNoteServices services{{&context, nullptr, nullptr}, {}};

    PasswordEditor *password = PasswordEditor::createNew(services, 0);
    password->titleEdit()->setText(QStringLiteral("Bank"));
    password->userNameEdit()->setText(QStringLiteral("jsmith"));
    password->passwordEdit()->setText(QStringLiteral("secret"));
    shoot(password, out, QStringLiteral("password"));
    NoteEditor *note = NoteEditor::createNew(services, 0);
    note->titleEdit()->setText(QStringLiteral("Shopping"));
    shoot(note, out, QStringLiteral("note"));
    // The editors are deleted by hand while the database and context on the stack still exist.
    delete password;
    delete note;
    return 0;
}
