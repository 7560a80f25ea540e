/*
 * Tests the print preview and the page setup dialog against reports of an exact page count. A test
 * slot has makeReport() build the report window, then makes the preview or dialog as a local
 * object and drives it through keys, clicks and emitted signals. What they show is compared with
 * the report's settings and, through pagesOf() and headerExtent(), with a separate ReportPaginator
 * layout of the same document. Questions that would wait for a user are answered by
 * FixedFontDialogs, a page setup opener or a timer, and messages are collected by MessageRecorder.
 * init() and cleanup() renew the context and the window around each test, so no slot builds on
 * another.
 */
#include "reportsample.h"

#include "../support/accessletters.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "../support/tabwalk.h"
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
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Both texts are compared word for word with the recorded messages: this one for the margin
// fields, the next for the zoom box.
const QString RangeMessage = QStringLiteral("Invalid input value. Please enter a value between 0 and 500.");
const QString ZoomRangeMessage = QStringLiteral("Invalid input value. Please enter a value between 10 and 500.");

// Answers the font dialog with a fixed font.
struct FixedFontDialogs : OptionsDialogs
{
    // Empty until a test sets it, which the page setup dialog takes as a cancelled font dialog.
    // The object is handed over by pointer, so tests declare it before the dialog and it outlives
    // it.
    std::optional<FontSetting> answer;
    std::optional<FontSetting> chooseFont(QWidget *, const FontSetting &) override { return answer; }
};

// Lays the whole report out anew on each call, with the window's own device and settings but apart
// from any preview, so it can serve as the expected value. It also works on a report still being
// built, which makeReport() relies on.
int pagesOf(ReportWindow &window)
{
    // A fixed date and time keep the layout the same whenever the test runs.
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
    // The height follows the paper's proportions, so one scale factor serves both directions.
    QImage image(QSize(600, int(600 * paper.height() / paper.width())), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Qt turns point sizes into pixels by the resolution of what is painted on. Giving the image
    // the printer's resolution keeps the fonts as large, in page units, as they were laid out; the
    // painter's scale then shrinks everything together. At 600 dpi this is 600 / 0.0254, rounded
    // to 23622 dots per metre.
    const int dotsPerMeter = qRound(window.printing().device().logicalDpiX() / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const qreal scale = image.width() / paper.width();
    {
        // The block ends the painter before the pixels are read below.
        QPainter painter(&image);
        painter.scale(scale, scale);
        // Page coordinates start at the print area's corner, so the paper's corner lies at
        // negative values and is moved to the image's origin. Coming after scale(), the shift
        // counts in page units, not image pixels.
        painter.translate(-paper.topLeft());
        pages.paintPage(painter, 1);
    }
    *width = image.width();
    // The top margin in image pixels. With paper.top() at -500 and a scale of 0.1, rows 0 to 49
    // are searched and the report's text below them is left out.
    const int bottom = int(-paper.top() * scale);
    // The start values are crossed over: with no dark pixel found, left stays at the width and
    // right at -1. Callers therefore check left < right before they trust the extent.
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

// The slots are run by QTest, zoomBox() once for each row of zoomBox_data().
class TestReportPageWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void previewOpensOnTheFirstPage();
    void previewOfOnePageOrNone();
    void previewPageKeys();
    void pageKeysWhileFormatting();
    void largePagesArePicturedWhereInView();
    void zoomBox_data();
    void zoomBox();
    void fittedZoomBecomesFixedOnFocusLoss();
    void pageSetupFromThePreview();
    void marginFieldsComplain();
    void unknownAlignmentAndFontSize();
    void cancelWritesNothing();
    void marginsLeavingNoRoomAreRefused();
    void pageSetupAccessLetters();
    void escClosesTheFontChooser();

private:
    ReportWindow *makeReport(int pages);

    // Declared before m_run, so that the clock a context was made with is destroyed after it.
    FakeClock m_clock;
    std::unique_ptr<TestContext> m_run;
    // Turns null when the window is deleted, so a test may delete it itself and cleanup() then
    // deletes a null pointer, which does nothing.
    QPointer<ReportWindow> m_window;
};

void TestReportPageWindows::init()
{
    m_run = std::make_unique<TestContext>(m_clock);
}

void TestReportPageWindows::cleanup()
{
    // The window goes before the context it was created with.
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
        // Grows the report roughly first, as each count costs a full layout. The five lines must
        // stay less than a page: a larger step could jump past `pages`, and the filling loop below
        // would not run.
        while (pagesOf(*m_window) < pages) {
            for (int i = 0; i < 5; ++i) {
                cursor.insertBlock(ReportStyles::paragraphStyle(ReportStyles::Paragraph),
                                   ReportStyles::textStyle(ReportStyles::Normal));
                cursor.insertText(QStringLiteral("More %1").arg(++line));
            }
        }
        // The last page filled, so that any smaller print area needs another page.
        while (pagesOf(*m_window) == pages) {
            // Without arguments insertBlock() carries on the styles given above.
            cursor.insertBlock();
            cursor.insertText(QStringLiteral("More %1").arg(++line));
        }
        // The last line added is the one that opened a page too many. Its text is removed, then
        // the paragraph break before it, so that no empty paragraph remains on the extra page. For
        // 5 pages: the first loop stops at 5, the second at 6, and this leads back to 5.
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
    // The preview counts as a message box while it shows; the end of this test checks that closing
    // it takes the flag back.
    QVERIFY(isMessageBoxUp());
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of 5"));
    QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::WholePage);
    // Even when the zoom is fitted to the whole page, the box shows the resulting percentage.
    QCOMPARE(preview.zoomBox()->currentText(), QString::number(preview.pages()->percent()) + QLatin1Char('%'));
    const auto enabled = [&preview] {
        QList<bool> states;
        // Buttons 0 and 1 lead back, 2 to the next page and 3 to the last.
        for (int i = 0; i < 4; ++i)
            states << preview.navigationButton(i)->isEnabled();
        return states;
    };
    QCOMPARE(enabled(), (QList<bool>{false, false, true, true}));
    // Enabled page buttons are blue, disabled ones not.
    const auto blue = [](QWidget *button) {
        // Grey has equal red and blue, so it does not count; the distance of 80 also leaves out
        // faintly tinted pixels.
        const QImage image = button->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)).blue() > QColor(image.pixel(x, y)).red() + 80)
                    return true;
        return false;
    };
    QVERIFY(!blue(preview.navigationButton(0)) && !blue(preview.navigationButton(1)));
    QVERIFY(blue(preview.navigationButton(2)) && blue(preview.navigationButton(3)));
    // Every page is painted on its way; only a few pictures are kept.
    for (int page = 2; page <= 5; ++page) {
        QTest::mouseClick(preview.navigationButton(2), Qt::LeftButton);
        // Grabbing paints the view at once, so each page's picture is really made and the limit on
        // kept pictures below is put to the test.
        preview.pages()->viewport()->grab();
        QCOMPARE(preview.pages()->currentPage(), page);
    }
    QVERIFY(preview.pages()->cachedPictures() <= 3);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("5 of 5"));
    QCOMPARE(enabled(), (QList<bool>{true, true, false, false}));
    // Page 4 of 5 has pages on both sides, hence all four buttons enabled.
    preview.previousPage();
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
    preview.firstPage();
    QCOMPARE(preview.pages()->currentPage(), 1);
    preview.lastPage();
    QCOMPARE(preview.pages()->currentPage(), 5);

    // A click on the page shows 100 %, the next the zoom before.
    const int whole = preview.pages()->percent();
    // The page's place changes with the zoom, so the second click asks for the centre again
    // instead of using this one.
    const QPoint centre = preview.pages()->pageRect().center();
    QTest::mouseClick(preview.pages()->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(preview.pages()->percent(), 100);
    QCOMPARE(preview.zoomBox()->currentText(), QStringLiteral("100%"));
    QTest::mouseClick(preview.pages()->viewport(), Qt::LeftButton, {}, preview.pages()->pageRect().center());
    QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::WholePage);
    QCOMPARE(preview.pages()->percent(), whole);

    // Escape closes the preview, pressed where the keyboard is.
    preview.pages()->setFocus();
    QTest::keyClick(preview.pages(), Qt::Key_Escape);
    QVERIFY(!preview.isVisible());
    QVERIFY(!isMessageBoxUp());
}

void TestReportPageWindows::previewOfOnePageOrNone()
{
    ReportWindow *window = makeReport(1);
    {
        // The block ends this preview before its report window is deleted below.
        PrintPreviewWindow preview(*window, nullptr, window);
        QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of 1"));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!preview.navigationButton(i)->isEnabled());
    }
    // Also sets m_window to null; `window` is not used again until the empty report has replaced
    // it.
    delete m_window;
    window = makeReport(0);
    // A modal preview would never return here: a safety net closes any that shows. It goes with
    // this test: a timer left armed would close another test's window and write to a gone frame.
    bool shown = false;
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    connect(&safetyNet, &QTimer::timeout, this, [&shown] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    // A timer of 0 ms fires only once an event loop turns. If open() shows a modal window, that
    // window's own loop fires it and the window is closed; if open() returns at once, the timer is
    // destroyed without having fired.
    safetyNet.start(0);
    PrintPreviewWindow::open(*window, nullptr, {});
    QVERIFY(!shown);
}

void TestReportPageWindows::previewPageKeys()
{
    ReportWindow *window = makeReport(5);
    PrintPreviewWindow preview(*window, nullptr, window);
    preview.show();
    preview.activateWindow();
    // Qt reports a focus widget only for the active window, so being visible is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    PreviewPages *pages = preview.pages();
    // The page view has the focus from the start, so the keys turn the pages at once.
    QCOMPARE(QApplication::focusWidget(), pages);
    // Sends the key to whatever has the focus at that moment, as a keyboard would, and returns the
    // page then in view. After setFocus() on a button the same helper therefore tests that button.
    const auto press = [pages](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return pages->currentPage();
    };
    QCOMPARE(press(Qt::Key_PageDown), 2);
    QCOMPARE(press(Qt::Key_End), 5);
    QCOMPARE(press(Qt::Key_PageDown), 5);
    QCOMPARE(press(Qt::Key_PageUp), 4);
    QCOMPARE(press(Qt::Key_Home), 1);
    QCOMPARE(press(Qt::Key_PageUp), 1);
    QCOMPARE(press(Qt::Key_End, Qt::ControlModifier), 5);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("5 of 5"));
    QCOMPARE(press(Qt::Key_Home, Qt::ControlModifier), 1);

    // A page taller than the view is read down to its end before the next shows from its top,
    // and back up the same way.
    pages->setPercent(200);
    QScrollBar *scroll = pages->verticalScrollBar();
    // Without something to scroll, the steps below would prove nothing.
    QVERIFY(scroll->maximum() > 0);
    int steps = 0;
    // Counts the presses that only scroll; the press that turns to page 2 ends the loop uncounted.
    // The cap of 100 stops the loop if the page never turns, and the check for page 2 then fails.
    while (press(Qt::Key_PageDown) == 1 && steps < 100)
        ++steps;
    QVERIFY(steps > 0);
    QCOMPARE(pages->currentPage(), 2);
    QCOMPARE(scroll->value(), 0);
    // Going back enters the page at its bottom, the mirror of entering page 2 at its top; only the
    // next Page Up scrolls within it.
    QCOMPARE(press(Qt::Key_PageUp), 1);
    QCOMPARE(scroll->value(), scroll->maximum());
    QCOMPARE(press(Qt::Key_PageUp), 1);
    QVERIFY(scroll->value() < scroll->maximum());

    // Tab reaches the enabled page buttons as every other control, and Space presses them.
    press(Qt::Key_Home);
    // On page 1 the two buttons leading back are disabled, so the walk must pass over them.
    const QList<QWidget *> walk = tabWalk(preview.printButton());
    const QList<QWidget *> expected{preview.printButton(),        preview.pageSetupButton(),
                                    preview.zoomBox(),            preview.navigationButton(2),
                                    preview.navigationButton(3), pages};
    // Names first, for a failure message that can be read; the pointers then prove that they are
    // the very same widgets.
    QCOMPARE(namesOf(walk), namesOf(expected));
    QCOMPARE(walk, expected);
    preview.navigationButton(2)->setFocus(Qt::TabFocusReason);
    QCOMPARE(press(Qt::Key_Space), 2);
    preview.navigationButton(3)->setFocus(Qt::TabFocusReason);
    QCOMPARE(press(Qt::Key_Space), 5);
    // The keys work from the buttons too.
    QCOMPARE(press(Qt::Key_Home), 1);
}

// A long report's first pages show while the rest is formatted: Page Down turns them as the Next
// button does, and End waits for the last page to be known (Home in between asks for the first). Their header tells no page count
// until it is known (those pages alone are not the report).
void TestReportPageWindows::pageKeysWhileFormatting()
{
    // Long enough that the preview cannot finish formatting while it is being made, which
    // isFormatted() confirms below.
    ReportWindow *window = makeReport(30);
    // Set before the preview is made, so that its first pages already carry this header. `&p`
    // gives the page's number and `&P` the count, or "?" while that is not known.
    window->printSettings().headerText = QStringLiteral("&p of &P");
    PrintPreviewWindow preview(*window, nullptr, window);
    preview.show();
    PreviewPages *pages = preview.pages();
    QVERIFY(!preview.isFormatted());
    QVERIFY(pages->pageCount() >= 2);
    QCOMPARE(preview.shownPages()->bandText(ReportPaginator::Band::Header, 2), QStringLiteral("2 of ?"));
    QCOMPARE(pages->currentPage(), 1);
    QTest::keyClick(pages, Qt::Key_End);
    // The End key is remembered, but the view stays, as the last page is not known yet.
    QCOMPARE(pages->currentPage(), 1);
    // Another page asked for meanwhile takes the place of the last.
    QTest::keyClick(pages, Qt::Key_Home);
    QTest::keyClick(pages, Qt::Key_PageDown);
    QCOMPARE(pages->currentPage(), 2);
    QTest::keyClick(pages, Qt::Key_PageUp);
    QCOMPARE(pages->currentPage(), 1);
    QTRY_VERIFY(preview.isFormatted());
    // The End pressed earlier was replaced by the later keys, so the finished formatting must not
    // jump to the last page.
    QCOMPARE(pages->currentPage(), 1);
    QTest::keyClick(pages, Qt::Key_End);
    QCOMPARE(pages->currentPage(), preview.pageCount());
    // The same page's header is asked for again: the count replaces the "?" once formatting is
    // done.
    QCOMPARE(preview.shownPages()->bandText(ReportPaginator::Band::Header, 2),
             QStringLiteral("2 of %1").arg(preview.pageCount()));
}

void TestReportPageWindows::largePagesArePicturedWhereInView()
{
    ReportWindow *window = makeReport(3);
    // A large sheet at the highest zoom makes a whole page's picture as big as it can get here, so
    // the pixel limit below only holds if the pictures are confined to what is in view.
    window->printing().device().setPageSize(QPageSize(QPageSize::A3));
    PrintPreviewWindow preview(*window, nullptr, window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    PreviewPages *pages = preview.pages();
    pages->setPercent(500);
    for (int page = 1; page <= 3; ++page) {
        pages->setCurrentPage(page);
        pages->viewport()->grab();
        // At least one picture shows that the page was really painted; the limit alone would also
        // hold with an empty cache.
        QVERIFY(pages->cachedPictures() >= 1);
        QVERIFY(pages->cachedPixels() <= PreviewPages::CachedPixels);
    }
    // What shows follows the scrolling: two views that overlap show the same there.
    pages->setCurrentPage(1);
    QScrollBar *across = pages->horizontalScrollBar();
    QScrollBar *down = pages->verticalScrollBar();
    // Scrolls both ways and paints at once. The fixed image format keeps the later comparison to
    // the pixels themselves.
    const auto viewAt = [&](int x, int y) {
        across->setValue(x);
        down->setValue(y);
        return pages->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = viewAt(300, 300);
    const QImage second = viewAt(337, 353);
    // The second view lies 37 pixels further right and 53 further down, so its point (x, y) is at
    // (x + 37, y + 53) in the first. The size leaves a rim of one pixel: the shifted area starts
    // at x = 38 and ends at 38 + (width - 39) - 1 = width - 2, and likewise in height.
    const QRect shared(1, 1, first.width() - 39, first.height() - 55);
    const QImage a = first.copy(shared.translated(37, 53));
    const QImage b = second.copy(shared);
    // Two blank areas would be equal too; some dark pixels show that there is text to compare.
    int dark = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            dark += qGray(a.pixel(x, y)) < 128 ? 1 : 0;
    QVERIFY(dark > 0);
    QCOMPARE(a, b);
}

void TestReportPageWindows::zoomBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("zoom");   // 0: refused
    QTest::newRow("number") << "75" << 75;
    QTest::newRow("not an entry") << "33" << 33;
    // Would catch a box that completes the typed text to a longer entry. 10 is also the lowest
    // zoom accepted, with 9 below as its refused neighbour.
    QTest::newRow("prefix of an entry") << "10" << 10;
    QTest::newRow("percent") << "75%" << 75;
    QTest::newRow("blanks") << " 75% " << 75;
    QTest::newRow("below") << "9" << 0;
    QTest::newRow("above") << "501" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    // Thirty digits fit no 64-bit integer, so this must be refused as a failed conversion, not
    // taken as some wrapped number.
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
    // Starts from a zoom that none of the rows uses, so a refused text can be told from an
    // accepted one by whether 150 is still in force.
    preview.zoomBox()->setEditText(QStringLiteral("150%"));
    preview.applyZoomText();
    QCOMPARE(preview.pages()->percent(), 150);
    MessageRecorder messages;
    // Typed as a user types: the box has the focus and hands the keys to its line edit.
    preview.zoomBox()->setFocus();
    preview.zoomBox()->lineEdit()->selectAll();
    // Clears the selected text before typing. In the "empty" row nothing is typed after it, so
    // Return is pressed on an empty box.
    QTest::keyClick(preview.zoomBox(), Qt::Key_Backspace);
    QTest::keyClicks(preview.zoomBox(), text);
    QTest::keyClick(preview.zoomBox(), Qt::Key_Return);
    // Return in the box applies the zoom and must not close the window.
    QVERIFY(preview.isVisible());
    if (zoom == 0) {
        QCOMPARE(messages.texts(), QStringList{ZoomRangeMessage});
        QCOMPARE(preview.pages()->percent(), 150);
        // The box shows the zoom in force again, so leaving it (Tab) or the page setup's
        // OK (which applies the box's zoom) does not bring the message back.
        QCOMPARE(preview.zoomBox()->currentText(), QStringLiteral("150%"));
        QTest::keyClick(preview.zoomBox(), Qt::Key_Tab);
        QVERIFY(!preview.zoomBox()->hasFocus());
        preview.applyZoomText();
        QCOMPARE(messages.texts(), QStringList{ZoomRangeMessage});
        QCOMPARE(preview.pages()->percent(), 150);
    } else {
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(preview.pages()->percent(), zoom);
        QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::Percent);
        // The accepted text is rewritten in one form: "33" and " 75% " come back as "33%" and
        // "75%".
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
    // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice, so the
    // test emits it itself.
    emit preview.zoomBox()->activated(widthEntry);
    QCOMPARE(preview.pages()->mode(), PreviewPages::Mode::PageWidth);
    const int percent = preview.pages()->percent();
    QCOMPARE(preview.zoomBox()->currentText(), QStringLiteral("%1%").arg(percent));
    // The event is sent by hand, so the result does not depend on which window the desktop makes
    // active. Losing the focus fixes the percentage that the fit had come to, without changing it.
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
    // The reference for the later comparison: the default header is centred, so it lies within the
    // middle half of the paper.
    const auto [centreLeft, centreRight] = headerExtent(*window, &width);
    QVERIFY(centreLeft < centreRight);
    QVERIFY(centreLeft > width / 4 && centreRight < width * 3 / 4);
    // Takes the place of a dialog waiting for a user: pageSetup() calls this, and the emitted
    // okButton() signal completes the dialog without it ever being shown.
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
    // makeReport() left the last page full, so the larger top margin has to push lines onto a
    // further page.
    QVERIFY(preview.pageCount() > 5);
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("1 of %1").arg(preview.pageCount()));
    const auto [rightLeft, rightRight] = headerExtent(*window, &width);
    QVERIFY(rightLeft > width / 2);
    QVERIFY(rightLeft < rightRight);
    QVERIFY(rightRight > centreRight);
    preview.close();
    QVERIFY(window->close());
    // Read from the settings after both windows have closed. The default of 0 differs from 60, so
    // a value that was not stored makes this fail.
    QCOMPARE(m_run->settings.readInt(QStringLiteral("Print/TopMargin"), 0), 60);
    QCOMPARE(m_run->settings.readString(QStringLiteral("Print/HeaderAlignment")), QStringLiteral("Right"));
}

void TestReportPageWindows::marginFieldsComplain()
{
    ReportWindow *window = makeReport(1);
    // Set before the dialog is made, as the dialog fills its fields when constructed.
    window->printSettings().bottomMargin = 25;
    PageSetupDialog dialog(*window, nullptr, nullptr, window);
    QVERIFY(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
    NumericEdit *bottom = dialog.marginField(PageSetupDialog::Bottom);
    QCOMPARE(bottom->edit()->text(), QStringLiteral("25"));
    MessageRecorder messages;
    // Text that gives no number brings the message, and the field returns to its last good value,
    // 25. This goes for the empty field, the lone "+" and the number too long to convert.
    bottom->edit()->clear();
    QCOMPARE(messages.texts(), QStringList{RangeMessage});
    QCOMPARE(bottom->edit()->text(), QStringLiteral("25"));
    bottom->edit()->setText(QStringLiteral("+"));
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(bottom->edit()->text(), QStringLiteral("25"));
    bottom->edit()->setText(QStringLiteral("99999999999999"));
    QCOMPARE(bottom->edit()->text(), QStringLiteral("25"));
    // 600 is a proper number that is only too large: it is cut to the upper limit of 500 instead
    // of going back to 25.
    bottom->edit()->setText(QStringLiteral("600"));
    QCOMPARE(bottom->position(), 500);
}

void TestReportPageWindows::unknownAlignmentAndFontSize()
{
    ReportWindow *window = makeReport(1);
    // In lower case this is not one of the known names, so no header button is latched and OK
    // stores an empty alignment.
    window->printSettings().headerAlignment = QStringLiteral("center");
    window->printSettings().headerFont.pointSize = 24;
    FixedFontDialogs fonts;
    PageSetupDialog dialog(*window, nullptr, &fonts, window);
    using Band = PageSetupDialog::Band;
    for (int a = 0; a < 3; ++a)
        QVERIFY(!dialog.alignmentButton(Band::Header, PageSetupDialog::Alignment(a))->isLatched());
    QVERIFY(dialog.alignmentButton(Band::Footer, PageSetupDialog::AlignRight)->isLatched());
    // The field shows its text at 10 points whatever the chosen size. The real 24 points are kept
    // apart, and the checks after OK prove that the display size is not written back.
    QCOMPARE(dialog.textField(Band::Header)->font().pointSize(), 10);
    // A cancelled font dialog changes nothing; a chosen font shows at 10 points too.
    dialog.chooseFont(Band::Footer);
    QCOMPARE(dialog.chosenFont(Band::Footer), window->printSettings().footerFont);
    FontSetting big = window->printSettings().footerFont;
    big.pointSize = 30;
    big.bold = true;
    // From here on the stub answers with a font; the call before it found no answer and so counted
    // as cancelled.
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
    // A header whose alignment is empty is left out of the page altogether.
    QCOMPARE(pages.bandText(ReportPaginator::Band::Header, 1), QString());
}

void TestReportPageWindows::cancelWritesNothing()
{
    ReportWindow *window = makeReport(3);
    // A copy, not a reference: printSettings() gives access to the window's own settings, and a
    // reference would compare them with themselves.
    const PrintSettings before = window->printSettings();
    FixedFontDialogs fonts;
    FontSetting other = before.headerFont;
    other.pointSize = 18;
    fonts.answer = other;
    PageSetupDialog dialog(*window, nullptr, &fonts, window);
    using Band = PageSetupDialog::Band;
    // Every kind of field is changed, margins, text, first-page box, font and alignment, so that
    // one written before OK would show up in the comparison.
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
    // The sums below depend on the paper's width of 210 mm, so size and orientation are fixed
    // instead of taken from the default printer.
    window->printing().device().setPageSize(QPageSize(QPageSize::A4));
    window->printing().device().setPageOrientation(QPageLayout::Portrait);
    const PrintSettings before = window->printSettings();
    PageSetupDialog dialog(*window, nullptr, nullptr, window);
    // Each value is within the field's own limit of 500, so only their sum is at fault and it is
    // noticed at OK: 210 - 100 - 100 leaves 10 mm, less than the 20 required.
    dialog.marginField(PageSetupDialog::Left)->edit()->setText(QStringLiteral("100"));
    dialog.marginField(PageSetupDialog::Right)->edit()->setText(QStringLiteral("100"));
    MessageRecorder messages;
    emit dialog.okButton()->clicked();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The margins leave no room on the page.")});
    // 0 is also the value of QDialog::Rejected, so this tells only that the dialog was not
    // accepted; that it can still be used is shown by the second OK below.
    QCOMPARE(dialog.result(), 0);
    QVERIFY(window->printSettings() == before);
    // 95 + 95 leaves the 20 mm.
    dialog.marginField(PageSetupDialog::Left)->edit()->setText(QStringLiteral("95"));
    dialog.marginField(PageSetupDialog::Right)->edit()->setText(QStringLiteral("95"));
    emit dialog.okButton()->clicked();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(window->printSettings().leftMargin, 95);
}

void TestReportPageWindows::pageSetupAccessLetters()
{
    ReportWindow *window = makeReport(1);
    // The report window's own activation done first: it must not come after the dialog's.
    QVERIFY(QTest::qWaitForWindowActive(window));
    PageSetupDialog dialog(*window, nullptr, nullptr, window);
    dialog.show();
    dialog.activateWindow();
    // The window system activates windows with some delay, so this waits instead of checking once.
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    // Each caption that leads to a control has a letter of its own and Alt with it gets there:
    // the margins' group and each margin, each band's group (its text) and its check box, "Paper...".
    // Both bands' "Text:" are reached through their group's letter.
    using Band = PageSetupDialog::Band;
    // The first function leaves out the controls that need no letter: OK, Cancel and the two
    // labels whose buddy is a band's text field. The second makes an exception of the paper
    // button.
    const AccessCheck check = checkAccessLetters(
        &dialog,
        [&dialog](QWidget *control) {
            auto *label = qobject_cast<QLabel *>(control);
            return control != dialog.okButton() && control != dialog.cancelButton()
                && !(label && (label->buddy() == dialog.textField(Band::Header)
                               || label->buddy() == dialog.textField(Band::Footer)));
        },
        [&dialog](QWidget *control) { return control != dialog.paperButton(); });
    QVERIFY2(check.faults.isEmpty(), qPrintable(check.faults.join(QStringLiteral("; "))));
    // Nine in all: the margins' group, its four fields, and a group and a check box for each of
    // the two bands. "Paper..." is not in this sum.
    QCOMPARE(check.reached, 1 + 4 + 2 * 2);
}

void TestReportPageWindows::escClosesTheFontChooser()
{
    ReportWindow *window = makeReport(1);
    const FontSetting before = window->printSettings().headerFont;
    // No font dialog stub is given here, so the real chooser opens.
    PageSetupDialog dialog(*window, nullptr, nullptr, window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    bool met = false;
    bool stayed = false;
    // Has to be set up before the click: the chooser runs its own event loop, the click does not
    // return until that ends, and this function runs inside it.
    QTimer::singleShot(0, this, [&] {
        auto *chooser = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Goes on only for a dialog other than the page setup that holds a QFontDialog as a child.
        // Otherwise `met` stays false and the test fails below instead of passing for nothing.
        if (!chooser || chooser == &dialog || !chooser->findChild<QFontDialog *>())
            return;
        met = true;
        QWidget *focus = chooser->findChild<QFontDialog *>()->focusWidget();
        // The key goes to the control inside the font dialog that has the focus, as it would for a
        // user, so the Escape has to find its way from the embedded dialog to the window around
        // it.
        QTest::keyClick(focus ? focus : chooser->findChild<QFontDialog *>(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        stayed = chooser->isVisible();
        // Ends the chooser's loop if Escape did not, so that a failure is reported and the test
        // does not hang.
        if (stayed)
            chooser->reject();
    });
    QTest::mouseClick(dialog.fontButton(PageSetupDialog::Band::Header), Qt::LeftButton);
    QVERIFY(met);
    QVERIFY(!stayed);
    QCOMPARE(dialog.chosenFont(PageSetupDialog::Band::Header), before);
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestReportPageWindows)
#include "tst_reportpagewindows.moc"
