// Not a test: draws the contact editor's two pages and the custom-titles window into PNG files in
// the folder given as the first argument, for looking at them.

#include "addressbook/ui/addresseditor.h"
#include "addressbook/ui/customtitlesdialog.h"
#include "controls/tabbutton.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "data/schema.h"
#include "richtext/ui/richtextview.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// Builds a database in a temporary folder, fills one contact record in memory and drives the real
// widgets over it, saving a picture after each stage. The application object comes first, since
// widgets need it, and the context is given its options and database before a window is created.
// The editor part runs first and ends with the editor deleted; the titles window is then drawn
// over field rows added to the same database. If the database can't be created or opened, the
// program returns 1 before drawing anything.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir;
    FakeClock clock(*Moment::fromDateTime(QDate(2027, 2, 20), QTime(9, 0)));
    FakeShell shell;
    IniSettingsBackend backend(dir.filePath(QStringLiteral("settings.ini")));
    SettingsStore settings(backend);
    Options options;
    AppContext context(AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.path()), clock, shell, settings);
    context.setOptions(&options);
    Database db;
    const QString path = dir.filePath(QStringLiteral("shots.abx"));
    // The open is tried only once the file has been created, because || stops at the first
    // failure.
    if (!createEmptyDatabase(path) || !db.open(path, false).ok())
        return 1;
    context.setDatabase(&db);

    ContactRecord record = ContactRecord::newRecord(&options, clock.today().date());
    record.fields.setValue(0, QStringLiteral("Lee"));
    record.fields.setValue(1, QStringLiteral("Ann"));
    record.fields.setValue(4, QStringLiteral("555"));
    record.fields.setValue(6, QStringLiteral("12 Main Street\nSpringfield"));
    record.title = record.fields.buildTitle();
    record.email = QStringLiteral("ann@example.org");
    record.internet = QStringLiteral("www.example.org");
    record.birthdayTicked = true;
    record.birthDate = QDate(2000, 2, 29);
    record.remindTicked = true;
    record.amount = 1;
    record.weeks = true;
    QImage photo(79, 93, QImage::Format_RGB32);
    photo.fill(QColor(120, 160, 200));
    // The unnamed painter lives only until the end of this statement, so painting on the image has
    // finished before it is saved below.
    QPainter(&photo).fillRect(20, 15, 39, 45, QColor(240, 210, 180));
    // The buffer writes straight into the record's photo bytes, so the record holds a complete PNG
    // once the save returns and before the editor is created from it.
    QBuffer buffer(&record.photo);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");

    AddressEditor *editor = AddressEditor::create({{&context, nullptr, nullptr}, nullptr, {}}, record);
    // The wait runs the event loop, giving the window time to lay itself out and handle its
    // pending events before it is grabbed.
    QTest::qWait(200);
    editor->grab().save(out + QStringLiteral("/contact-general.png"));
    // The menu is built from the box's lines, so two addresses give it two entries to show.
    editor->emailBox()->setPlainText(QStringLiteral("ann@example.org\nann.lee@work.example.com"));
    editor->emailButton()->click();
    QTest::qWait(200);
    editor->addressMenu()->grab().save(out + QStringLiteral("/contact-email-menu.png"));
    editor->addressMenu()->close();
    editor->descriptionTab()->performClick();
    QTest::keyClicks(editor->richText()->view(RichTextEditor::Page::Description), QStringLiteral("Met at the fair."));
    QTest::qWait(200);
    editor->grab().save(out + QStringLiteral("/contact-description.png"));
    // Deleted by hand while the context and the database it works with, both local to main, still
    // exist.
    delete editor;

    RowValues v;
    v.setText(QStringLiteral("OwnerID"), QStringLiteral("1"));
    // One value set is reused: each pass replaces only the field name, so the five appended rows
    // share the owner set above.
    for (const char *name : {"Last name", "First name", "Company", "Phone", "E-mail"}) {
        v.setText(QStringLiteral("FieldName"), QLatin1String(name));
        db.append(QStringLiteral("AddressBookFields"), v);
    }
    CustomTitlesDialog dialog(db, nullptr);
    dialog.show();
    QTest::qWait(200);
    dialog.grab().save(out + QStringLiteral("/custom-titles.png"));
    return 0;
}
