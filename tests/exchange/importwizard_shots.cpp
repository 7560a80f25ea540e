// Not a test: draws every page of the import wizard into PNG files in the folder given as the
// first argument, for looking at them.

#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/messagerecorder.h"
#include "exchange/delimitedimport.h"
#include "exchange/ui/importwizard.h"
#include "importfixture.h"
#include "shell/appcontext.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTest>

namespace {

void shoot(QWidget *window, const QString &out, const QString &name)
{
    // Waiting this way keeps the event loop running, so the page is laid out and painted before it
    // is grabbed.
    QTest::qWait(300);
    window->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Its directory also holds the settings file and the contacts file, and it is declared first
    // so that it outlives everything that uses them.
    ImportDb data;
    if (!data.open())
        return 1;
    FakeClock clock;
    FakeShell shell;
    IniSettingsBackend backend(data.dir.filePath(QStringLiteral("settings.ini")));
    SettingsStore settings(backend);
    AppContext context(AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), data.dir.path()), clock, shell, settings);
    context.setDatabase(&data.db);
    MessageRecorder messages;

    const QString path = data.dir.filePath(QStringLiteral("contacts.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The sample is awkward on purpose of coverage: Title appears twice as a heading, each line
    // ends in an empty column, and Carol has no address and a line break inside a quoted phone
    // number.
    file.write("Title,Email,Phone,Title,\r\n\"Ann Smith\",\"ann@example.org\",\"555 0101\",Dr,\r\n"
               "\"Bob Jones\",\"bob@example.org\",\"555 0102\",Mr,\r\n\"Carol\",,\"555\r\n0103\",,\r\n");
    file.close();

    // The real delimited importer, so the last picture shows an import as it happens.
    DelimitedImporter importer(clock, context.passwords(), [] { return QString(); });
    // Just the delimited importer is supplied; the other two places stay null, so the walk below
    // has to keep to that kind of file.
    ImportWizard wizard(context, nullptr, Importers{&importer, nullptr, nullptr});
    // Stands in for the file dialog, which would otherwise block browse() with nobody there to
    // answer it.
    wizard.setFileChooser([path](const QString &, const QString &) { return path; });
    wizard.openFromMenu(MainPage::AddressBook);
    wizard.show();
    wizard.browse();
    shoot(&wizard, out, QStringLiteral("import-step1"));
    wizard.next();
    QTest::qWait(200);
    shoot(&wizard, out, QStringLiteral("import-step2"));
    wizard.next();
    // Clearing the third mark lets the picture show both states. The list must hold at least three
    // entries here, since item() gives null beyond its end.
    wizard.markList()->item(2)->setCheckState(Qt::Unchecked);
    shoot(&wizard, out, QStringLiteral("import-step21"));
    wizard.next();
    shoot(&wizard, out, QStringLiteral("import-step3"));
    wizard.next();
    // The import gets half a second of event loop time before its picture is taken.
    QTest::qWait(500);
    shoot(&wizard, out, QStringLiteral("import-importing"));
    QSqlQuery stored = data.db.query();
    // The left join keeps a contact without extra fields in the listing, with empty field columns.
    stored.exec(QStringLiteral("SELECT a.Title, f.RNo, f.FieldName, f.Contents FROM AddressBook a "
                               "LEFT JOIN AddressBookFields f ON f.OwnerID = a.ID ORDER BY a.ID, f.RNo"));
    // Contents are percent-encoded so that a line break stays visible on one output line: a CR LF
    // pair prints as %0D%0A, while spaces, @ and dots stay readable.
    while (stored.next())
        qInfo().noquote() << stored.value(0).toString() << stored.value(1).toString() << stored.value(2).toString()
                          << stored.value(3).toString().toUtf8().toPercentEncoding(" @.");
    for (const QString &text : messages.texts())
        qInfo().noquote() << "message:" << text;
    return 0;
}
