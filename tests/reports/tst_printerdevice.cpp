#include "../support/pdftext.h"
#include "reportsample.h"

#include "platform/print/qtprinterdevice.h"
#include "reports/reportpaginator.h"
#include "reports/ui/reportprinting.h"

#include <QApplication>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <climits>

namespace {
const QDate Day(2026, 3, 14);
const QTime Time(10, 30);

// The text of each page of a PDF, blanks removed (the layout spaces "- 1 -" as it likes).
QStringList pdfPages(const QString &pdf)
{
    QStringList pages = pdfPageTexts(pdf);
    for (QString &page : pages)
        page.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    return pages;
}
} // namespace

class TestPrinterDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void printsTheChosenPagesToPdf_data();
    void printsTheChosenPagesToPdf();
    void printDialogGivesTheChosenPages_data();
    void printDialogGivesTheChosenPages();
};

void TestPrinterDevice::printsTheChosenPagesToPdf_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all") << 1 << INT_MAX << QList<int>{1, 2, 3};
    QTest::newRow("range") << 2 << 3 << QList<int>{2, 3};
    QTest::newRow("past the end") << 3 << 9 << QList<int>{3};
}

void TestPrinterDevice::printsTheChosenPagesToPdf()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, printed);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    buildSampleReport(cursor);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QtPrinterDevice printer;
    printer.printer().setOutputFileName(pdf);
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    ReportPaginator pages(document, printer.device(), PrintSettings(), Day, Time);
    QCOMPARE(pages.pageCount(), 3);
    QVERIFY(ReportPrinting::printPages(pages, printer, from, to, nullptr));
    const QStringList texts = pdfPages(pdf);
    QCOMPARE(texts.size(), printed.size());
    // Each page with its header and footer.
    const QString date = QLocale().toString(Day, QLocale::ShortFormat).remove(QLatin1Char(' '));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QVERIFY2(texts.at(i).startsWith(QStringLiteral("-%1-").arg(printed.at(i))), qPrintable(texts.at(i)));
        QVERIFY2(texts.at(i).endsWith(date), qPrintable(texts.at(i).right(80)));
    }
    QCOMPARE(texts.first().contains(QStringLiteral("Samplereport")), printed.first() == 1);
    QCOMPARE(texts.last().contains(QStringLiteral("Line120")), printed.last() == 3);
}

void TestPrinterDevice::printDialogGivesTheChosenPages_data()
{
    QTest::addColumn<bool>("range");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("all") << false << true << 1 << INT_MAX;
    QTest::newRow("pages 2 to 4") << true << true << 2 << 4;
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
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        offered = dialog->minPage() == 1 && dialog->maxPage() == 5 && dialog->fromPage() == 1 && dialog->toPage() == 5
                  && dialog->testOption(QAbstractPrintDialog::PrintToFile)
                  && dialog->testOption(QAbstractPrintDialog::PrintPageRange)
                  && !dialog->testOption(QAbstractPrintDialog::PrintSelection)
                  && !dialog->testOption(QAbstractPrintDialog::PrintCurrentPage);
        if (range) {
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

QTEST_MAIN(TestPrinterDevice)
#include "tst_printerdevice.moc"
