/*
 * Drives the print dialogs from choosing a template to the finished report window. Each test
 * starts with a fresh context and a small database of notes and passwords, builds a dialog
 * directly or through ReportPrintDialogs, and then checks the report, the recorded messages or the
 * keyboard access. A successful print() leaves its result in ReportWindow::current(), which
 * outlives the dialog, so cleanup() has to delete it before the next test.
 */
#include "../passwords_notes/recordsdb.h"
#include "../support/accessletters.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"

#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "reports/ui/appointmentsprintdialog.h"
#include "reports/ui/notesprintdialog.h"
#include "reports/ui/passwordsprintdialog.h"
#include "reports/ui/reportprintdialogs.h"
#include "reports/ui/reportwindow.h"
#include "richtext/richdocument.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtextview.h"
#include "shell/messageboxflag.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {
// A folder, despite its ending: the .rep templates are copied from inside it. The macro must be a
// string literal, as it is joined to the text after it.
const QString shipped = QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/Templates.RPT");
}

class TestPrintDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void allNotesAsTitles();
    void currentPasswordInFull();
    void refusals();
    void currentRecordCheck();
    void pagesWithoutDialogShowNothing();
    void lettersReachTheControls_data();
    void lettersReachTheControls();

private:
    // Returns -1 if no template has this caption; the box then has no selection.
    int selectTemplate(TemplatePrintDialog &dialog, const QString &caption);

    // Declared before the context that is built on it, so it is destroyed after it.
    FakeClock m_clock;
    std::unique_ptr<TestContext> m_run;
    std::unique_ptr<RecordsDb> m_records;
};

// Notes are stored as b, c, a and dated in the order c, a, b, so a report sorted by title cannot
// be mistaken for one in stored or dated order. Note c lies in a folder, the other two at the top.
void TestPrintDialogs::init()
{
    m_run = std::make_unique<TestContext>(m_clock);
    m_records = std::make_unique<RecordsDb>();
    QVERIFY(m_records->open());
    m_run->context.setDatabase(&m_records->db);
    auto note = [&](const QString &title, int day, const QString &owner) {
        RowValues v;
        v.setText("Type", "1").setText("Title", title).setText("OwnerID", owner);
        v.setMoment("Modified", Moment::fromDate(QDate(2025, 1, day)).value());
        QVERIFY(m_records->db.append("Notes", v));
    };
    // Added before the notes, because c needs its ID as owner.
    const qint64 folder = m_records->add("Notes", "0", "0", "0", "Folder");
    note("b", 3, "0");
    note("c", 1, QString::number(folder));
    note("a", 2, "0");
    for (const auto &[title, location] : {std::pair{"Bank", "https://bank.example"}, std::pair{"Shop", "x.org"}})
        QVERIFY(m_records->db.append("Passwords", RowValues()
                                                      .setText("Type", "1")
                                                      .setText("Title", title)
                                                      .setText("Location", location)
                                                      .setText("UserNames", "me")
                                                      .setText("Passwords", "s3cret")));
}

// The order matters: the window goes first, then the context lets go of the database, and only
// then is the database destroyed. Without a window, deleting null does nothing.
void TestPrintDialogs::cleanup()
{
    delete ReportWindow::current();
    m_run->context.setDatabase(nullptr);
    m_records.reset();
    m_run.reset();
}

int TestPrintDialogs::selectTemplate(TemplatePrintDialog &dialog, const QString &caption)
{
    const int index = dialog.templateBox()->findText(caption);
    dialog.templateBox()->setCurrentIndex(index);
    return index;
}

// With no current record the dialog starts on "all". Printing must also reach the note inside the
// folder.
void TestPrintDialogs::allNotesAsTitles()
{
    NotesPrintDialog dialog(&m_run->context, std::nullopt, 0);
    dialog.setTemplateFolder(shipped);
    QVERIFY(isMessageBoxUp());
    dialog.loadTemplates();
    QCOMPARE(dialog.templateBox()->currentIndex(), 0);
    QVERIFY(selectTemplate(dialog, "Notes - titles") >= 0);
    QVERIFY(dialog.allChoice()->isChecked());
    QVERIFY(dialog.print());
    // Three notes are counted; the folder itself is not a step.
    QCOMPARE(dialog.progressBar()->maximum(), 3);

    ReportWindow *window = ReportWindow::current();
    QVERIFY(window);
    QVERIFY(window->isViewMode());
    // The report opens at its top, not where writing it ended.
    QCOMPARE(window->editor()->activeView()->textCursor().position(), 0);
    QTextDocument *report = window->document();
    QVERIFY(report->toPlainText().startsWith("Notes"));
    QList<QTextTable *> tables;
    // A QTextTable is a QTextFrame, so the tables are found among the root's child frames.
    for (QTextFrame *frame : report->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables << table;
    QCOMPARE(tables.size(), 1);
    // A heading row and three notes.
    QCOMPARE(tables.first()->rows(), 4);
    QStringList titles;
    for (int r = 1; r < 4; ++r) {
        // Selects just the cell's first block, which holds the title.
        QTextCursor c = tables.first()->cellAt(r, 0).firstCursorPosition();
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        titles << c.selectedText();
    }
    QCOMPARE(titles, (QStringList{"a", "b", "c"}));
    QVERIFY(RichText::taggedItems(report).isEmpty());
}

// Given a record, the dialog starts on "current", and only that record may appear in the report.
void TestPrintDialogs::currentPasswordInFull()
{
    const qint64 bank = m_records->db.readRows("SELECT ID FROM Passwords WHERE Title = ?", {"Bank"})->first().id();
    PasswordsPrintDialog dialog(&m_run->context, bank);
    dialog.setTemplateFolder(shipped);
    dialog.loadTemplates();
    // The first template leaves passwords out, so printing them takes a deliberate choice.
    QCOMPARE(dialog.templateBox()->currentText(), QStringLiteral("Passwords - list without passwords"));
    selectTemplate(dialog, "Passwords - full");
    QVERIFY(dialog.currentChoice()->isChecked());
    QVERIFY(dialog.print());
    QTextDocument *report = ReportWindow::current()->document();
    const QString text = report->toPlainText();
    QVERIFY(text.contains("Bank"));
    QVERIFY(!text.contains("Shop"));
    // The vault of this run was never opened: no password is shown.
    QVERIFY(text.contains("Password: (locked)"));
    // The line must end right after the address; both a newline and Qt's paragraph separator are
    // accepted as its end.
    QVERIFY(text.contains("Location: https://bank.example\n") || text.contains(u"Location: https://bank.example\u2029"));
    QStringList links;
    // The address must also be a link, exactly once, with the address as its tag.
    for (const RichText::TextItem &item : RichText::taggedItems(report))
        if (item.jump)
            links << item.tag;
    QCOMPARE(links, QStringList{"https://bank.example"});
}

// Covers a template folder that does not exist, a template deleted after listing and one that is
// no longer readable XML. Each time print() returns false, one message is recorded and no report
// window appears.
void TestPrintDialogs::refusals()
{
    MessageRecorder messages;
    QTemporaryDir empty;
    {
        NotesPrintDialog dialog(&m_run->context, std::nullopt, 0);
        dialog.setTemplateFolder(empty.filePath("Templates.RPT"));
        dialog.loadTemplates();
        QCOMPARE(dialog.templateBox()->count(), 0);
        QVERIFY(!dialog.print());
    }
    QCOMPARE(messages.texts(), QStringList{"Cannot find a report template file."});
    QVERIFY(!ReportWindow::current());

    // Removed or broken after it was listed.
    QTemporaryDir dir;
    // Works on copies, since the test deletes one template and overwrites the other.
    for (const QString &name : {QStringLiteral("Notes1.rep"), QStringLiteral("Notes2.rep")})
        QVERIFY(QFile::copy(shipped + "/" + name, dir.filePath(name)));
    NotesPrintDialog dialog(&m_run->context, std::nullopt, 0);
    dialog.setTemplateFolder(dir.path());
    dialog.loadTemplates();
    QCOMPARE(dialog.templateBox()->count(), 2);
    // The list still holds both entries and the first is selected, so print() has to notice by
    // itself that the file is gone.
    QVERIFY(QFile::remove(dir.filePath("Notes1.rep")));
    QVERIFY(!dialog.print());
    QFile broken(dir.filePath("Notes2.rep"));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A tag that breaks off is not well-formed XML, which makes the template damaged rather than
    // absent.
    broken.write("<DATAPACKET");
    broken.close();
    dialog.templateBox()->setCurrentIndex(1);
    QVERIFY(!dialog.print());
    // Skips the message from the first block, as one recorder serves the whole test.
    QCOMPARE(messages.texts().mid(1),
             (QStringList{"Cannot find a report template file.",
                          "The report template " + QDir::toNativeSeparators(dir.filePath("Notes2.rep")) + " is damaged."}));
    QVERIFY(!ReportWindow::current());
}

// Choosing "current" without a record gives a message and puts the choice back to "all".
void TestPrintDialogs::currentRecordCheck()
{
    MessageRecorder messages;
    NotesPrintDialog dialog(&m_run->context, std::nullopt, 0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.allChoice()->isChecked());
    // Clicks near the left edge, because a radio button reacts on its indicator and caption, not
    // across its whole width.
    QTest::mouseClick(dialog.currentChoice(), Qt::LeftButton, {}, QPoint(5, dialog.currentChoice()->height() / 2));
    QCOMPARE(messages.texts(), QStringList{"Please select a record to print or print all records in this folder."});
    QVERIFY(dialog.allChoice()->isChecked());
    // Listed from the resource folder at each showing.
    QCOMPARE(dialog.templateBox()->count(), 2);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Notes - Print"));
}

void TestPrintDialogs::pagesWithoutDialogShowNothing()
{
    ReportPrintDialogs dialogs(&m_run->context, nullptr);
    for (MainPage page : {MainPage::None}) {
        PrintPreset preset;
        preset.page = page;
        QVERIFY(!dialogs.makeDialog(nullptr, preset));
    }
    PrintPreset notes;
    notes.page = MainPage::Notes;
    // The dialog has no parent, so the test owns it and must delete it.
    std::unique_ptr<TemplatePrintDialog> dialog(dialogs.makeDialog(nullptr, notes));
    QVERIFY(dialog);
    // Fitting to the contents must not change the fixed size.
    dialog->adjustSize();
    QCOMPARE(dialog->size(), QSize(392, 217));
    // The fixed dialogs offer no minimise or maximise button (the passwords' one is sizeable).
    for (MainPage page : {MainPage::Appointments, MainPage::AddressBook, MainPage::Notes}) {
        PrintPreset preset;
        preset.page = page;
        std::unique_ptr<TemplatePrintDialog> made(dialogs.makeDialog(nullptr, preset));
        QVERIFY(made);
        QVERIFY(made->windowFlags().testFlag(Qt::CustomizeWindowHint));
        // Masks both bits at once: the result is zero only if neither button is offered.
        QVERIFY(!(made->windowFlags() & Qt::WindowMinMaxButtonsHint));
    }
}

void TestPrintDialogs::lettersReachTheControls_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("address book") << int(MainPage::AddressBook);
    QTest::newRow("notes") << int(MainPage::Notes);
    QTest::newRow("passwords") << int(MainPage::Passwords);
    QTest::newRow("appointments") << int(MainPage::Appointments);
}

// Runs once for each of the four pages, with a dialog made the way the program's pages get theirs,
// from a preset.
void TestPrintDialogs::lettersReachTheControls()
{
    QFETCH(int, page);
    MessageRecorder messages;
    ReportPrintDialogs dialogs(&m_run->context, nullptr);
    PrintPreset preset;
    preset.page = MainPage(page);
    preset.day = QDate(2025, 1, 2);
    std::unique_ptr<TemplatePrintDialog> dialog(dialogs.makeDialog(nullptr, preset));
    dialog->setTemplateFolder(shipped);
    dialog->show();
    dialog->activateWindow();
    // The application's active window, which the letters' shortcuts go by; a window test can
    // pass while another window's late activation is still to come.
    QTRY_COMPARE(QApplication::activeWindow(), dialog.get());
    // Each caption that leads to a control has a letter of its own, and Alt with it reaches the
    // control; OK and Cancel answer Enter and Esc. ("From:" is pressed before "to:" needs it, and
    // puts the keyboard in the From date.)
    auto *appointments = qobject_cast<AppointmentsPrintDialog *>(dialog.get());
    // The first function exempts the default and cancel buttons from needing a letter. The second
    // names the control that should end up with the keyboard where it is not the pressed one: in
    // the appointments dialog the "all" choice passes it on to the From date's editor.
    const AccessCheck check = checkAccessLetters(
        dialog.get(),
        [](QWidget *control) {
            auto *button = qobject_cast<DialogButton *>(control);
            return !button || !(button->isDefault() || button->isCancel());
        },
        {},
        [appointments](QWidget *control) -> QWidget * {
            return appointments && control == appointments->allChoice() ? appointments->fromField()->editor() : nullptr;
        });
    QCOMPARE(check.faults, QStringList());
    // Counts the controls reached, so a caption that loses its letter or a control that disappears
    // shows up here. Adding a control with a letter means raising the number.
    QCOMPARE(check.reached, preset.page == MainPage::Appointments ? 5 : 3);
}

// The dialogs are widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestPrintDialogs)
#include "tst_printdialogs.moc"
