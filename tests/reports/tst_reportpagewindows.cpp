#include "reportsample.h"

#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/testcontext.h"
#include "controls/dialogbutton.h"
#include "controls/imagebutton.h"
#include "controls/numericedit.h"
#include "reports/reportpaginator.h"
#include "reports/ui/pagesetupdialog.h"
#include "reports/ui/previewpages.h"
#include "reports/ui/printpreviewwindow.h"
#include "reports/ui/reportprinting.h"
#include "reports/ui/reportwindow.h"
#include "shell/messageboxflag.h"
#include "shell/ui/optionswindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString RangeMessage = QStringLiteral("Invalid input value. Please enter a value between 0 and 500.");
const QString ZoomRangeMessage = QStringLiteral("Invalid input value. Please enter a value between 10 and 500.");

// Answers the font dialog with a fixed font.
struct FixedFontDialogs : OptionsDialogs
{
    std::optional<FontSetting> answer;
    std::optional<FontSetting> chooseFont(QWidget *, const FontSetting &) override { return answer; }
};

int pagesOf(ReportWindow &window)
{
    ReportPaginator pages(*window.document(), window.printing().device(), window.printSettings(), QDate(2024, 5, 6),
                          QTime(9, 0));
    return pages.pageCount();
}

// The horizontal extent of the dark pixels above the print area of page 1: the header.
std::pair<int, int> headerExtent(ReportWindow &window, int *width)
{
    ReportPaginator pages(*window.document(), window.printing().device(), window.printSettings(), QDate(2024, 5, 6),
                          QTime(9, 0));
    const QRectF paper = pages.paperRect();
    QImage image(QSize(600, int(600 * paper.height() / paper.width())), QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = qRound(window.printing().device().logicalDpiX() / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const qreal scale = image.width() / paper.width();
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.translate(-paper.topLeft());
        pages.paintPage(painter, 1);
    }
    *width = image.width();
    const int bottom = int(-paper.top() * scale);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return {left, right};
}

} // namespace

class TestReportPageWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void previewOpensOnTheFirstPage();
    void previewOfOnePageOrNone();
    void zoomBox_data();
    void zoomBox();
    void fittedZoomBecomesFixedOnFocusLoss();
    void pageSetupFromThePreview();
    void marginFieldsComplain();
    void unknownAlignmentAndFontSize();
    void cancelWritesNothing();
    void marginsLeavingNoRoomAreRefused();

private:
    ReportWindow *makeReport(int pages);

    FakeClock m_clock;
    std::unique_ptr<TestContext> m_run;
    QPointer<ReportWindow> m_window;
};

void TestReportPageWindows::init()
{
    m_run = std::make_unique<TestContext>(m_clock);
}

void TestReportPageWindows::cleanup()
{
    delete m_window;
    m_run.reset();
}

// A report of `pages` full pages at the default settings (0: an empty report).
ReportWindow *TestReportPageWindows::makeReport(int pages)
{
    m_window = ReportWindow::create(&m_run->context, nullptr);
    QTextCursor cursor = m_window->beginReport();
    if (pages > 0) {
        buildSampleReport(cursor, 1);
        int line = 0;
        while (pagesOf(*m_window) < pages) {
            for (int i = 0; i < 5; ++i) {
                cursor.insertBlock(ReportStyles::paragraphStyle(ReportStyles::Paragraph),
                                   ReportStyles::textStyle(ReportStyles::Normal));
                cursor.insertText(QStringLiteral("More %1").arg(++line));
            }
        }
        // The last page filled, so that any smaller print area needs another page.
        while (pagesOf(*m_window) == pages) {
            cursor.insertBlock();
            cursor.insertText(QStringLiteral("More %1").arg(++line));
        }
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.deletePreviousChar();
    }
    m_window->finishReport();
    return m_window;
}

void TestReportPageWindows::previewOpensOnTheFirstPage()
{
    ReportWindow *window = makeReport(5);
    QCOMPARE(pagesOf(*window), 5);
    PrintPreviewWindow preview(*window, nullptr, window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(isMessageBoxUp());
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of 5"));
    QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::WholePage);
    QCOMPARE(preview.zoomBox()->currentText(), QString::number(preview.pages()->percent()) + QLatin1Char('%'));
    const auto enabled = [&preview] {
        QList<bool> states;
        for (int i = 0; i < 4; ++i)
            states << preview.navigationButton(i)->isEnabled();
        return states;
    };
    QCOMPARE(enabled(), (QList<bool>{false, false, true, true}));
    // Every page is painted on its way; only a few pictures are kept.
    for (int page = 2; page <= 5; ++page) {
        QTest::mouseClick(preview.navigationButton(2), Qt::LeftButton);
        preview.pages()->viewport()->grab();
        QCOMPARE(preview.pages()->currentPage(), page);
    }
    QVERIFY(preview.pages()->cachedPictures() <= 3);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("5 of 5"));
    QCOMPARE(enabled(), (QList<bool>{true, true, false, false}));
    preview.previousPage();
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
    preview.firstPage();
    QCOMPARE(preview.pages()->currentPage(), 1);
    preview.lastPage();
    QCOMPARE(preview.pages()->currentPage(), 5);

    // A click on the page shows 100 %, the next the zoom before.
    const int whole = preview.pages()->percent();
    const QPoint centre = preview.pages()->pageRect().center();
    QTest::mouseClick(preview.pages()->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(preview.pages()->percent(), 100);
    QCOMPARE(preview.zoomBox()->currentText(), QStringLiteral("100%"));
    QTest::mouseClick(preview.pages()->viewport(), Qt::LeftButton, {}, preview.pages()->pageRect().center());
    QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::WholePage);
    QCOMPARE(preview.pages()->percent(), whole);

    // Esc does not close the preview.
    QTest::keyClick(&preview, Qt::Key_Escape);
    QVERIFY(preview.isVisible());
    preview.close();
    QVERIFY(!isMessageBoxUp());
}

void TestReportPageWindows::previewOfOnePageOrNone()
{
    ReportWindow *window = makeReport(1);
    {
        PrintPreviewWindow preview(*window, nullptr, window);
        QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of 1"));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!preview.navigationButton(i)->isEnabled());
    }
    delete m_window;
    window = makeReport(0);
    // A modal preview would never return here: a safety net closes any that shows.
    bool shown = false;
    QTimer::singleShot(2000, this, [&shown] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    PrintPreviewWindow::open(*window, nullptr, {});
    QVERIFY(!shown);
}

void TestReportPageWindows::zoomBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("zoom");   // 0: refused
    QTest::newRow("number") << "75" << 75;
    QTest::newRow("percent") << "75%" << 75;
    QTest::newRow("blanks") << " 75% " << 75;
    QTest::newRow("below") << "9" << 0;
    QTest::newRow("above") << "501" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("huge") << "123456789012345678901234567890" << 0;
}

void TestReportPageWindows::zoomBox()
{
    QFETCH(QString, text);
    QFETCH(int, zoom);
    ReportWindow *window = makeReport(2);
    PrintPreviewWindow preview(*window, nullptr, window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.zoomBox()->setEditText(QStringLiteral("150%"));
    preview.applyZoomText();
    QCOMPARE(preview.pages()->percent(), 150);
    MessageRecorder messages;
    preview.zoomBox()->setEditText(text);
    QTest::keyClick(preview.zoomBox()->lineEdit(), Qt::Key_Return);
    QVERIFY(preview.isVisible());
    if (zoom == 0) {
        QCOMPARE(messages.texts(), QStringList{ZoomRangeMessage});
        QCOMPARE(preview.pages()->percent(), 150);
        QCOMPARE(preview.zoomBox()->currentText(), text);
    } else {
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(preview.pages()->percent(), zoom);
        QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::Percent);
        QCOMPARE(preview.zoomBox()->currentText(), QStringLiteral("%1%").arg(zoom));
    }
}

void TestReportPageWindows::fittedZoomBecomesFixedOnFocusLoss()
{
    ReportWindow *window = makeReport(2);
    PrintPreviewWindow preview(*window, nullptr, window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const int widthEntry = preview.zoomBox()->findText(preview.pageWidthText());
    QVERIFY(widthEntry >= 0);
    preview.zoomBox()->setCurrentIndex(widthEntry);
    emit preview.zoomBox()->activated(widthEntry);
    QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::PageWidth);
    const int percent = preview.pages()->percent();
    QCOMPARE(preview.zoomBox()->currentText(), QStringLiteral("%1%").arg(percent));
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(preview.zoomBox(), &focusOut);
    QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::Percent);
    QCOMPARE(preview.pages()->percent(), percent);
    // Fixed now: a wider window keeps it.
    preview.resize(preview.width() + 200, preview.height());
    QCoreApplication::processEvents();
    QCOMPARE(preview.pages()->percent(), percent);
}

void TestReportPageWindows::pageSetupFromThePreview()
{
    ReportWindow *window = makeReport(5);
    PrintPreviewWindow preview(*window, nullptr, window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    int width = 0;
    const auto [centreLeft, centreRight] = headerExtent(*window, &width);
    QVERIFY(centreLeft < centreRight);
    QVERIFY(centreLeft > width / 4 && centreRight < width * 3 / 4);
    preview.setPageSetupOpener([window](PrintPreviewWindow &over) {
        PageSetupDialog dialog(*window, nullptr, nullptr, &over);
        dialog.marginField(PageSetupDialog::Top)->edit()->setText(QStringLiteral("60"));
        dialog.alignmentButton(PageSetupDialog::Band::Header, PageSetupDialog::AlignRight)->clicked();
        emit dialog.okButton()->clicked();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    });
    preview.pageSetup();
    QVERIFY(isMessageBoxUp());
    QCOMPARE(window->printSettings().topMargin, 60);
    QVERIFY(preview.pageCount() > 5);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of %1").arg(preview.pageCount()));
    const auto [rightLeft, rightRight] = headerExtent(*window, &width);
    QVERIFY(rightLeft > width / 2);
    QVERIFY(rightLeft < rightRight);
    QVERIFY(rightRight > centreRight);
    preview.close();
    QVERIFY(window->close());
    QCOMPARE(m_run->settings.readInt(QStringLiteral("Print/TopMargin"), 0), 60);
    QCOMPARE(m_run->settings.readString(QStringLiteral("Print/HeaderAlignment")), QStringLiteral("Right"));
}

void TestReportPageWindows::marginFieldsComplain()
{
    ReportWindow *window = makeReport(1);
    window->printSettings().bottomMargin = 25;
    PageSetupDialog dialog(*window, nullptr, nullptr, window);
    QVERIFY(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
    NumericEdit *bottom = dialog.marginField(PageSetupDialog::Bottom);
    QCOMPARE(bottom->edit()->text(), QStringLiteral("25"));
    MessageRecorder messages;
    bottom->edit()->clear();
    QCOMPARE(messages.texts(), QStringList{RangeMessage});
    QCOMPARE(bottom->edit()->text(), QStringLiteral("25"));
    bottom->edit()->setText(QStringLiteral("+"));
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(bottom->edit()->text(), QStringLiteral("25"));
    bottom->edit()->setText(QStringLiteral("99999999999999"));
    QCOMPARE(bottom->edit()->text(), QStringLiteral("25"));
    bottom->edit()->setText(QStringLiteral("600"));
    QCOMPARE(bottom->position(), 500);
}

void TestReportPageWindows::unknownAlignmentAndFontSize()
{
    ReportWindow *window = makeReport(1);
    window->printSettings().headerAlignment = QStringLiteral("center");
    window->printSettings().headerFont.pointSize = 24;
    FixedFontDialogs fonts;
    PageSetupDialog dialog(*window, nullptr, &fonts, window);
    using Band = PageSetupDialog::Band;
    for (int a = 0; a < 3; ++a)
        QVERIFY(!dialog.alignmentButton(Band::Header, PageSetupDialog::Alignment(a))->isLatched());
    QVERIFY(dialog.alignmentButton(Band::Footer, PageSetupDialog::AlignRight)->isLatched());
    QCOMPARE(dialog.textField(Band::Header)->font().pointSize(), 10);
    // A cancelled font dialog changes nothing; a chosen font shows at 10 points too.
    dialog.chooseFont(Band::Footer);
    QCOMPARE(dialog.chosenFont(Band::Footer), window->printSettings().footerFont);
    FontSetting big = window->printSettings().footerFont;
    big.pointSize = 30;
    big.bold = true;
    fonts.answer = big;
    dialog.chooseFont(Band::Footer);
    QCOMPARE(dialog.textField(Band::Footer)->font().pointSize(), 10);
    QVERIFY(dialog.textField(Band::Footer)->font().bold());
    emit dialog.okButton()->clicked();
    QCOMPARE(window->printSettings().headerAlignment, QString());
    QCOMPARE(window->printSettings().headerFont.pointSize, 24);
    QCOMPARE(window->printSettings().footerFont.pointSize, 30);
    ReportPaginator pages(*window->document(), window->printing().device(), window->printSettings(), QDate(2024, 5, 6),
                          QTime(9, 0));
    QCOMPARE(pages.bandText(ReportPaginator::Band::Header, 1), QString());
}

void TestReportPageWindows::cancelWritesNothing()
{
    ReportWindow *window = makeReport(3);
    const PrintSettings before = window->printSettings();
    FixedFontDialogs fonts;
    FontSetting other = before.headerFont;
    other.pointSize = 18;
    fonts.answer = other;
    PageSetupDialog dialog(*window, nullptr, &fonts, window);
    using Band = PageSetupDialog::Band;
    for (int m = 0; m < 4; ++m)
        dialog.marginField(PageSetupDialog::Margin(m))->edit()->setText(QStringLiteral("45"));
    for (Band band : {Band::Header, Band::Footer}) {
        dialog.textField(band)->setText(QStringLiteral("Changed"));
        dialog.firstPageBox(band)->setChecked(false);
        dialog.chooseFont(band);
        dialog.chooseAlignment(band, PageSetupDialog::AlignLeft);
    }
    emit dialog.cancelButton()->clicked();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(window->printSettings() == before);
    QCOMPARE(pagesOf(*window), 3);
}

void TestReportPageWindows::marginsLeavingNoRoomAreRefused()
{
    ReportWindow *window = makeReport(1);
    window->printing().device().setPageSize(QPageSize(QPageSize::A4));
    window->printing().device().setPageOrientation(QPageLayout::Portrait);
    const PrintSettings before = window->printSettings();
    PageSetupDialog dialog(*window, nullptr, nullptr, window);
    dialog.marginField(PageSetupDialog::Left)->edit()->setText(QStringLiteral("100"));
    dialog.marginField(PageSetupDialog::Right)->edit()->setText(QStringLiteral("100"));
    MessageRecorder messages;
    emit dialog.okButton()->clicked();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The margins leave no room on the page.")});
    QCOMPARE(dialog.result(), 0);
    QVERIFY(window->printSettings() == before);
    // 95 + 95 leaves the 20 mm.
    dialog.marginField(PageSetupDialog::Left)->edit()->setText(QStringLiteral("95"));
    dialog.marginField(PageSetupDialog::Right)->edit()->setText(QStringLiteral("95"));
    emit dialog.okButton()->clicked();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(window->printSettings().leftMargin, 95);
}

QTEST_MAIN(TestReportPageWindows)
#include "tst_reportpagewindows.moc"
