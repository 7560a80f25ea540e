/*
 * Tests the printing of address-book contacts, from the record source through the print dialog and
 * the report window to the pages of a PDF. Before each test a fresh database gets three contacts,
 * chosen so that their order, links, free fields and photos differ. Most tests get a dialog on the
 * shipped templates from dialogFor() and call print(), which on success leaves the report in
 * ReportWindow::current(), where they read it. That window outlives the dialog, so cleanup()
 * deletes it before the database and the context go.
 */
#include "../passwords_notes/recordsdb.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/pdftext.h"
#include "../support/skipunlessci.h"
#include "../support/testcontext.h"

#include "reports/addressbookreportsource.h"
#include "reports/reportpaginator.h"
#include "reports/ui/addressbookprintdialog.h"
#include "reports/ui/reportprintdialogs.h"
#include "reports/ui/reportwindow.h"
#include "richtext/richdocument.h"
#include "shell/texts.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// The two literals are joined at compile time, so the macro has to expand to a quoted string.
const QString shipped = QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/Templates.RPT");

QByteArray smallPng()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Answers from a table the test fills. A key missing there gives a null string, which lets a test
// see the caption used when a language has no text for it.
class FakeLanguage : public TextSource
{
public:
    QHash<QString, QString> texts;
    QString translation(const QString &key) const override { return texts.value(key); }
};

// Takes only the tables that stand directly in the root frame; one nested in a cell is a child of
// its table and is not found.
QList<QTextTable *> tablesOf(QTextDocument *document)
{
    QList<QTextTable *> tables;
    for (QTextFrame *frame : document->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables << table;
    return tables;
}

// Selects from the cell's first to its last position, so an empty cell gives an empty string. Qt
// marks paragraph ends in a selection with U+2029, turned into a newline here: two paragraphs "555
// 1" and "555 2" read as "555 1\n555 2".
QString cellText(QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c(table->document());
    c.setPosition(cell.firstPosition());
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Keeps the tags of items that jump somewhere and passes over the other tagged items, in the order
// taggedItems() gives them; the tests compare that order too.
QStringList linkTargets(QTextDocument *document)
{
    QStringList links;
    for (const RichText::TextItem &item : RichText::taggedItems(document))
        if (item.jump)
            links << item.tag;
    return links;
}

// Table cells are blocks of the document as well, so the pictures inside cards are counted without
// visiting the tables.
int pictureCount(QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            count += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so the
// contacts one row stores are gone for the next.
class TestAddressBookPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void currentContactAsCard();
    void allContactsInTitleOrder();
    void fieldTable_data();
    void fieldTable();
    void captionsFollowTheLanguage();
    void readFailureBuildsNothing();
    void addressListPrintOpensTheDialog();
    void linksLookLikeTheirText_data();
    void linksLookLikeTheirText();
    void cardsStayOnOnePage_data();
    void cardsStayOnOnePage();

private:
    std::unique_ptr<AddressBookPrintDialog> dialogFor(std::optional<qint64> id, const QString &templateCaption);
    qint64 contact(const QString &title, const QString &owner, const QString &email, const QString &internet,
                   const QByteArray &photo = {});
    void field(qint64 owner, int rno, const QString &name, const QString &contents);

    // The context is built on the clock, so the clock is declared first and destroyed last.
    FakeClock m_clock;
    std::unique_ptr<TestContext> m_run;
    std::unique_ptr<RecordsDb> m_records;
    // Ids of the contacts stored by init(); 0 stands for one that could not be added.
    qint64 m_zed = 0;
    qint64 m_amy = 0;
    qint64 m_mid = 0;
};

// Returns the new contact's id, or 0 when the row cannot be added; nothing is asserted here.
// `email` and `internet` may hold several lines, each an address of its own.
qint64 TestAddressBookPrint::contact(const QString &title, const QString &owner, const QString &email,
                                     const QString &internet, const QByteArray &photo)
{
    RowValues v;
    v.setText("Type", "1").setText("Title", title).setText("OwnerID", owner).setText("Email", email).setText("Internet",
                                                                                                          internet);
    // Without a photo the column gets no value at all, rather than an empty blob.
    if (!photo.isEmpty())
        v.setBlob("Photo", photo);
    return m_records->db.append("AddressBook", v).value_or(0);
}

// Adds one free field to the contact `owner`. Names may repeat within a contact; `rno` sets the
// order in print. QVERIFY returns from this function only, so after a failed insert the caller
// still goes on, with the test marked as failed.
void TestAddressBookPrint::field(qint64 owner, int rno, const QString &name, const QString &contents)
{
    RowValues v;
    v.setText("OwnerID", QString::number(owner)).setInt("RNo", rno).setText("FieldName", name).setText("Contents",
                                                                                                          contents);
    QVERIFY(m_records->db.append("AddressBookFields", v));
}

// Zed is stored first though last by title, so storage order cannot pass for title order. Zed also
// lies in a folder while Amy and Mid have the owner 0, so a print of all contacts has to gather
// both kinds.
void TestAddressBookPrint::init()
{
    m_run = std::make_unique<TestContext>(m_clock);
    m_records = std::make_unique<RecordsDb>();
    QVERIFY(m_records->open());
    m_run->context.setDatabase(&m_records->db);
    const qint64 folder = m_records->add("AddressBook", "0", "0", "0", "Friends");
    m_zed = contact("Zed", QString::number(folder), "a@b.c", "example.org\r\nhttp://x.org", smallPng());
    // Out of RNo order on purpose.
    field(m_zed, 2, "Phone", "555 1\r\n555 2");
    // With RNo 0 this field heads Zed's table of free fields, which is how currentContactAsCard
    // finds that table.
    field(m_zed, 0, "Company", "Acme");
    // Stored after the other "Phone" but with the lower RNo, 1 against 2, so this is the one the
    // name "Phone" stands for.
    field(m_zed, 1, "Phone", "not the first of its name");
    // Amy has the odd cases: an address that already has its "mailto:", lines parted by a bare
    // newline, a link to a local file, and photo bytes that are no picture.
    m_amy = contact("Amy", "0", "mailto:a@b.c", "https://x.org\nfile:///etc/passwd", "not a picture");
    m_mid = contact("Mid", "0", {}, {});
}

// The window goes first, and the context lets go of the database before the records are destroyed.
// Deleting a null window is harmless, so tests that print nothing need no special case.
void TestAddressBookPrint::cleanup()
{
    delete ReportWindow::current();
    // captionsFollowTheLanguage leaves a local object set as the source; without this reset later
    // tests would ask one that no longer exists.
    setActiveTextSource(nullptr);
    m_run->context.setDatabase(nullptr);
    m_records.reset();
    m_run.reset();
}

// Without an id the dialog opens with all contacts chosen. The folder must be set before the
// templates are loaded, and they must be loaded before the caption is looked up. A caption that is
// not found gives -1, which leaves no template selected.
std::unique_ptr<AddressBookPrintDialog> TestAddressBookPrint::dialogFor(std::optional<qint64> id,
                                                                        const QString &templateCaption)
{
    auto dialog = std::make_unique<AddressBookPrintDialog>(&m_run->context, id);
    dialog->setTemplateFolder(shipped);
    dialog->loadTemplates();
    dialog->templateBox()->setCurrentIndex(dialog->templateBox()->findText(templateCaption));
    return dialog;
}

void TestAddressBookPrint::currentContactAsCard()
{
    auto dialog = dialogFor(m_zed, "Address Book - cards");
    QVERIFY(dialog->templateBox()->currentIndex() >= 0);
    QVERIFY(dialog->currentChoice()->isChecked());
    QVERIFY(dialog->print());
    QTextDocument *report = ReportWindow::current()->document();
    // One contact is printed, so the progress bar counts to 1.
    QCOMPARE(dialog->progressBar()->maximum(), 1);
    const QString text = report->toPlainText();
    QVERIFY(text.contains("Zed"));
    QVERIFY(!text.contains("Amy"));
    QCOMPARE(linkTargets(report), (QStringList{"mailto:a@b.c", "http://example.org", "http://x.org"}));
    // The lines show as stored.
    QVERIFY(text.contains(u"example.org\u2029http://x.org") || text.contains("example.org\nhttp://x.org"));
    QCOMPARE(pictureCount(report), 1);

    QTextTable *custom = nullptr;
    for (QTextTable *table : tablesOf(report))
        if (cellText(table, 0, 0) == "Company")
            custom = table;
    QVERIFY(custom);
    QCOMPARE(custom->rows(), 3);
    const QStringList rows{cellText(custom, 0, 0) + "=" + cellText(custom, 0, 1),
                           cellText(custom, 1, 0) + "=" + cellText(custom, 1, 1),
                           cellText(custom, 2, 0) + "=" + cellText(custom, 2, 1)};
    // Rows come by RNo 0, 1, 2 although they were stored as 2, 0, 1, and both fields named "Phone"
    // are printed.
    QCOMPARE(rows, (QStringList{"Company=Acme", "Phone=not the first of its name", "Phone=555 1\n555 2"}));
    QVERIFY(!text.contains("AllAddFields"));
    QVERIFY(RichText::taggedItems(report).size() == 3); // the three links, no placeholder left
}

void TestAddressBookPrint::allContactsInTitleOrder()
{
    auto dialog = dialogFor(m_zed, "Address Book - cards");
    // The dialog was opened on Zed; this choice overrides the contact it was given.
    dialog->allChoice()->setChecked(true);
    QVERIFY(dialog->print());
    QTextDocument *report = ReportWindow::current()->document();
    const QString text = report->toPlainText();
    const qsizetype amy = text.indexOf("Amy"), mid = text.indexOf("Mid"), zed = text.indexOf("Zed");
    // indexOf() gives -1 for a missing title, so the first test together with the chain of
    // comparisons also proves that all three were found.
    QVERIFY(amy >= 0 && amy < mid && mid < zed);
    // Amy's lines: one mail prefix, the https scheme kept, a local file printed without a link.
    QCOMPARE(linkTargets(report),
             (QStringList{"mailto:a@b.c", "https://x.org", "mailto:a@b.c", "http://example.org", "http://x.org"}));
    QVERIFY(text.contains("file:///etc/passwd"));
    // The custom-fields table is gone from the copies without free fields only.
    QVERIFY(!text.contains("AllAddFields"));
    QCOMPARE(text.count("Company"), 1);
    // The photo that is no PNG leaves nothing behind.
    QCOMPARE(pictureCount(report), 1);

    auto list = dialogFor(std::nullopt, "Address Book - list");
    QVERIFY(list->allChoice()->isChecked());
    QVERIFY(list->print());
    // current() is now the window of the second print, so this reads the list and not the cards.
    const QList<QTextTable *> tables = tablesOf(ReportWindow::current()->document());
    QCOMPARE(tables.size(), 1);
    // A heading row and one row for each of the three contacts; row 2 is therefore Mid, who has no
    // e-mail address.
    QCOMPARE(tables.first()->rows(), 4);
    QCOMPARE((QStringList{cellText(tables.first(), 1, 0), cellText(tables.first(), 2, 0), cellText(tables.first(), 3, 0)}),
             (QStringList{"Amy", "Mid", "Zed"}));
    QCOMPARE(cellText(tables.first(), 2, 1), QString()); // no e-mail: empty
}

// The rows cover both sources of a value. A free field the contact has comes as PlainText; a name
// it lacks comes as an empty Text, just like a built-in field without contents. The photo is a
// Picture, whose text stays empty.
void TestAddressBookPrint::fieldTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("free field, first of its name") << "Phone" << int(ReportValue::Kind::PlainText) << "not the first of its name";
    QTest::newRow("free field") << "Company" << int(ReportValue::Kind::PlainText) << "Acme";
    QTest::newRow("absent free field") << "Fax" << int(ReportValue::Kind::Text) << "";
    QTest::newRow("title as stored") << "Title" << int(ReportValue::Kind::Text) << "Zed";
    QTest::newRow("no birthday") << "Birthday" << int(ReportValue::Kind::Text) << "";
    QTest::newRow("photo") << "Photo" << int(ReportValue::Kind::Picture) << "";
    QTest::newRow("no description") << "Description" << int(ReportValue::Kind::Text) << "";
}

// Asks the record source directly, without dialog or template.
void TestAddressBookPrint::fieldTable()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, text);
    AddressBookReportSource source;
    QVERIFY(source.read(m_records->db, m_zed));
    QCOMPARE(source.recordCount(), 1);
    // Selects the contact that the calls to fieldValue() below answer for.
    source.setRecord(0);
    const ReportValue value = source.fieldValue(name);
    QCOMPARE(int(value.kind), kind);
    QCOMPARE(value.text, text);
    // A free field's name prints as written.
    QCOMPARE(source.fieldCaption(name), name == "Birthday" ? QStringLiteral("Date of Birth") : name);
}

void TestAddressBookPrint::captionsFollowTheLanguage()
{
    // Two different fallbacks: with no text source set the caption is "EMail", but with a source
    // that has no text for it, as below, it is "Email".
    QCOMPARE(AddressBookReportCaptions::translated().email, QStringLiteral("EMail"));
    FakeLanguage language;
    language.texts = {{"Birthday", "Geburtstag:"}, {"Photo", "Foto:"}, {"Internet", "Netz:"}, {"Address Book", "Adressen"}};
    setActiveTextSource(&language);
    const AddressBookReportCaptions captions = AddressBookReportCaptions::translated();
    QCOMPARE(captions.email, QStringLiteral("Email"));
    // A colon at the end of a translation is dropped for the birthday and the internet caption;
    // the photo's caption below keeps its own.
    QCOMPARE(captions.birthday, QStringLiteral("Geburtstag"));
    QCOMPARE(captions.internet, QStringLiteral("Netz"));
    QCOMPARE(captions.photo, QStringLiteral("Foto:"));
    QCOMPARE(captions.reportTitle, QStringLiteral("Adressen"));
}

void TestAddressBookPrint::readFailureBuildsNothing()
{
    MessageRecorder messages;
    // The contacts themselves can still be read, so the failure comes only with their free fields,
    // and the single message has to name that table.
    QVERIFY(m_records->db.exec("DROP TABLE AddressBookFields"));
    auto dialog = dialogFor(std::nullopt, "Address Book - cards");
    QVERIFY(!dialog->print());
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().contains("AddressBookFields"));
    QVERIFY(!ReportWindow::current());
    // Rejected is also the result of a dialog that was never finished, so this shows only that it
    // was not accepted.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

// Goes through the preset instead of building the dialog directly: the page picks the class of
// dialog, and the current record its first choice. The dialog is made without a parent, so the
// unique_ptr alone owns it.
void TestAddressBookPrint::addressListPrintOpensTheDialog()
{
    ReportPrintDialogs dialogs(&m_run->context, nullptr);
    PrintPreset preset;
    preset.page = MainPage::AddressBook;
    preset.currentRecord = true;
    preset.recordId = m_amy;
    std::unique_ptr<TemplatePrintDialog> dialog(dialogs.makeDialog(nullptr, preset));
    QVERIFY(qobject_cast<AddressBookPrintDialog *>(dialog.get()));
    QVERIFY(dialog->currentChoice()->isChecked());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Address Book - print"));
    QCOMPARE(dialog->templateBox()->count(), 2);
}

void TestAddressBookPrint::linksLookLikeTheirText_data()
{
    QTest::addColumn<QString>("templateCaption");
    QTest::newRow("cards") << "Address Book - cards";
    QTest::newRow("list") << "Address Book - list";
}

// Measures the links twice: in the report as the window shows it, then in the paginator's copy
// laid out for a 600 dpi device.
void TestAddressBookPrint::linksLookLikeTheirText()
{
    // E-mail links print in the font and size of the text they stand in; on a card the second
    // address starts where the first does, past the caption "EMail: ".
    QFETCH(QString, templateCaption);
    const qint64 two = contact("Two", "0", "one@x.org\r\ntwo@x.org", {});
    auto dialog = dialogFor(two, templateCaption);
    QVERIFY(dialog->print());
    QTextDocument *report = ReportWindow::current()->document();
    // Asking for the size makes Qt finish the layout; the positions measured below need lines that
    // are laid out.
    report->documentLayout()->documentSize();
    // Compares whole fragments, which are runs of one format, and returns the first match. A text
    // is thus found only where its format differs from that of its neighbours; otherwise the
    // fragment returned is invalid.
    const auto fragmentIn = [](const QTextDocument *document, const QString &text) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().text() == text)
                    return it.fragment();
        return QTextFragment();
    };
    const auto fragmentOf = [&](const QString &text) { return fragmentIn(report, text); };
    const QTextFragment first = fragmentOf("one@x.org");
    const QTextFragment second = fragmentOf("two@x.org");
    QVERIFY(first.isValid() && second.isValid());
    QVERIFY(first.charFormat().isAnchor());
    // The text the link stands in: the caption's ": " on a card, the title in the list.
    const QTextFragment plain = fragmentOf(templateCaption.endsWith("cards") ? ": " : "Two");
    QVERIFY(plain.isValid());
    for (const QTextFragment &link : {first, second}) {
        QCOMPARE(link.charFormat().font().pointSizeF(), plain.charFormat().font().pointSizeF());
        QCOMPARE(link.charFormat().font().families(), plain.charFormat().font().families());
        QVERIFY(link.charFormat().fontUnderline());
        QCOMPARE(link.charFormat().foreground().color(), QColor(43, 94, 196));
    }
    // The left edge of a fragment in the document: its block's left edge plus the cursor's x
    // within its line. Lines count positions from the start of their block, hence the
    // subtractions. It works whether the two addresses share a block or not.
    const auto xIn = [](const QTextDocument *document, const QTextFragment &fragment) {
        const QTextBlock block = document->findBlock(fragment.position());
        const QTextLine line = block.layout()->lineForTextPosition(fragment.position() - block.position());
        return document->documentLayout()->blockBoundingRect(block).x()
               + line.cursorToX(fragment.position() - block.position());
    };
    QVERIFY2(qAbs(xIn(report, first) - xIn(report, second)) < 1.0,
             qPrintable(QStringLiteral("%1 %2").arg(xIn(report, first)).arg(xIn(report, second))));

    // Printed, in the printer's pixels (a screen pixel is 6.25 of them).
    QTemporaryDir dir;
    // Nothing is painted on this writer; it only gives the paginator a page size and a resolution
    // to lay out for.
    QPdfWriter writer(dir.filePath(QStringLiteral("links.pdf")));
    writer.setResolution(600);
    ReportPaginator pages(*report, writer, PrintSettings(), QDate(2026, 12, 16), QTime(9, 0));
    QVERIFY(pages.pageCount() >= 1);
    const QTextDocument *copy = pages.copy();
    const qreal firstX = xIn(copy, fragmentIn(copy, "one@x.org"));
    const qreal secondX = xIn(copy, fragmentIn(copy, "two@x.org"));
    // One screen pixel of tolerance at 600 dpi: 600 / 96 = 6.25.
    QVERIFY2(qAbs(firstX - secondX) < 600 / 96.0, qPrintable(QStringLiteral("printed: %1 %2").arg(firstX).arg(secondX)));
}

void TestAddressBookPrint::cardsStayOnOnePage_data()
{
    // Where pages end depends on the font: several papers and resolutions give a few dozen page
    // ends, nearly all of them inside a card unless cards are kept whole.
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<bool>("inSteps");
    QTest::newRow("A6, 96 dpi") << int(QPageSize::A6) << 96 << false;
    QTest::newRow("A6, 300 dpi") << int(QPageSize::A6) << 300 << false;
    // The rows formatted in steps take the paginator's other constructor, so both ways of laying
    // out have to keep cards whole.
    QTest::newRow("A6, 600 dpi, formatted in steps") << int(QPageSize::A6) << 600 << true;
    QTest::newRow("A5, 600 dpi") << int(QPageSize::A5) << 600 << false;
    QTest::newRow("A5, 96 dpi, formatted in steps") << int(QPageSize::A5) << 96 << true;
}

// A card that fits on a page is printed on one page; one taller than a page goes on over pages,
// all of it printed, and no page is left empty.
void TestAddressBookPrint::cardsStayOnOnePage()
{
    QFETCH(int, paper);
    QFETCH(int, resolution);
    QFETCH(bool, inSteps);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    // Cards of one to six free fields, words named by card and row; one card of far more rows
    // than a page holds.
    const int cards = 30;
    const int tall = 17;
    // The sizes go round in sixes: cards 0 to 5 get 1, 6, 5, 4, 3 and 2 rows and card 6 has 1
    // again. Neighbours differ in height, so page ends fall at varied places within the cards.
    const auto rowsOf = [&](int card) { return card == tall ? 80 : 1 + (card * 5) % 6; };
    for (int card = 0; card < cards; ++card) {
        // Card numbers always have two digits, as the pattern below expects, and the texts have no
        // spaces, so that each is a single word in the PDF.
        const qint64 id = contact(QStringLiteral("c%1title").arg(card, 2, 10, QLatin1Char('0')), "0", {}, {});
        for (int row = 0; row < rowsOf(card); ++row)
            field(id, row, QStringLiteral("c%1f%2").arg(card, 2, 10, QLatin1Char('0')).arg(row),
                  QStringLiteral("c%1v%2").arg(card, 2, 10, QLatin1Char('0')).arg(row));
    }
    auto dialog = dialogFor(std::nullopt, "Address Book - cards");
    dialog->allChoice()->setChecked(true);
    QVERIFY(dialog->print());
    const QTextDocument &report = *ReportWindow::current()->document();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cards.pdf"));
    int pageCount = 0;
    {
        // The block ends the painter and then the writer before the PDF is read, since the file is
        // complete only once the writer has closed it. Locals go in reverse order, so the painter,
        // declared last, goes first.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        writer.setResolution(resolution);
        PrintSettings settings;
        // With a header or footer every page would have words on it, and the search for empty
        // pages at the end would prove nothing.
        settings.headerText.clear();
        settings.footerText.clear();
        std::unique_ptr<ReportPaginator> pages;
        if (inSteps) {
            // The paginator that works in steps takes over the document it is given, so it gets a
            // clone and the window keeps its report.
            std::unique_ptr<QTextDocument> copy(report.clone());
            RichText::copyPictureBytes(&report, copy.get());
            pages = std::make_unique<ReportPaginator>(std::move(copy), writer, settings, QDate(2026, 12, 16),
                                                      QTime(9, 0));
            // layOutStep() returns true once the layout is done; only then does pageCount() stand
            // for the whole report.
            while (!pages->layOutStep(1)) {
            }
        } else {
            pages = std::make_unique<ReportPaginator>(report, writer, settings, QDate(2026, 12, 16), QTime(9, 0));
        }
        pageCount = pages->pageCount();
        QVERIFY(pageCount >= 4);
        QPainter painter(&writer);
        for (int page = 1; page <= pageCount; ++page) {
            // The writer starts on its first page by itself; calling newPage() before page 1 too
            // would put a blank page in front.
            if (page > 1)
                writer.newPage();
            pages->paintPage(painter, page);
        }
    }
    const QList<PdfWord> words = pdfWords(pdf);
    QVERIFY(!words.isEmpty());
    // Each card's pages and the words printed of it.
    const QRegularExpression named(QStringLiteral("^c(\\d\\d)(title|f\\d+|v\\d+)$"));
    QList<QSet<int>> pagesOf(cards);
    QList<QSet<QString>> printed(cards);
    QSet<int> pagesWithWords;
    for (const PdfWord &word : words) {
        // Noted before the pattern is tried: Amy, Mid and Zed are printed as well, and a page with
        // only their words is not empty.
        pagesWithWords.insert(word.page);
        const QRegularExpressionMatch m = named.match(word.text);
        if (!m.hasMatch())
            continue;
        const int card = m.captured(1).toInt();
        QVERIFY(card < cards);
        pagesOf[card].insert(word.page);
        printed[card].insert(word.text);
    }
    for (int card = 0; card < cards; ++card) {
        // One title plus a name and a value for each row: 13 words for a card of six rows, 161 for
        // the tall one. These are sets, so a word printed twice counts once, while a missing one
        // fails the test.
        QVERIFY2(printed.at(card).size() == 1 + 2 * rowsOf(card), qPrintable(printed.at(card).values().join(' ')));
        // A set has no order; sorting makes first() and last() the true ends of the range in the
        // message.
        QList<int> on = pagesOf.at(card).values();
        std::sort(on.begin(), on.end());
        if (card == tall)
            QVERIFY(on.size() > 1);
        else
            QVERIFY2(on.size() == 1, qPrintable(QStringLiteral("card %1 (%2 rows) is split: pages %3 to %4")
                                                    .arg(card).arg(rowsOf(card)).arg(on.first()).arg(on.last())));
    }
    // Each page with a word on it counts once, so a smaller number here means that a page was left
    // empty.
    QCOMPARE(pagesWithWords.size(), pageCount);
}

// The class with Q_OBJECT stands in this source file, so its moc file has to be included below.
QTEST_MAIN(TestAddressBookPrint)
#include "tst_addressbookprint.moc"
