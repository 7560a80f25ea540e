/*
 * Checks what QtPrinterDevice and ReportPrinting do with a report: which pages reach the PDF, what
 * the print and paper dialogs hand back, and what lies on the disk after a print that worked or
 * failed. Most tests lay a QTextDocument out with ReportPaginator on the printer's device, run
 * ReportPrinting::printPages and read the folder or the PDF back. The page size is set before the
 * paginator is made, as the pages are laid out for that device. Modal dialogs are worked by a zero
 * timer queued before the call that blocks. RefusingPrinter takes the printer's place where only
 * the failure message matters.
 */
#include "../support/skipunlessci.h"
#include "../support/filesizelimit.h"
#include "../support/messagerecorder.h"
#include "../support/pdftext.h"
#include "reportsample.h"

#include "platform/atomicfile.h"
#include "platform/print/qtprinterdevice.h"
#include "reports/reportpaginator.h"
#include "reports/ui/reportprinting.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <climits>

namespace {
// The print date and time are fixed, so the test can work out the footer's date itself and no
// result depends on the clock.
const QDate Day(2026, 3, 14);
const QTime Time(10, 30);

// The text of each page of a PDF, blanks removed (the layout spaces "- 1 -" as it likes).
QStringList pdfPages(const QString &pdf)
{
    QStringList pages = pdfPageTexts(pdf);
    // Taken by reference, so the blanks go from the list itself. Line breaks go too, and expected
    // texts must be written without either: "Sample report" is looked for as "Samplereport".
    for (QString &page : pages)
        page.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    return pages;
}

// A file that cannot be opened reads as empty, the same as one without content. Callers compare
// with known bytes, so a missing file shows as a failed comparison.
QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A printer that takes the job and then refuses its second page.
class RefusingPrinter final : public PrinterDevice
{
public:
    // The fault is only reported through fault(), no disk error takes place. With the default None
    // the message has no line for the cause.
    explicit RefusingPrinter(const QString &pdf, AtomicFile::Fault fault = AtomicFile::Fault::None)
        : m_writer(pdf), m_fault(fault)
    {
        m_writer.setPageSize(QPageSize(QPageSize::A4));
    }
    QPagedPaintDevice &device() override { return m_writer; }
    // Accepts at once without a dialog. INT_MAX as the last page means "to the end", the same
    // answer QtPrinterDevice gives when all pages are chosen.
    bool choosePages(QWidget *, int, int *from, int *to) override
    {
        *from = 1;
        *to = INT_MAX;
        return true;
    }
    void choosePaper(QWidget *) override {}
    void setJobName(const QString &) override {}
    void abort() override {}
    // The job does begin, so the failure comes from newPage() while the pages are painted;
    // finishJob() hands that result on unchanged. The report printed here needs more than one
    // page, as the first is there without a newPage() call.
    bool beginJob() override { return true; }
    bool finishJob(bool painted) override { return painted; }
    QString target() const override { return QStringLiteral("Office printer"); }
    AtomicFile::Fault fault() const override { return m_fault; }

private:
    // newPage() is virtual in the paint device, so the refusal also holds for code that knows the
    // writer only by the QPagedPaintDevice reference from device().
    struct Writer : QPdfWriter
    {
        using QPdfWriter::QPdfWriter;
        bool newPage() override { return false; }
    } m_writer;
    AtomicFile::Fault m_fault;
};

// Fills the caller's document and returns the same pointer; the caller keeps the ownership.
QTextDocument *sampleReport(QTextDocument *document)
{
    RichText::prepareDocument(document);
    QTextCursor cursor(document);
    buildSampleReport(cursor);
    return document;
}
} // namespace

// Qt Test runs the slots in their declared order within one process. What outlives a printer
// object, such as the paper's orientation, must therefore be put back by the test that changes it.
class TestPrinterDevice : public QObject
{
    Q_OBJECT

private slots:
    // The date in the footer follows the default locale, so it is fixed before the first test
    // runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void printsTheChosenPagesToPdf_data();
    void printsTheChosenPagesToPdf();
    void printDialogGivesTheChosenPages_data();
    void printDialogGivesTheChosenPages();
    void printToFileKeepsTheOldFileUntilDone();
    void failedPrintIsTold();
    void paperChosenHoldsForLaterReports();
    void printToFileTargets_data();
    void printToFileTargets();
    void printDialogKeepsALinkToNoFileYet();
};

void TestPrinterDevice::printsTheChosenPagesToPdf_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all") << 1 << INT_MAX << QList<int>{1, 2, 3};
    QTest::newRow("range") << 2 << 3 << QList<int>{2, 3};
    // The end is cut to the last page there is: 3 to 9 of three pages prints page 3 alone.
    QTest::newRow("past the end") << 3 << 9 << QList<int>{3};
}

// Finds out which pages were printed from the number in each page's header, not from its place in
// the PDF.
void TestPrinterDevice::printsTheChosenPagesToPdf()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, printed);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    // Three pages with any fonts: the sample with a few lines, then two pages begun by page breaks,
    // each holding far less than a page.
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    buildSampleReport(cursor, 10);
    for (int line = 11; line <= 30; ++line) {
        QTextBlockFormat block = ReportStyles::paragraphStyle(ReportStyles::Paragraph);
        if (line % 10 == 1)
            block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.insertBlock(block, ReportStyles::textStyle(ReportStyles::Normal));
        cursor.insertText(QStringLiteral("Line %1").arg(line, 3, 10, QLatin1Char('0')));
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QtPrinterDevice printer;
    printer.printer().setOutputFileName(pdf);
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    ReportPaginator pages(document, printer.device(), PrintSettings(), Day, Time);
    // The page numbers in the data rows hold only for a report of three pages, so this is settled
    // before printing.
    QCOMPARE(pages.pageCount(), 3);
    QCOMPARE(ReportPrinting::printPages(pages, printer, from, to, nullptr), ReportPrinting::Outcome::Printed);
    const QStringList texts = pdfPages(pdf);
    QCOMPARE(texts.size(), printed.size());
    // Each page with its header and footer.
    const QString date = QLocale().toString(Day, QLocale::ShortFormat).remove(QLatin1Char(' '));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The header keeps the report's own numbering: for the row "range" the first page of the
        // PDF starts with "-2-".
        QVERIFY2(texts.at(i).startsWith(QStringLiteral("-%1-").arg(printed.at(i))), qPrintable(texts.at(i)));
        QVERIFY2(texts.at(i).endsWith(date), qPrintable(texts.at(i).right(80)));
    }
    QCOMPARE(texts.first().contains(QStringLiteral("Samplereport")), printed.first() == 1);
    QCOMPARE(texts.last().contains(QStringLiteral("Line030")), printed.last() == 3);
}

void TestPrinterDevice::printDialogGivesTheChosenPages_data()
{
    QTest::addColumn<bool>("range");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("all") << false << true << 1 << INT_MAX;
    QTest::newRow("pages 2 to 4") << true << true << 2 << 4;
    // The dialog is set to pages 2 to 4 and then rejected: the caller's two variables must still
    // be 0.
    QTest::newRow("cancelled") << true << false << 0 << 0;
}

void TestPrinterDevice::printDialogGivesTheChosenPages()
{
    QFETCH(bool, range);
    QFETCH(bool, accepted);
    QFETCH(int, from);
    QFETCH(int, to);
    QtPrinterDevice printer;
    bool offered = false;
    // choosePages() blocks in the dialog's own event loop, and this runs inside that loop. It has
    // to be queued before the call; the locals it refers to live until the call has returned.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The findings are kept in a flag and checked after the dialog has closed. A QVERIFY in
        // here would leave only the lambda, with the dialog still open.
        offered = dialog->minPage() == 1 && dialog->maxPage() == 5 && dialog->fromPage() == 1 && dialog->toPage() == 5
                  && dialog->testOption(QAbstractPrintDialog::PrintToFile)
                  && dialog->testOption(QAbstractPrintDialog::PrintPageRange)
                  && !dialog->testOption(QAbstractPrintDialog::PrintSelection)
                  && !dialog->testOption(QAbstractPrintDialog::PrintCurrentPage);
        if (range) {
            // The kind of range has to be set along with the numbers. The row "all" leaves it
            // alone and gets 1 to INT_MAX, although the dialog shows 1 to 5.
            dialog->setPrintRange(QAbstractPrintDialog::PageRange);
            dialog->setFromTo(2, 4);
        }
        dialog->done(accepted ? QDialog::Accepted : QDialog::Rejected);
    });
    int chosenFrom = 0;
    int chosenTo = 0;
    QCOMPARE(printer.choosePages(nullptr, 5, &chosenFrom, &chosenTo), accepted);
    QVERIFY(offered);
    QCOMPARE(chosenFrom, from);
    QCOMPARE(chosenTo, to);
}

void TestPrinterDevice::printToFileKeepsTheOldFileUntilDone()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    // Long enough that the PDF outgrows the file's write buffer whatever the fonts: the failed
    // write then reaches the PDF engine during the job, not only when the file closes.
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    buildSampleReport(cursor, 1500);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old PDF") > 0);
    old.close();
    QtPrinterDevice printer;
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    printer.printer().setOutputFileName(pdf);
    ReportPaginator pages(document, printer.device(), PrintSettings(), Day, Time);
    const QDir folder(dir.path());
    {
        // The disk fills while the pages are written: the old PDF stays whole, nothing is left.
        FileSizeLimit disk(4000);
        // The limit ends with this block; the later print writes far more than 4000 bytes. Were it
        // not in force, the print would succeed and the failure could not be seen.
        QVERIFY(disk.isSet());
        QCOMPARE(ReportPrinting::printPages(pages, printer, 1, INT_MAX, nullptr), ReportPrinting::Outcome::Failed);
        // Told from the write that met the limit, with room to spare on the disk.
        QCOMPARE(printer.fault(), AtomicFile::Fault::DiskFull);
    }
    QCOMPARE(bytesOf(pdf), QByteArray("the old PDF"));
    // Hidden files are listed too, so a temporary file left beside the PDF would show up.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
    // The name the caller set must outlive the failed job, or the next print of this printer would
    // go to another file.
    QCOMPARE(printer.printer().outputFileName(), pdf);
    QCOMPARE(printer.target(), QDir::toNativeSeparators(pdf));
    // The next print of the same printer is whole: the failure is not carried over.
    QCOMPARE(ReportPrinting::printPages(pages, printer, 1, INT_MAX, nullptr), ReportPrinting::Outcome::Printed);
    // Measured on the print that succeeded: over 32768 bytes, against the 4000 allowed before,
    // shows that the earlier failure did come while the pages were written.
    QVERIFY2(QFileInfo(pdf).size() > 2 * 16384, "the report is too small to fail mid-job");
    QCOMPARE(pdfPages(pdf).size(), pages.pageCount());
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
    QCOMPARE(printer.printer().outputFileName(), pdf);
    // A folder that cannot take the file.
    printer.printer().setOutputFileName(dir.filePath(QStringLiteral("gone/report.pdf")));
    // The folder "gone" was never made, so there is no place for the PDF.
    QCOMPARE(ReportPrinting::printPages(pages, printer, 1, INT_MAX, nullptr), ReportPrinting::Outcome::Failed);
}

void TestPrinterDevice::failedPrintIsTold()
{
    QTemporaryDir dir;
    QTextDocument document;
    sampleReport(&document);
    // The printing object takes the printer over, so the test sees the failure only through the
    // return value and the recorded messages.
    ReportPrinting printing(std::make_unique<RefusingPrinter>(dir.filePath(QStringLiteral("refused.pdf"))));
    MessageRecorder messages;
    QVERIFY(!printing.print(nullptr, document, PrintSettings(), Day, Time));
    // The whole list is compared, so exactly one message may appear. The printer's name in it is
    // what target() returns.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The report could not be printed on Office printer.")});
    // A file's cause follows on a line of its own.
    ReportPrinting toFile(
        std::make_unique<RefusingPrinter>(dir.filePath(QStringLiteral("full.pdf")), AtomicFile::Fault::DiskFull));
    QVERIFY(!toFile.print(nullptr, document, PrintSettings(), Day, Time));
    QCOMPARE(messages.texts().last(), QStringLiteral("The report could not be printed on Office printer.\nThe disk is full."));
}

void TestPrinterDevice::paperChosenHoldsForLaterReports()
{
    // The printer setup (Paper...) is the desktop printer's: a report window made after it
    // prints landscape too, as it takes the margins and header texts of the one before.
    const auto choose = [this](QtPrinterDevice &printer, const char *orientation) {
        bool found = false;
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *button = dialog ? dialog->findChild<QRadioButton *>(QLatin1String(orientation)) : nullptr;
            if (!button)
                return;
            found = true;
            button->click();
            // Called by name, because the dialog is known here only as a QWidget.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        printer.choosePaper(nullptr);
        return found;
    };
    const QPageSize paper = QtPrinterDevice().printer().pageLayout().pageSize();
    {
        // This printer is gone before the next one is made, so the orientation the next one shows
        // must have been kept outside the printer object.
        QtPrinterDevice first;
        QCOMPARE(first.printer().pageLayout().orientation(), QPageLayout::Portrait);
        QVERIFY(choose(first, "landscape"));
        QCOMPARE(first.printer().pageLayout().orientation(), QPageLayout::Landscape);
    }
    QtPrinterDevice next;
    QCOMPARE(next.printer().pageLayout().orientation(), QPageLayout::Landscape);
    // Turning the paper must not change its size; the sizes are compared by measure, so a
    // different name would not matter.
    QVERIFY(next.printer().pageLayout().pageSize().isEquivalentTo(paper));
    // Wider than tall, as the pages are laid out.
    QVERIFY(next.device().width() > next.device().height());
    // Puts the orientation back for the tests that follow, and a new printer confirms it.
    QVERIFY(choose(next, "portrait"));
    QCOMPARE(QtPrinterDevice().printer().pageLayout().orientation(), QPageLayout::Portrait);
}

void TestPrinterDevice::printToFileTargets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("printed");
    // ln -s Sync/report.pdf report.pdf: the linked PDF is printed, the link stays.
    QTest::newRow("link") << "report.pdf" << true;
    // A PDF the user made read-only is refused (by its mode, which holds for the super-user too).
    QTest::newRow("read-only") << "report.pdf" << false;
    // A name of 255 bytes still takes a file beside it while it is printed.
    QTest::newRow("name at the limit") << QString(251, QLatin1Char('p')) + QStringLiteral(".pdf") << true;
    // What a print killed on its way left beside the same name goes with the next print.
    QTest::newRow("leftover of a killed print") << "report.pdf" << true;
}

void TestPrinterDevice::printToFileTargets()
{
    QFETCH(QString, name);
    QFETCH(bool, printed);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString pdf = dir.filePath(name);
    // Where the PDF's bytes end up: the named file itself, except in the row "link", where it is
    // the file the link leads to.
    QString written = pdf;
    if (row == QLatin1String("link")) {
        QVERIFY(folder.mkdir(QStringLiteral("Sync")));
        written = dir.filePath(QStringLiteral("Sync/report.pdf"));
        // The target is relative and is resolved from the folder of the link, not from the working
        // directory.
        QVERIFY(QFile::link(QStringLiteral("Sync/report.pdf"), pdf));
    }
    QFile old(written);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old PDF") > 0);
    old.close();
    if (row == QLatin1String("read-only"))
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The name starts with the prefix AtomicFile itself gives for this PDF, so it is taken for a
    // leftover of its own.
    const QString leftover = dir.filePath(AtomicFile::temporaryPrefix(pdf) + QStringLiteral("k3x9q.tmp"));
    // Named as a leftover would be, but without the writer's mark: the user's.
    const QStringList lookAlikes = {pdf + QStringLiteral(".k3x9q.tmp"), dir.filePath(QLatin1Char('.') + name + QStringLiteral(".old.tmp"))};
    if (row == QLatin1String("leftover of a killed print")) {
        for (const QString &file : QStringList{leftover} + lookAlikes) {
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly) && made.write("%PDF-1.4 half") > 0);
        }
    }
    // Taken after the row's files are set up and before the print, so that whatever the print adds
    // or removes can be told.
    const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QTextDocument document;
    sampleReport(&document);
    QtPrinterDevice printer;
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    printer.printer().setOutputFileName(pdf);
    ReportPaginator pages(document, printer.device(), PrintSettings(), Day, Time);
    QCOMPARE(ReportPrinting::printPages(pages, printer, 1, INT_MAX, nullptr),
             printed ? ReportPrinting::Outcome::Printed : ReportPrinting::Outcome::Failed);
    QCOMPARE(bytesOf(written).startsWith("%PDF"), printed);
    // A PDF closes with this mark; finding it in the last 64 bytes shows the file was written to
    // its end.
    QCOMPARE(bytesOf(written).right(64).contains("%%EOF"), printed);
    if (!printed) {
        QCOMPARE(bytesOf(written), QByteArray("the old PDF"));
        QCOMPARE(printer.fault(), AtomicFile::Fault::FileReadOnly);
    }
    QCOMPARE(QFileInfo(pdf).isSymLink(), row == QLatin1String("link"));
    QStringList expected = before;
    // Only the leftover may vanish. In the other rows it was not made, so nothing is removed from
    // the list and the folder must be just as before.
    expected.removeOne(QFileInfo(leftover).fileName());
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
    if (row == QLatin1String("leftover of a killed print"))
        for (const QString &file : lookAlikes)
            QVERIFY2(QFile::exists(file), qPrintable(file));
    if (row == QLatin1String("link"))
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Sync"))).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
}

void TestPrinterDevice::printDialogKeepsALinkToNoFileYet()
{
    // ln -s Sync/new.pdf report.pdf, Sync/new.pdf not made yet: the dialog's test of the name
    // leaves both as they were, and the print goes through the link.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Sync")));
    const QString link = dir.filePath(QStringLiteral("report.pdf"));
    const QString linked = dir.filePath(QStringLiteral("Sync/new.pdf"));
    QVERIFY(QFile::link(QStringLiteral("Sync/new.pdf"), link));
    QtPrinterDevice printer;
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    printer.printer().setOutputFileName(link);
    bool toFile = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        // The field for the output file is found by its object name in the dialog. If it is
        // missing, toFile stays false.
        const auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("filename")) : nullptr;
        if (!name)
            return;
        toFile = name->isEnabled() && name->text() == link;
        // As the Print button does.
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
            emit buttons->accepted();
    });
    int from = 0;
    int to = 0;
    QVERIFY(printer.choosePages(nullptr, 1, &from, &to));
    QVERIFY(toFile);
    // symLinkTarget() gives the absolute path even for a relative link, so it is compared with the
    // full name.
    QCOMPARE(QFileInfo(link).symLinkTarget(), linked);
    QVERIFY(!QFileInfo::exists(linked));

    QTextDocument document;
    sampleReport(&document);
    ReportPaginator pages(document, printer.device(), PrintSettings(), Day, Time);
    QCOMPARE(ReportPrinting::printPages(pages, printer, 1, INT_MAX, nullptr), ReportPrinting::Outcome::Printed);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(bytesOf(linked).startsWith("%PDF"));
}

QTEST_MAIN(TestPrinterDevice)
#include "tst_printerdevice.moc"
