/*
 * Checks that printing comes from a module loaded when first needed, and that the program goes on
 * without it. With the module, the print library is mapped by the first preview and not before;
 * without it, the print commands each show one message while preview and margins still work. One
 * program plays both parts: withoutTheModule() runs a copy of it with an environment variable set,
 * and main() then runs TestWithoutPrintModule in place of TestPrintModule. The slots of
 * TestPrintModule depend on their order, as the first ones need a process in which no print
 * library has been mapped.
 */
#include "reportsample.h"

#include "../support/fakeclock.h"
#include "../support/loadedlibraries.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"
#include "controls/dialogbutton.h"
#include "controls/imagebutton.h"
#include "controls/numericedit.h"
#include "platform/printerdevice.h"
#include "reports/ui/pagesetupdialog.h"
#include "reports/ui/printpreviewwindow.h"
#include "reports/ui/reportprinting.h"
#include "reports/ui/reportwindow.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Unavailable = QStringLiteral("Printing is not available: the print module (ambrell-print) is not installed.");

// Either library counts as mapped, which makes the checks for "not loaded" the stricter ones.
bool printSupportMapped()
{
    return libraryMapped("libQt6PrintSupport") || libraryMapped("libcups");
}

// A report window of a few pages.
struct Report
{
    // The clock is declared before the context that refers to it, so it is made first and
    // destroyed last.
    FakeClock clock;
    TestContext run{clock};
    QPointer<ReportWindow> window;

    Report()
    {
        window = ReportWindow::create(&run.context, nullptr);
        QTextCursor cursor = window->beginReport();
        buildSampleReport(cursor);
        window->finishReport();
    }
    // The window works with the context in run, so it goes before the members do. If it is already
    // gone the QPointer is null and nothing is deleted.
    ~Report() { delete window; }
};

} // namespace

// Run by a copy of this program in a folder without the print module.
class TestWithoutPrintModule : public QObject
{
    Q_OBJECT
private slots:
    void printCommandsSayPrintingIsNotAvailable();
    void previewAndMarginsStillWork();
};

void TestWithoutPrintModule::printCommandsSayPrintingIsNotAvailable()
{
    Report report;
    MessageRecorder messages;
    report.window->fileItem(ReportWindow::FileItem::Print)->trigger();
    QCOMPARE(messages.texts(), QStringList{Unavailable});
    emit report.window->toolButton(ReportWindow::Tool::Print)->clicked();
    QCOMPARE(messages.messages.size(), 2);
    PrintPreviewWindow preview(*report.window, nullptr, report.window);
    emit preview.printButton()->clicked();
    PageSetupDialog setup(*report.window, nullptr, nullptr, report.window);
    emit setup.paperButton()->clicked();
    // One message for each of four ways to print: menu, tool button, preview and the paper button
    // of the page setup.
    QCOMPARE(messages.texts(), QStringList(4, Unavailable));
    QVERIFY(!printSupportMapped());
}

void TestWithoutPrintModule::previewAndMarginsStillWork()
{
    Report report;
    PrintPreviewWindow preview(*report.window, nullptr, report.window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    MessageRecorder messages;
    const int pages = preview.pageCount();
    QVERIFY(pages > 1);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of %1").arg(pages));
    // With no printer to ask, the pages are still laid out on A4.
    QCOMPARE(report.window->printing().device().pageLayout().pageSize().id(), QPageSize::A4);
    // Plays the user in the page setup: preview.pageSetup() below calls it, and it enters the
    // margin and presses OK without a modal loop.
    preview.setPageSetupOpener([&report](PrintPreviewWindow &over) {
        PageSetupDialog dialog(*report.window, nullptr, nullptr, &over);
        // A print area under a third of the paper's: any report of over two pages gains some.
        dialog.marginField(PageSetupDialog::Top)->edit()->setText(QStringLiteral("200"));
        emit dialog.okButton()->clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    });
    preview.pageSetup();
    QCOMPARE(report.window->printSettings().topMargin, 200);
    QVERIFY(preview.pageCount() > pages);
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(!printSupportMapped());
}

class TestPrintModule : public QObject
{
    Q_OBJECT
private slots:
    void missingModuleGivesNoPrinter();
    void printSupportLoadsWithTheFirstPreview();
    void withoutTheModule();
};

void TestPrintModule::missingModuleGivesNoPrinter()
{
    QTemporaryDir empty;
    // Neither an empty folder nor one that does not exist holds the module, so the result is null
    // and nothing gets mapped.
    QVERIFY(!createPrinterDevice({empty.path(), empty.path() + QStringLiteral("/none")}));
    QVERIFY(!printSupportMapped());
}

void TestPrintModule::printSupportLoadsWithTheFirstPreview()
{
    Report report;
    // A report window alone must not load the library; the preview made next does.
    QVERIFY(!printSupportMapped());
    PrintPreviewWindow preview(*report.window, nullptr, report.window);
    QVERIFY(libraryMapped("libQt6PrintSupport"));
    QVERIFY(preview.pageCount() > 1);
    // The first folder without the module is passed over.
    QTemporaryDir empty;
    QVERIFY(createPrinterDevice({empty.path(), QCoreApplication::applicationDirPath()}));
}

void TestPrintModule::withoutTheModule()
{
    // The result is the text of what went wrong in the copy; empty means its tests passed.
    const QString failure = runCopyWithoutModules(QStringLiteral("AMBRELL_CHECK_WITHOUT_MODULE"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("AMBRELL_CHECK_WITHOUT_MODULE")) {
        TestWithoutPrintModule test;
        return QTest::qExec(&test, argc, argv);
    }
    TestPrintModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printmodule.moc"
