#include "reportsample.h"

#include "../support/fakeclock.h"
#include "../support/testcontext.h"
#include "controls/dialogbutton.h"
#include "controls/numericedit.h"
#include "platform/memorytrim.h"
#include "reports/formattingjob.h"
#include "reports/reportpaginator.h"
#include "reports/ui/pagesetupdialog.h"
#include "reports/ui/previewpages.h"
#include "reports/ui/printpreviewwindow.h"
#include "reports/ui/reportprinting.h"
#include "reports/ui/reportwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// Answers the next print dialog: prints all pages to `pdf` (or cancels), after noting what it
// offered and how many formattings had been made by then. It looks for the dialog only while it
// lives, so that a dialog that never comes leaves no timer behind.
struct PrintAnswer
{
    QString pdf;
    bool accept = true;
    bool asked = false;
    int maxPage = 0;
    int formattingsThen = 0;
    QTimer poll{nullptr};

    void arm()
    {
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] { answer(); });
        poll.start(1);
    }
    void answer()
    {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        asked = true;
        maxPage = dialog->maxPage();
        formattingsThen = ReportPrinting::formattingCount();
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->done(accept ? QDialog::Accepted : QDialog::Rejected);
    }
};

// Cancels the first progress window that shows up over `over` while it lives.
struct ProgressCanceller
{
    bool cancelled = false;
    QTimer poll{nullptr};

    explicit ProgressCanceller(QWidget *over)
    {
        QObject::connect(&poll, &QTimer::timeout, &poll, [this, over] {
            if (auto *progress = over->findChild<QProgressDialog *>()) {
                poll.stop();
                emit progress->canceled();   // as its button does
                cancelled = true;
            }
        });
        poll.start(1);
    }
};

} // namespace

class TestReportFormatting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formattedOnceForPreviewAndPrint();
    void longReportFormatsInSteps();
    void pageKeysWhileFormatting_data();
    void pageKeysWhileFormatting();
    void cancelledFormattingLeavesNothing();
    void keptPagesDroppedInSteps_data();
    void keptPagesDroppedInSteps();
    void pagesDropFromTheEnd();

private:
    // A report of `lines` lines: 3000 are about 75 pages, formatted in steps.
    ReportWindow *makeReport(int lines);

    FakeClock m_clock;
    std::unique_ptr<TestContext> m_run;
    QPointer<ReportWindow> m_window;
    QTemporaryDir m_dir;
};

void TestReportFormatting::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_run = std::make_unique<TestContext>(m_clock);
}

void TestReportFormatting::cleanup()
{
    delete m_window;
    m_run.reset();
}

ReportWindow *TestReportFormatting::makeReport(int lines)
{
    m_window = ReportWindow::create(&m_run->context, nullptr);
    QTextCursor cursor = m_window->beginReport();
    buildSampleReport(cursor, lines);
    // Tables among the paragraphs, some with a picture, as the lists print them.
    QImage mark(16, 16, QImage::Format_ARGB32);
    mark.fill(Qt::red);
    for (int i = 0; i < lines / 20; ++i) {
        cursor.insertBlock();
        QTextTable *table = cursor.insertTable(2, 3);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Row %1").arg(i));
        QTextCursor cell = table->cellAt(1, 2).firstCursorPosition();
        RichText::insertPicture(cell, mark);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("After table %1").arg(i));
    }
    m_window->finishReport();
    return m_window;
}

void TestReportFormatting::formattedOnceForPreviewAndPrint()
{
    ReportWindow *window = makeReport(3000);
    QVERIFY(window->document()->characterCount() > ReportPrinting::QuickCharacters);
    const int before = ReportPrinting::formattingCount();

    // Print from the report window: the dialog before any formatting, then one formatting.
    PrintAnswer first{m_dir.filePath(QStringLiteral("first.pdf"))};
    first.arm();
    window->print();
    QVERIFY(first.asked);
    QCOMPARE(first.formattingsThen, before);
    QCOMPARE(first.maxPage, ReportPrinting::UnknownPageCount);
    QVERIFY(QFile::exists(first.pdf));
    QCOMPARE(ReportPrinting::formattingCount(), before + 1);

    // The preview shows those pages: complete at once, nothing formatted again.
    PrintPreviewWindow preview(*window, nullptr, window);
    QVERIFY(preview.isFormatted());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(preview.pageCount() > 50);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of %1").arg(preview.pageCount()));
    QCOMPARE(ReportPrinting::formattingCount(), before + 1);

    // Print from the preview: the dialog knows the count; still the same pages.
    PrintAnswer second{m_dir.filePath(QStringLiteral("second.pdf"))};
    second.arm();
    preview.printReport();
    QVERIFY(second.asked);
    QCOMPARE(second.maxPage, preview.pageCount());
    QVERIFY(QFile::exists(second.pdf));
    QCOMPARE(ReportPrinting::formattingCount(), before + 1);

    // Another page setup formats again, once.
    preview.setPageSetupOpener([window](PrintPreviewWindow &over) {
        PageSetupDialog dialog(*window, nullptr, nullptr, &over);
        dialog.marginField(PageSetupDialog::Top)->edit()->setText(QStringLiteral("60"));
        emit dialog.okButton()->clicked();
    });
    const int pages = preview.pageCount();
    preview.pageSetup();
    QTRY_VERIFY(preview.isFormatted());
    QVERIFY(preview.pageCount() > pages);
    QCOMPARE(ReportPrinting::formattingCount(), before + 2);

    // A changed report formats again.
    QTextCursor(window->document()).insertText(QStringLiteral("More "));
    QVERIFY(!window->printing().keptPages(*window->document(), window->printSettings()));
}

void TestReportFormatting::longReportFormatsInSteps()
{
    ReportWindow *window = makeReport(6000);
    PrintPreviewWindow preview(*window, nullptr, window);
    // The first pages show at once, the count is not known yet.
    QVERIFY(!preview.isFormatted());
    QVERIFY(preview.pages()->pageCount() >= 1);
    QCOMPARE(preview.pages()->currentPage(), 1);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of ?"));
    QVERIFY(!preview.progressBar()->isHidden());
    // The last page is one to wait for, as the next.
    QVERIFY(preview.navigationButton(3)->isEnabled());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const QImage early = preview.pages()->viewport()->grab().toImage();
    // The event loop turns while the rest is formatted, and more pages show as they are.
    const int shownFirst = preview.pages()->pageCount();
    int turns = 0;
    int shownMeanwhile = shownFirst;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++turns;
        if (!preview.isFormatted()) {
            shownMeanwhile = std::max(shownMeanwhile, preview.pages()->pageCount());
            // A next page is still to come.
            QVERIFY(preview.navigationButton(2)->isEnabled());
        }
    });
    ticker.start(0);   // each turn of the loop, however fast the machine
    QTRY_VERIFY_WITH_TIMEOUT(preview.isFormatted(), 60000);
    QVERIFY(turns > 0);
    QVERIFY(shownMeanwhile > shownFirst);
    QVERIFY(shownMeanwhile < preview.pageCount());
    QVERIFY(preview.progressBar()->isHidden());
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of %1").arg(preview.pageCount()));
    QCOMPARE(preview.pages()->viewport()->grab().toImage(), early);
    // The pages are those of a copy made and laid out at once, and the first pages shown were
    // theirs.
    ReportPaginator whole(*window->document(), window->printing().device(), window->printSettings(),
                          m_clock.now().date(), m_clock.now().time());
    QCOMPARE(preview.pageCount(), whole.pageCount());
    const std::shared_ptr<ReportPaginator> kept = window->printing().keptPages(*window->document(), window->printSettings());
    QVERIFY(kept);
    // Laid out the same: every paragraph and table of the report in the same place.
    const QTextDocument *steps = kept->copy();
    const QTextDocument *once = whole.copy();
    QCOMPARE(steps->toPlainText(), once->toPlainText());
    QList<QRectF> placesInSteps, placesOnce;
    for (auto it = steps->rootFrame()->begin(); !it.atEnd(); ++it)
        placesInSteps << (it.currentFrame() ? steps->documentLayout()->frameBoundingRect(it.currentFrame())
                                            : steps->documentLayout()->blockBoundingRect(it.currentBlock()));
    for (auto it = once->rootFrame()->begin(); !it.atEnd(); ++it)
        placesOnce << (it.currentFrame() ? once->documentLayout()->frameBoundingRect(it.currentFrame())
                                         : once->documentLayout()->blockBoundingRect(it.currentBlock()));
    QCOMPARE(placesInSteps, placesOnce);
}

void TestReportFormatting::pageKeysWhileFormatting_data()
{
    // Keys, or 0 for a click on the next-page button and -1 on the last-page one; the page they
    // lead to, counted from the last (0) when not above 0.
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<int>("page");
    const QList<int> downs(12, Qt::Key_PageDown);
    QTest::newRow("Page Down") << downs << 13;
    QTest::newRow("next-page button") << QList<int>(12, 0) << 13;
    QTest::newRow("Page Up takes one back") << downs + QList<int>{Qt::Key_PageUp, Qt::Key_PageUp} << 11;
    QTest::newRow("Home, then on") << downs + QList<int>{Qt::Key_Home} + QList<int>(15, Qt::Key_PageDown) << 16;
    QTest::newRow("End") << QList<int>{Qt::Key_End} << 0;
    QTest::newRow("End after Page Down") << downs + QList<int>{Qt::Key_End, Qt::Key_PageDown} << 0;
    QTest::newRow("last-page button") << QList<int>{-1} << 0;
    QTest::newRow("End, then Page Up") << QList<int>{Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageUp} << -2;
    QTest::newRow("End, then Home") << QList<int>{Qt::Key_End, Qt::Key_Home} + QList<int>(15, Qt::Key_PageDown) << 16;
}

// Pages asked for while the rest is formatted: each key is taken, the view going as far as the
// pages formatted allow and on as more are (to the last once it is known). The page label names
// the page in view; the one asked for shows beside the buttons until it is there.
void TestReportFormatting::pageKeysWhileFormatting()
{
    QFETCH(QList<int>, presses);
    QFETCH(int, page);
    ReportWindow *window = makeReport(6000);
    PrintPreviewWindow preview(*window, nullptr, window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(!preview.isFormatted());
    QVERIFY2(page < 1 || preview.pages()->pageCount() < page, "the pages shown at once reach the page asked for");
    for (int key : std::as_const(presses)) {
        if (key <= 0)
            preview.navigationButton(key == 0 ? 2 : 3)->click();
        else
            QTest::keyClick(preview.pages(), Qt::Key(key));
    }
    // Towards the last page the view stays until the count is known.
    const int inView = preview.pages()->currentPage();
    const auto followed = [&] {
        return preview.pages()->currentPage() == (page > 0 ? std::min(page, preview.pages()->pageCount()) : inView);
    };
    const auto going = [&]() -> QString {
        if (page == 0)
            return QStringLiteral("(going to the last)");
        if (page < 0)
            return QStringLiteral("(going to the last but %1)").arg(-page);
        return preview.pages()->currentPage() < page ? QStringLiteral("(going to %1)").arg(page) : QString();
    };
    const auto labelled = [&] {
        return preview.pageLabel()->text() == QStringLiteral("%1 of ?").arg(preview.pages()->currentPage())
            && preview.goingLabel()->isHidden() == going().isEmpty()
            && (going().isEmpty() || preview.goingLabel()->text() == going());
    };
    QVERIFY(followed());
    QVERIFY2(labelled(), qPrintable(preview.pageLabel()->text() + QLatin1Char(' ') + preview.goingLabel()->text()));
    bool alwaysFollowed = true, alwaysLabelled = true;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        alwaysFollowed = alwaysFollowed && (preview.isFormatted() || followed());
        alwaysLabelled = alwaysLabelled && (preview.isFormatted() || labelled());
    });
    ticker.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(preview.isFormatted(), 60000);
    QVERIFY(alwaysFollowed);
    QVERIFY(alwaysLabelled);
    QVERIFY(preview.pageCount() > page);
    const int reached = page > 0 ? page : preview.pageCount() + page;
    QCOMPARE(preview.pages()->currentPage(), reached);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("%1 of %2").arg(reached).arg(preview.pageCount()));
    QVERIFY(preview.goingLabel()->isHidden());
}

void TestReportFormatting::cancelledFormattingLeavesNothing()
{
    ReportWindow *window = makeReport(6000);
    ReportPrinting &printing = window->printing();
    {
        // The preview closed while its pages are formatted: the formatting stops, nothing is kept.
        PrintPreviewWindow preview(*window, nullptr, window);
        QVERIFY(!preview.isFormatted());
    }
    QVERIFY(!printing.keptPages(*window->document(), window->printSettings()));

    // Cancel in the progress window of Print: nothing printed, nothing kept.
    PrintAnswer answer{m_dir.filePath(QStringLiteral("cancelled.pdf"))};
    answer.arm();
    ProgressCanceller canceller(window);
    window->print();
    QVERIFY(answer.asked);
    QVERIFY(canceller.cancelled);
    QVERIFY(!QFile::exists(answer.pdf));
    QVERIFY(!printing.keptPages(*window->document(), window->printSettings()));
    QVERIFY(window->isVisible());
}

void TestReportFormatting::keptPagesDroppedInSteps_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("the report window closes") << true;
    QTest::newRow("the report changes") << false;
}

// A long report's kept pages go a part each turn of the event loop, not all in one.
void TestReportFormatting::keptPagesDroppedInSteps()
{
    QFETCH(bool, closeWindow);
    ReportWindow *window = makeReport(6000);
    QPointer<const QTextDocument> copy;
    {
        PrintPreviewWindow preview(*window, nullptr, window);
        QTRY_VERIFY_WITH_TIMEOUT(preview.isFormatted(), 60000);
        const std::shared_ptr<ReportPaginator> kept =
            window->printing().keptPages(*window->document(), window->printSettings());
        QVERIFY(kept);
        copy = kept->copy();
    }
    QVERIFY(copy);
    const int whole = copy->characterCount();
    const int trims = workingSetTrims();
    if (closeWindow)
        delete window;
    else
        QTextCursor(window->document()).insertText(QStringLiteral("More "));
    QVERIFY(copy);
    QList<int> sizes;
    int trimsAtEnd = -1;
    connect(copy.data(), &QObject::destroyed, this, [&] { trimsAtEnd = workingSetTrims(); });
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (copy && (sizes.isEmpty() || sizes.last() != copy->characterCount()))
            sizes << copy->characterCount();
    });
    ticker.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(copy.isNull(), 60000);
    // The memory freed is handed back once the drops are through (and on the way).
    QTRY_VERIFY(trimsAtEnd >= 0 && workingSetTrims() > trimsAtEnd);
    QVERIFY(workingSetTrims() > trims);
    // Still there in a later turn, shrinking.
    QVERIFY(!sizes.isEmpty());
    QVERIFY(sizes.first() <= whole);
    QVERIFY(std::is_sorted(sizes.rbegin(), sizes.rend()));
}

// Each step drops a part of the pages from the end, once the first has dropped only what painting
// uses and the next have cleared the paragraphs' lines.
void TestReportFormatting::pagesDropFromTheEnd()
{
    ReportWindow *window = makeReport(6000);
    ReportPaginator pages(*window->document(), window->printing().device(), window->printSettings(),
                          m_clock.now().date(), m_clock.now().time());
    QVERIFY(pages.pageCount() > 50);
    const QString text = pages.copy()->toPlainText();
    int size = pages.copy()->characterCount();
    QVERIFY(!pages.dropStep(0));
    QCOMPARE(pages.copy()->characterCount(), size);
    // The paragraphs' lines are not all cleared in one turn.
    const QTextBlock last = pages.copy()->lastBlock();
    QVERIFY(last.layout()->lineCount() > 0);
    QVERIFY(!pages.dropStep(0));
    QVERIFY(last.layout()->lineCount() > 0);
    int steps = 1, clearing = 1;
    bool done = false;
    while (!done) {
        done = pages.dropStep(0);
        const int left = pages.copy()->characterCount();
        if (left == size && steps == clearing) {
            ++clearing;
            ++steps;
            continue;
        }
        ++steps;
        QVERIFY(left < size);
        // What is left is the report's start.
        QVERIFY(text.startsWith(pages.copy()->toPlainText()));
        size = left;
    }
    QCOMPARE(size, 1);
    QVERIFY2(steps - clearing >= 3, qPrintable(QStringLiteral("%1 of %2").arg(steps - clearing).arg(steps)));
}

QTEST_MAIN(TestReportFormatting)
#include "tst_reportformatting.moc"
