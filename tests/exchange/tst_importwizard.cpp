#include "controls/dialogbutton.h"
#include "exchange/delimitedimport.h"
#include "exchange/ui/importstatuspage.h"
#include "exchange/ui/importwizard.h"
#include "exchange/ui/importwizardopener.h"
#include "../support/fakeclock.h"
#include "importfixture.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"
#include "shell/helpservice.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>
#include <QProgressBar>
#include <QtTest>

namespace {

// Writes notes through NoteJob, whatever the mapping says.
class NoteWriter : public DelimitedRowWriter
{
public:
    // With `failEvery` at 3, records 3, 6 and 9 of ten fail; 0 lets them all through.
    NoteWriter(int total, int failEvery = 0) : m_total(total), m_failEvery(failEvery) {}
    ImportStart prepare(Database &db, const DelimitedImportInput &input) override
    {
        // Kept as a copy so that a test can look at the fields and the table after the wizard has
        // moved on to the importing page.
        lastInput = input;
        ImportStart start;
        start.status = ImportStart::Status::Ready;
        start.job = std::make_unique<NoteJob>(db, m_total, m_failEvery);
        return start;
    }
    DelimitedImportInput lastInput;

private:
    int m_total;
    int m_failEvery;
};

} // namespace

class TestImportWizard : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // The context holds a pointer into `m_data`, so the order in which these are made and released
    // matters; see init() and cleanup().
    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<ImportDb> m_data;
    std::unique_ptr<MessageRecorder> m_messages;
    QStringList m_chosen; // what the open dialog answers, one a call
    // Counts the calls of the file chooser, including those answered with an empty name.
    int m_browsed = 0;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // The QFile closes when this function returns, so the bytes are on disk before the caller
        // gets to use the path. A second call with the same name replaces the content.
        const QString path = m_data->dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    std::unique_ptr<ImportWizard> wizardOn(MainPage page, Importers importers = {})
    {
        // Without an argument for `importers` no format has an importer behind it. Those passed in
        // are plain pointers, so a test declares its importer before the wizard to have it outlive
        // the wizard.
        auto wizard = std::make_unique<ImportWizard>(m_test->context, nullptr, importers);
        // Replaces the open dialog, which would block the test. An empty answer stands for a
        // cancelled dialog, and that is also what comes once `m_chosen` has run out.
        wizard->setFileChooser([this](const QString &, const QString &) {
            ++m_browsed;
            return m_chosen.isEmpty() ? QString() : m_chosen.takeFirst();
        });
        wizard->openFromMenu(page);
        wizard->show();
        return wizard;
    }

    // Step 1 with `file` chosen, then Next until the preview has been read.
    static void toStep2(ImportWizard &wizard)
    {
        // next() returns while the file is still being read, so the page has to be waited for. If
        // the wait fails, the macro leaves this helper and not the test that called it.
        wizard.next();
        QTRY_COMPARE(wizard.page(), ImportWizard::Page::Step2);
    }

    static void selectFormat(ImportWizard &wizard, int format)
    {
        // setCurrentIndex() alone does not emit activated(), which Qt sends for a user's choice.
        // Both are needed to act like a user picking the entry.
        wizard.formatBox()->setCurrentIndex(format);
        emit wizard.formatBox()->activated(format);
    }

    void chooseFile(ImportWizard &wizard, const QString &path)
    {
        // Replaces whatever answers were left over, so the browse() below gets exactly this path.
        m_chosen = {path};
        wizard.browse();
    }

private slots:
    void init()
    {
        m_test = std::make_unique<TestContext>(m_clock);
        m_data = std::make_unique<ImportDb>();
        QVERIFY(m_data->open());
        // The database has to be open before the context is pointed at it, and the context has to
        // exist before a wizard is built on it.
        m_test->context.setDatabase(&m_data->db);
        m_messages = std::make_unique<MessageRecorder>();
        m_chosen.clear();
        m_browsed = 0;
    }
    void cleanup()
    {
        m_messages.reset();
        // The context goes before the database it points to; the other way round it would hold a
        // dangling pointer for a moment.
        m_test.reset();
        m_data.reset();
    }

    void nextWithoutAFileBrowses()
    {
        const QString csv = writeFile(QStringLiteral("in.csv"), "Title,Text\nA,B\n");
        auto wizard = wizardOn(MainPage::Appointments);
        // An open wizard counts as a message box for isMessageBoxUp(). The last check of this test
        // expects that to end with close().
        QVERIFY(isMessageBoxUp());
        QVERIFY(wizard->backButton()->isHidden());
        QCOMPARE(wizard->nextButton()->caption(), QStringLiteral("Next  >>"));
        // A fixed border: no minimise or maximise button from the window manager.
        QVERIFY(wizard->windowFlags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!(wizard->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // Next without a file opens the chooser. A cancelled choice leaves the wizard on step 1
        // with no file.
        m_chosen = {QString()};
        wizard->next();
        QCOMPARE(m_browsed, 1);
        QCOMPARE(wizard->page(), ImportWizard::Page::Step1);
        // Picking a file through Next does not move on either: the name is shown on step 1 first,
        // and it takes one more Next to read it.
        m_chosen = {csv};
        wizard->next();
        QCOMPARE(m_browsed, 2);
        QCOMPARE(wizard->page(), ImportWizard::Page::Step1);
        QCOMPARE(wizard->importFile(), csv);
        QVERIFY(!wizard->fileLabel()->text().isEmpty());
        toStep2(*wizard);
        QVERIFY(!wizard->backButton()->isHidden());
        QCOMPARE(wizard->previewTable().header, (QStringList{"Title", "Text"}));
        wizard->close();
        QVERIFY(!isMessageBoxUp());
    }

    void formatSwitch()
    {
        // The version-2 format derives its preset from this setting: for a program at bin/ambrell
        // it offers bin/group.cds. It has to be written before that format is selected.
        m_test->settings.writeString(QStringLiteral("File"), m_data->dir.filePath(QStringLiteral("bin/ambrell")));
        auto wizard = wizardOn(MainPage::Notes);
        chooseFile(*wizard, writeFile(QStringLiteral("in.csv"), "x"));
        QVERIFY(!wizard->importFile().isEmpty());

        // A whole database brings its own kinds of record, so there is no destination to choose.
        // The file picked for the earlier format is dropped, and Next becomes Import because no
        // further step comes before the run.
        selectFormat(*wizard, ImportWizard::DatabaseFile);
        QCOMPARE(wizard->destinationBox()->currentIndex(), -1);
        QVERIFY(!wizard->destinationBox()->isEnabled());
        QVERIFY(wizard->importFile().isEmpty());
        QCOMPARE(wizard->nextButton()->caption(), QStringLiteral("Import"));
        QVERIFY(!wizard->nextButton()->glyph().isNull());

        selectFormat(*wizard, ImportWizard::Version2Files);
        // The test puts no group.cds into bin, so the preset is a name built from the setting and
        // not the result of a search.
        QCOMPARE(wizard->importFile(), QDir(m_data->dir.filePath(QStringLiteral("bin"))).filePath(QStringLiteral("group.cds")));
        QVERIFY(wizard->fileLabel()->text().endsWith(QStringLiteral("group.cds")));

        // Going back to delimited text undoes it all: the destination returns as the first entry,
        // the preset path goes, and the button loses its picture again.
        selectFormat(*wizard, ImportWizard::DelimitedText);
        QCOMPARE(wizard->destinationBox()->currentIndex(), 0);
        QVERIFY(wizard->destinationBox()->isEnabled());
        QVERIFY(wizard->importFile().isEmpty());
        QVERIFY(wizard->fileLabel()->text().isEmpty());
        QCOMPARE(wizard->nextButton()->caption(), QStringLiteral("Next  >>"));
        QVERIFY(wizard->nextButton()->glyph().isNull());

        // Without the program's path, nothing is preset.
        m_test->settings.writeString(QStringLiteral("File"), QString());
        selectFormat(*wizard, ImportWizard::Version2Files);
        QVERIFY(wizard->importFile().isEmpty());
        // No importer of the format is built in: the importing page says it did not run.
        chooseFile(*wizard, writeFile(QStringLiteral("group.cds"), "<x/>"));
        wizard->next();
        QCOMPARE(wizard->page(), ImportWizard::Page::Importing);
        QCOMPARE(wizard->statusPage()->statusRows().statusText(0), QStringLiteral("Not run"));
    }

    void openedByTheOffer()
    {
        writeFile(QStringLiteral("group.cds"), "<x/>");
        // The opener makes its own wizard and hands it to the runner, which stands in for running
        // it as a dialog. The wizard is valid inside the callback, so the checks are made there.
        ImportWizardOpener opener(m_test->context, nullptr);
        bool ran = false;
        opener.setRunner([&](ImportWizard &wizard) {
            ran = true;
            wizard.show();
            QCOMPARE(wizard.page(), ImportWizard::Page::Step1);
            QCOMPARE(wizard.formatBox()->currentIndex(), int(ImportWizard::Version2Files));
            QCOMPARE(wizard.destinationBox()->currentIndex(), -1);
            QVERIFY(!wizard.destinationBox()->isEnabled());
            QCOMPARE(wizard.importFile(), m_data->dir.filePath(QStringLiteral("group.cds")));
            QVERIFY(wizard.fileLabel()->text().endsWith(QStringLiteral("group.cds")));
            wizard.close();
        });
        // The folder comes with a trailing slash and the name apart from it. The wizard must show
        // the two joined without a doubled slash.
        opener.openVersion2Import(m_data->dir.path() + QLatin1Char('/'), QStringLiteral("group.cds"));
        // A failed check inside the callback leaves just the callback, and a callback that was not
        // called would check nothing; this flag catches the second case.
        QVERIFY(ran);
    }

    void f1OpensItsHelpPage()
    {
        // Declared before the wizard, which holds a pointer to it. Its resource folder is set at
        // build time by the macro.
        HelpService help(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"), m_test->shell);
        ImportWizard wizard(m_test->context, &help, {});
        wizard.show();
        // The key press is sent once the window is on screen and activated, so that F1 reaches the
        // wizard as it would from a user.
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        wizard.activateWindow();
        QTest::keyClick(&wizard, Qt::Key_F1);
        QCOMPARE(m_test->shell.urls.size(), 1);
        QVERIFY(m_test->shell.urls.at(0).toString().endsWith(QStringLiteral("import.html")));
    }

    void destinationFollowsThePage_data()
    {
        QTest::addColumn<MainPage>("page");
        QTest::addColumn<QString>("destination");
        // The destination is preset from the main page the wizard was opened on, and compared by
        // the text the user sees.
        QTest::newRow("appointments") << MainPage::Appointments << "Appointments";
        QTest::newRow("address book") << MainPage::AddressBook << "Address Book";
        QTest::newRow("passwords") << MainPage::Passwords << "Passwords";
        QTest::newRow("notes") << MainPage::Notes << "Notes";
    }
    void destinationFollowsThePage()
    {
        QFETCH(MainPage, page);
        QFETCH(QString, destination);
        auto wizard = wizardOn(page);
        QCOMPARE(wizard->destinationBox()->currentText(), destination);
    }

    void unreadableFilesStayOnStep1_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("too many columns") << "wide";
        QTest::newRow("too large") << "huge";
        QTest::newRow("not text") << "picture";
    }
    void unreadableFilesStayOnStep1()
    {
        QFETCH(QString, kind);
        QString path;
        QString expected;
        if (kind == QLatin1String("wide")) {
            QByteArray wide;
            // 2001 times "a," and a closing "b" make 2002 fields in one line, just past the limit
            // of 2000.
            for (int i = 0; i < 2001; ++i)
                wide += "a,";
            path = writeFile(QStringLiteral("wide.csv"), wide + "b");
            // The message names the limit.
            expected = QStringLiteral("Error reading file.\nLine 1 has more than %1 fields.").arg(QLocale().toString(2000));
        } else if (kind == QLatin1String("picture")) {
            // A picture named .csv: no preview of garbage.
            path = writeFile(QStringLiteral("picture.csv"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20));
            expected = QStringLiteral("The file %1 is not a text file: it cannot be imported as delimited text.").arg(path);
        } else {
            // Refused by its size alone: the (sparse) file is never read.
            path = writeFile(QStringLiteral("huge.csv"), "h\n");
            // One megabyte over the limit of 256. The content itself is plain text, so nothing but
            // the size can be the reason for the refusal.
            QVERIFY(QFile::resize(path, 257LL * 1024 * 1024));
            expected = QStringLiteral("The file %1 is too large to import.\nFiles up to 256 MB can be imported.").arg(path);
        }
        auto wizard = wizardOn(MainPage::Notes);
        chooseFile(*wizard, path);
        wizard->next();
        // The page is Step1 before and after the reading, so waiting for the page would succeed at
        // once. The end of the reading is what shows that the answer is in.
        QTRY_VERIFY(!wizard->isReading());
        QCOMPARE(wizard->page(), ImportWizard::Page::Step1);
        // Comparing the whole list also proves that the user sees one message and not several.
        QCOMPARE(m_messages->texts(), QStringList{expected});
    }

    // A header alone would go on to the pairing and store one empty record.
    void filesWithoutRecordsStayOnStep1_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The first line counts as the header whether or not it ends in a line break, and
        // whichever break it is, so none of these four files has a record below it.
        QTest::newRow("header line") << QByteArray("Title,Text\r\n");
        QTest::newRow("one line without a line end") << QByteArray("Title,Text");
        QTest::newRow("one line ending in CR") << QByteArray("Title,Text\r");
        QTest::newRow("no byte") << QByteArray();
    }
    void filesWithoutRecordsStayOnStep1()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(QStringLiteral("none.csv"), bytes);
        auto wizard = wizardOn(MainPage::Notes);
        chooseFile(*wizard, path);
        wizard->next();
        QTRY_VERIFY(!wizard->isReading());
        QCOMPARE(wizard->page(), ImportWizard::Page::Step1);
        QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("The file holds no records.")});
    }

    void addressBookMarks()
    {
        auto wizard = wizardOn(MainPage::AddressBook);
        // Title has a destination of the same name and Phone has none; the checks on step 3 below
        // depend on this difference.
        chooseFile(*wizard, writeFile(QStringLiteral("people.csv"), "Name,Phone,Title\nAnn,1,Dr\n"));
        toStep2(*wizard);
        // Writes the list as one string per field, "+" for marked and "-" for unmarked, so that
        // names, order and marks are compared in one go.
        const auto marks = [&wizard] {
            QStringList out;
            for (int i = 0; i < wizard->markList()->count(); ++i)
                out << wizard->markList()->item(i)->text() + (wizard->markList()->item(i)->checkState() == Qt::Checked ? "+" : "-");
            return out;
        };
        wizard->next();
        QCOMPARE(wizard->page(), ImportWizard::Page::Step21);
        QCOMPARE(marks(), (QStringList{"Name+", "Phone+", "Title+"}));

        // With no field marked, Next must complain and stay. The message is compared as the full
        // list so far, so this is also the first message of the test.
        wizard->unmarkAllButton()->click();
        wizard->next();
        QCOMPARE(m_messages->texts(), QStringList{"No source fields are marked. Please mark the fields you want to import."});
        QCOMPARE(wizard->page(), ImportWizard::Page::Step21);

        // Marks Phone and Title, leaving Name out. On step 3 Title is paired by its name and Phone
        // waits unpaired, while Name is not offered at all.
        wizard->markList()->item(1)->setCheckState(Qt::Checked);
        wizard->markList()->item(2)->setCheckState(Qt::Checked);
        wizard->next();
        QCOMPARE(wizard->page(), ImportWizard::Page::Step3);
        QCOMPARE(wizard->mapping().unpairedSources(), QStringList{"Phone"});
        QCOMPARE(wizard->mapping().pairLines(), QStringList{"Title -> Title"});

        // Back to 2.1 and 2 and forward again: the marks stay.
        wizard->back();
        QCOMPARE(wizard->page(), ImportWizard::Page::Step21);
        // From step 2.1 to step 2 and forward again without a new reading, so the mark list is the
        // same one and Name is still unmarked.
        wizard->back();
        wizard->next();
        QCOMPARE(marks(), (QStringList{"Name-", "Phone+", "Title+"}));
        // Leaving step 1 again starts a fresh list.
        wizard->back();
        wizard->back();
        QCOMPARE(wizard->page(), ImportWizard::Page::Step1);
        // Next on step 1 reads the file again. That builds a new list with every field marked, and
        // the earlier choice is gone.
        toStep2(*wizard);
        wizard->next();
        QCOMPARE(marks(), (QStringList{"Name+", "Phone+", "Title+"}));
    }

    void separatorReloadsThePreview()
    {
        auto wizard = wizardOn(MainPage::AddressBook);
        chooseFile(*wizard, writeFile(QStringLiteral("semi.csv"), "A;B\n1;2\n"));
        toStep2(*wizard);
        // The comma is still the separator here, so the whole header line is a single column.
        QCOMPARE(wizard->previewTable().header, QStringList{"A;B"});
        // Visits step 2.1 first, so that the separator is changed when a mark list for the old
        // columns already exists.
        wizard->next();
        wizard->back();
        wizard->separatorBox()->setCurrentIndex(1);
        // As with the format, the index is set and the signal sent by hand. The file is then read
        // anew, so the new header can be checked only after the wait.
        emit wizard->separatorBox()->activated(1);
        QTRY_VERIFY(!wizard->isReading());
        QCOMPARE(wizard->previewTable().header, (QStringList{"A", "B"}));
    }

    // A separator changed on step 2 makes a new preview and a new mark list: step 2.1 and step 3
    // offer the new columns, and the records arrive with their values.
    void separatorChangeRenewsTheMarks()
    {
        // The real importer this time, because the test follows the values down to the stored
        // rows.
        DelimitedImporter importer(m_test->context.clock(), m_test->context.passwords(), [] { return QString(); });
        auto wizard = wizardOn(MainPage::AddressBook, Importers{&importer, nullptr, nullptr});
        chooseFile(*wizard, writeFile(QStringLiteral("semi.csv"),
                                      "Title;Email;City\r\nAnn Smith;ann@example.org;Berlin\r\nBob Jones;bob@example.org;Paris\r\n"));
        toStep2(*wizard);
        QCOMPARE(wizard->previewTable().header, QStringList{"Title;Email;City"});
        wizard->next();
        // One unsplit column gives one mark. After the change to semicolons there must be three,
        // or step 2.1 would still be showing the old columns.
        QCOMPARE(wizard->markList()->count(), 1);
        wizard->back();
        wizard->separatorBox()->setCurrentIndex(1);
        emit wizard->separatorBox()->activated(1);
        QTRY_VERIFY(!wizard->isReading());
        QCOMPARE(wizard->previewTable().header, (QStringList{"Title", "Email", "City"}));
        wizard->next();
        QCOMPARE(wizard->markList()->count(), 3);
        wizard->next();
        // City has no field of its own in the address book, so it is missing from the pairs. It is
        // not lost: the query below finds it as an additional field of each person.
        QCOMPARE(wizard->mapping().pairLines(), (QStringList{"Title -> Title", "Email -> Email"}));
        wizard->next();
        QTRY_VERIFY(!m_messages->texts().isEmpty());
        QVERIFY2(m_messages->texts().first().startsWith(QStringLiteral("Import completed.")), qPrintable(m_messages->texts().first()));
        QSqlQuery q = m_data->db.query();
        // Folds the additional fields of an address into "name=contents". OwnerID is compared as
        // text, hence the cast. Each person has one such field here, so the order within
        // group_concat() plays no part.
        QVERIFY(q.exec(QStringLiteral("SELECT Title, Email, (SELECT group_concat(FieldName || '=' || Contents) FROM AddressBookFields "
                                      "f WHERE f.OwnerID = CAST(a.ID AS TEXT)) FROM AddressBook a ORDER BY ID")));
        QStringList stored;
        while (q.next())
            stored << q.value(0).toString() + '|' + q.value(1).toString().trimmed() + '|' + q.value(2).toString().trimmed();
        QCOMPARE(stored, (QStringList{"Ann Smith|ann@example.org|City=Berlin", "Bob Jones|bob@example.org|City=Paris"}));
    }

    void backAndNextRebuildThePairs()
    {
        auto wizard = wizardOn(MainPage::Notes);
        // Title finds its partner by name and Body does not, as the notes call that field Text.
        // That leaves one pair made by the wizard and one for the test to add.
        chooseFile(*wizard, writeFile(QStringLiteral("notes.csv"), "Title,Body\nA,B\n"));
        toStep2(*wizard);
        wizard->next();
        QCOMPARE(wizard->page(), ImportWizard::Page::Step3);
        QCOMPARE(wizard->nextButton()->caption(), QStringLiteral("Import"));
        QCOMPARE(wizard->pairList()->count(), 1);
        QVERIFY(wizard->clearButton()->isEnabled());
        // Add needs a row selected on both sides and Delete needs a selected pair; nothing is
        // selected yet. Clear is enabled as soon as there is a pair.
        QVERIFY(!wizard->addButton()->isEnabled() && !wizard->deleteButton()->isEnabled());
        QVERIFY(wizard->step3Text()->text().contains(QStringLiteral("will be lost")));

        wizard->sourceList()->setCurrentRow(0);
        QVERIFY(!wizard->addButton()->isEnabled());
        // The list shows the unpaired destinations in the order of the mapping, so the position of
        // "Text" there is also its row. This holds only until a pair is added or removed.
        wizard->destinationList()->setCurrentRow(int(wizard->mapping().unpairedDestinations().indexOf("Text")));
        QVERIFY(wizard->addButton()->isEnabled());
        wizard->addButton()->click();
        QCOMPARE(wizard->pairList()->count(), 2);
        // The new pair takes both fields out of their lists and the selection with them, so Add is
        // off again.
        QVERIFY(!wizard->addButton()->isEnabled());

        wizard->back();
        QCOMPARE(wizard->page(), ImportWizard::Page::Step2);
        QCOMPARE(wizard->nextButton()->caption(), QStringLiteral("Next  >>"));
        wizard->next();
        // Leaving step 3 backwards and coming again pairs by name from the start. The pair Body
        // and Text, made by hand, is gone.
        QCOMPARE(wizard->mapping().pairLines(), QStringList{"Title -> Title"});
        QCOMPARE(wizard->mapping().unpairedSources(), QStringList{"Body"});
    }

    void mappingChecksBeforeImporting()
    {
        auto wizard = wizardOn(MainPage::Appointments);
        // Neither column supplies a begin or an end. The second Next below therefore asks for the
        // import and gets the message, with the wizard still on step 3 to let the user add the
        // pairs.
        chooseFile(*wizard, writeFile(QStringLiteral("tasks.csv"), "Task,Description\nA,B\n"));
        toStep2(*wizard);
        wizard->next();
        wizard->next();
        QCOMPARE(wizard->page(), ImportWizard::Page::Step3);
        QCOMPARE(m_messages->texts(), QStringList{"Begin Date/Time and End Date/Time fields are required and cannot be "
                                                  "empty. Please map these fields."});
    }

    void refusalsStayOnStep1()
    {
        struct Refusing : DatabaseFileImporter
        {
            QString source, open;
            ImportStart prepare(Database &, const QString &sourceFile, const QString &openDatabasePath) override
            {
                // Both paths are kept to show what the wizard passes on. Telling that they are the
                // same database is left to the importer.
                source = sourceFile, open = openDatabasePath;
                ImportStart start;
                start.status = ImportStart::Status::Refused;
                start.message = QStringLiteral("Cannot import database to itself.");
                return start;
            }
        } importer;
        auto wizard = wizardOn(MainPage::Notes, Importers{nullptr, &importer, nullptr});
        selectFormat(*wizard, ImportWizard::DatabaseFile);
        // The content is no database. That does no harm, since this importer refuses without
        // opening the file.
        const QString abx = writeFile(QStringLiteral("other.abx"), "x");
        chooseFile(*wizard, abx);
        wizard->next();
        QCOMPARE(importer.source, abx);
        QCOMPARE(importer.open, m_test->context.databasePath());
        // The text of the refusal reaches the user unchanged, and the wizard returns to step 1 for
        // another file.
        QCOMPARE(m_messages->texts(), QStringList{"Cannot import database to itself."});
        QCOMPARE(wizard->page(), ImportWizard::Page::Step1);
    }

    void withoutAWriterOnlyCloseIsLeft()
    {
        auto wizard = wizardOn(MainPage::Notes);
        chooseFile(*wizard, writeFile(QStringLiteral("notes.csv"), "Title\nA\n"));
        toStep2(*wizard);
        wizard->next();
        // The first Next goes from step 2 to the pairing, the second starts the import, which has
        // no importer to turn to.
        wizard->next();
        QCOMPARE(wizard->page(), ImportWizard::Page::Importing);
        QVERIFY(wizard->nextButton()->isHidden());
        QVERIFY(wizard->backButton()->isHidden());
        QCOMPARE(wizard->cancelButton()->caption(), QStringLiteral("Close"));
        // The button is hidden, but next() can still be called; on this page it must change
        // nothing and say nothing.
        wizard->next();
        QCOMPARE(wizard->page(), ImportWizard::Page::Importing);
        // Nothing ran, so nothing is reported as done.
        QVERIFY(m_messages->messages.isEmpty());
        const ImportStatusModel &rows = wizard->statusPage()->statusRows();
        QCOMPARE(rows.text(0), QStringLiteral("notes.csv"));
        QCOMPARE(rows.statusText(0), QStringLiteral("Not run"));
        emit wizard->cancelButton()->clicked();
        QVERIFY(!wizard->isVisible());
    }

    void importRunsAndReports_data()
    {
        QTest::addColumn<int>("failEvery");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all imported") << 0 << QStringList{"Import completed."};
        // Of ten records, numbers 3, 6 and 9 fail, which gives the 3 in the message and leaves 7
        // notes.
        QTest::newRow("some failed") << 3 << QStringList{"Import completed.\n3 records could not be imported."};
    }
    void importRunsAndReports()
    {
        QFETCH(int, failEvery);
        QFETCH(QStringList, expected);
        // Declared before the wizard, which keeps a pointer to it.
        NoteWriter writer(10, failEvery);
        QSignalSpy added(&m_test->context.events(), &DataEvents::recordsAdded);
        auto wizard = wizardOn(MainPage::Notes, Importers{&writer, nullptr, nullptr});
        chooseFile(*wizard, writeFile(QStringLiteral("notes.csv"), "Title,Other\nA,1\n"));
        toStep2(*wizard);
        wizard->next();
        wizard->next();
        QCOMPARE(writer.lastInput.kind, ImportKind::Notes);
        // Other has no partner among the notes' fields, so it is missing from both name lists. The
        // two lists belong together by position.
        QCOMPARE(writer.lastInput.sourceFieldNames, QStringList{"Title"});
        QCOMPARE(writer.lastInput.destFieldNames, QStringList{"Title"});
        // The table still carries the unpaired column: row 0 is the first line below the header
        // and column 1 is Other.
        QCOMPARE(writer.lastInput.table.cell(0, 1), QStringLiteral("1"));
        QTRY_COMPARE(m_messages->texts(), expected);
        QCOMPARE(m_data->notes(), 10 - (failEvery ? 10 / failEvery : 0));
        // One signal for the whole import and not one per record, or the views would refresh ten
        // times.
        QCOMPARE(added.size(), 1);
        const ImportStatusModel &rows = wizard->statusPage()->statusRows();
        QCOMPARE(rows.rowCount(), 10);
        QCOMPARE(rows.statusText(0), QStringLiteral("Imported"));
        // Rows count from 0, so row 2 is the third record, the first to fail when every third one
        // does.
        QCOMPARE(rows.statusText(2), failEvery ? QStringLiteral("Failed") : QStringLiteral("Imported"));
        QVERIFY(!wizard->isImporting());
        QCOMPARE(wizard->cancelButton()->caption(), QStringLiteral("Close"));
    }

    // A version-2 folder is read off the window's thread: the importing page shows at once with
    // Cancel, and the import runs once the files are read; a refusal then goes back to step 1,
    // and Cancel while reading closes the wizard and drops the reading.
    void version2FolderIsReadWhileTheWindowAnswers_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("read") << QStringLiteral("read");
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("cancel") << QStringLiteral("cancel");
    }
    void version2FolderIsReadWhileTheWindowAnswers()
    {
        QFETCH(QString, end);
        struct Reader : Version2Importer
        {
            bool refuse = false, done = false, cancelled = false;
            QString begun;
            bool beginReading(const QString &groupFile) override
            {
                begun = groupFile;
                return true;
            }
            // The reader sends no signal when it is done, so the wizard has to keep asking. The
            // test decides through `done` when the answer changes.
            bool readingDone() const override { return done; }
            void cancelReading() override { cancelled = true; }
            ImportStart prepare(Database &db, const QString &) override
            {
                ImportStart start;
                start.status = refuse ? ImportStart::Status::Refused : ImportStart::Status::Ready;
                // Set for a start that is ready as well. The "read" case then shows that a text
                // without a refusal is not put before the user.
                start.message = QStringLiteral("damaged");
                if (!refuse)
                    start.job = std::make_unique<NoteJob>(db, 3, 0);
                return start;
            }
        } reader;
        reader.refuse = end == QLatin1String("refused");
        auto wizard = wizardOn(MainPage::Notes, Importers{nullptr, nullptr, &reader});
        selectFormat(*wizard, ImportWizard::Version2Files);
        const QString group = writeFile(QStringLiteral("group.cds"), "<x/>");
        chooseFile(*wizard, group);
        m_messages->messages.clear(); // the hint to pick group.cds
        wizard->next();
        QCOMPARE(reader.begun, group);
        QCOMPARE(wizard->page(), ImportWizard::Page::Importing);
        QVERIFY(wizard->isReading());
        QVERIFY(wizard->nextButton()->isHidden());
        // A maximum of 0, together with the minimum of 0, makes QProgressBar show a busy bar, as
        // the number of records is unknown until the files are read.
        QCOMPARE(wizard->statusPage()->progressBar()->maximum(), 0);
        // Lets events run for a while with `done` still false, to show that the wizard goes on
        // waiting and does not start by itself.
        QTest::qWait(60);
        QVERIFY(wizard->isReading());
        // This case ends here: the reading was given up, so no message may follow, and the check
        // at the end that nothing was cancelled does not apply.
        if (end == QLatin1String("cancel")) {
            emit wizard->cancelButton()->clicked();
            QVERIFY(reader.cancelled);
            QVERIFY(!wizard->isVisible());
            QVERIFY(m_messages->texts().isEmpty());
            return;
        }
        // From here the wizard finds out by itself, calls prepare() and either starts the job of
        // three notes or shows the refusal.
        reader.done = true;
        if (reader.refuse) {
            QTRY_COMPARE(m_messages->texts(), QStringList{QStringLiteral("damaged")});
            QCOMPARE(wizard->page(), ImportWizard::Page::Step1);
            // The importing page had hidden the button, so going back to step 1 has to bring it
            // out again.
            QVERIFY(!wizard->nextButton()->isHidden());
            QVERIFY(!wizard->isReading());
        } else {
            QTRY_COMPARE(m_messages->texts(), QStringList{QStringLiteral("Import completed.")});
            QCOMPARE(m_data->notes(), 3);
        }
        QVERIFY(!reader.cancelled);
    }

    // The records move from the preview into the import, so only one copy is held while it runs
    // and the import can give back what it has written; a refused start gives them back to the
    // preview, which the user can still go back to.
    void previewHandsItsRecordsToTheImport_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("started") << false;
        QTest::newRow("refused") << true;
    }
    void previewHandsItsRecordsToTheImport()
    {
        QFETCH(bool, refused);
        struct Writer : DelimitedRowWriter
        {
            bool refuse = false;
            // Starts at -1 so that a prepare() that was not called differs from one that got an
            // empty table.
            int rows = -1;
            ImportStart prepare(Database &db, const DelimitedImportInput &input) override
            {
                rows = input.table.rowCount();
                ImportStart start;
                start.status = refuse ? ImportStart::Status::Refused : ImportStart::Status::Ready;
                start.message = QStringLiteral("refused");
                if (!refuse)
                    start.job = std::make_unique<NoteJob>(db, 1, 0);
                return start;
            }
        } writer;
        writer.refuse = refused;
        auto wizard = wizardOn(MainPage::Notes, Importers{&writer, nullptr, nullptr});
        chooseFile(*wizard, writeFile(QStringLiteral("notes.csv"), "Title\nA\nB\nC\n"));
        toStep2(*wizard);
        wizard->next();
        wizard->next();
        QCOMPARE(writer.rows, 3);
        if (refused) {
            QCOMPARE(wizard->page(), ImportWizard::Page::Step3);
            // After a refusal the rows must be back in the preview, in number and in order; the
            // last one is looked at to show that the content came back too.
            QCOMPARE(wizard->previewTable().rowCount(), 3);
            QCOMPARE(wizard->previewTable().cell(2, 0), QStringLiteral("C"));
        } else {
            QCOMPARE(wizard->page(), ImportWizard::Page::Importing);
            // What is left in the preview after the hand-over is a table without the file's
            // columns, showing a lone placeholder heading.
            QCOMPARE(wizard->previewTable().header, QStringList{QStringLiteral("Untitled")});
            // Waits for the closing message, so the run is over before the wizard and the writer
            // go out of scope.
            QTRY_VERIFY(!m_messages->texts().isEmpty());
        }
    }

    // The status list of a long run: every row keeps its text, the written ones pending until
    // the run settles, failed ones failed throughout.
    void statusListSettlesEveryWrittenRow_data()
    {
        QTest::addColumn<bool>("landed");
        QTest::newRow("landed") << true;
        QTest::newRow("rolled back") << false;
    }
    void statusListSettlesEveryWrittenRow()
    {
        QFETCH(bool, landed);
        ImportStatusPage page;
        const int rows = 30000;
        for (int r = 0; r < rows; ++r)
            page.addStatus(QStringLiteral("Record %1").arg(r), r % 7 != 3);
        page.flush();
        const ImportStatusModel &list = page.statusRows();
        QCOMPARE(list.rowCount(), rows);
        QCOMPARE(list.text(rows - 1), QStringLiteral("Record %1").arg(rows - 1));
        QCOMPARE(list.statusText(0), QStringLiteral("Pending"));
        QCOMPARE(list.statusText(3), QStringLiteral("Failed"));
        // Turns the pending rows into Imported or Failed in one go. Rows that had already failed
        // stay Failed even when the run lands.
        page.settle(landed);
        page.addRow(QStringLiteral("other.csv"), QStringLiteral("Not run"));
        // A sample of both kinds: 3, 10 and 17 leave 3 when divided by 7 and count as failed; 0,
        // 12345 and 29999 leave 0, 4 and 4 and follow `landed`.
        for (int r : {0, 3, 17, 10, 12345, rows - 1})
            QCOMPARE(list.statusText(r), r % 7 == 3 ? QStringLiteral("Failed")
                                                    : landed ? QStringLiteral("Imported") : QStringLiteral("Failed"));
        QCOMPARE(list.text(12345), QStringLiteral("Record 12345"));
        // The row added after settle() sits at index 30000, behind the records, and keeps its own
        // status text. Column 0 holds the name and column 1 the status.
        QCOMPARE(list.index(rows, 1).data().toString(), QStringLiteral("Not run"));
        QCOMPARE(list.index(rows, 0).data().toString(), QStringLiteral("other.csv"));
    }

    // The delimited-text importer behind the wizard: the records land with "Import completed.";
    // a commit the database refuses leaves nothing and shows the database's reason instead, and
    // its status list names no record imported.
    void delimitedImportLandsOrShowsTheFailure_data()
    {
        QTest::addColumn<bool>("commitFails");
        QTest::newRow("lands") << false;
        QTest::newRow("commit refused") << true;
    }
    void delimitedImportLandsOrShowsTheFailure()
    {
        QFETCH(bool, commitFails);
        if (commitFails) {
            QVERIFY(m_data->db.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
            QVERIFY(m_data->db.exec(QStringLiteral("CREATE TABLE Parent (id INTEGER PRIMARY KEY)")));
            QVERIFY(m_data->db.exec(
                QStringLiteral("CREATE TABLE Child (p INTEGER REFERENCES Parent(id) DEFERRABLE INITIALLY DEFERRED)")));
            // Every new note adds a child pointing at parent 99, which does not exist. As the
            // constraint is deferred, the inserts succeed and it is the commit that fails, after
            // all records have been written.
            QVERIFY(m_data->db.exec(QStringLiteral(
                "CREATE TRIGGER dangle AFTER INSERT ON Notes BEGIN INSERT INTO Child VALUES (99); END")));
        }
        DelimitedImporter importer(m_test->context.clock(), m_test->context.passwords(), [] { return QString(); });
        auto wizard = wizardOn(MainPage::Notes, Importers{&importer, nullptr, nullptr});
        // The quoted text of the first record holds a line break, so three lines below the header
        // make two records. The closing message names both numbers.
        chooseFile(*wizard, writeFile(QStringLiteral("notes.csv"), "Title,Text\n\"First\",\"a\r\nb\"\nSecond,c\n"));
        toStep2(*wizard);
        wizard->next();
        wizard->next();
        QTRY_VERIFY(!m_messages->texts().isEmpty());
        const ImportStatusModel &rows = wizard->statusPage()->statusRows();
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.text(1), QStringLiteral("Second"));
        // Both rows were written without an error. When the commit fails they must still end as
        // Failed, since nothing of them is in the database.
        const QString status = commitFails ? QStringLiteral("Failed") : QStringLiteral("Imported");
        QCOMPARE(rows.statusText(0), status);
        QCOMPARE(rows.statusText(1), status);
        if (commitFails) {
            QCOMPARE(m_messages->texts().size(), 1);
            QVERIFY2(m_messages->texts().at(0).startsWith(QStringLiteral("The import failed. Nothing was imported.\n")),
                     qPrintable(m_messages->texts().at(0)));
            // The database's own words have to be in the message, below the wizard's sentence, so
            // the user learns the reason.
            QVERIFY(m_messages->texts().at(0).contains(QStringLiteral("FOREIGN KEY")));
            QCOMPARE(m_data->notes(), 0);
        } else {
            QCOMPARE(m_messages->texts(),
                     QStringList{QStringLiteral("Import completed.\nLines below the header: 3; records read from them: 2.")});
            QCOMPARE(m_data->notes(), 2);
        }
    }

    void stopQuestion_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("yes keeps") << QMessageBox::Yes;
        QTest::newRow("no rolls back") << QMessageBox::No;
        QTest::newRow("cancel goes on") << QMessageBox::Cancel;
    }
    void stopQuestion()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        // Enough records that the run is still under way after a few rounds of events; with a
        // handful it could be over before the question is asked.
        NoteWriter writer(3000);
        auto wizard = wizardOn(MainPage::Notes, Importers{&writer, nullptr, nullptr});
        chooseFile(*wizard, writeFile(QStringLiteral("notes.csv"), "Title\nA\n"));
        toStep2(*wizard);
        wizard->next();
        wizard->next();
        QVERIFY(wizard->isImporting());
        // Stops at the first round that shows notes. They are counted while the run is open,
        // before anything has landed.
        for (int i = 0; i < 5 && m_data->notes() <= 0; ++i)
            QCoreApplication::processEvents();
        QVERIFY(m_data->notes() > 0);
        // Has to be set before reject(), which puts the question and acts on the answer before it
        // returns.
        m_messages->answer = answer;
        wizard->reject(); // Close, Esc and the close box all come here
        QCOMPARE(m_messages->messages.size(), 1);
        QVERIFY(m_messages->messages.at(0).isQuestion);
        const QString question = m_messages->messages.at(0).text;
        QVERIFY2(question.startsWith(QStringLiteral("Keep the ")) && question.endsWith(" records imported so far?"),
                 qPrintable(question));
        // Takes the third word of the question, the number in "Keep the 200 records imported so
        // far?", to compare it with the database.
        const int soFar = question.section(QLatin1Char(' '), 2, 2).toInt();
        QVERIFY(soFar > 0);
        switch (answer) {
        case QMessageBox::Yes:
            QVERIFY(!wizard->isVisible());
            // The notes kept must be just as many as the question promised, so no record may be
            // added between asking and landing.
            QCOMPARE(m_data->notes(), soFar);
            break;
        case QMessageBox::No:
            QVERIFY(!wizard->isVisible());
            QCOMPARE(m_data->notes(), 0);
            break;
        default:
            QVERIFY(wizard->isVisible());
            // Cancel takes back the closing and not the import. The run goes on to its end, and
            // its message follows the question, hence last().
            QTRY_COMPARE(m_messages->texts().last(), QStringLiteral("Import completed."));
            QCOMPARE(m_data->notes(), 3000);
            break;
        }
    }
};

QTEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"
