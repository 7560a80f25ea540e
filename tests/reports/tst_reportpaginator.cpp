#include "../support/skipunlessci.h"
#include "../richtext/pngfixture.h"
#include "../support/blankrows.h"
#include "../support/pdftext.h"
#include "reportsample.h"

#include "reports/reportpaginator.h"
#include "reports/formattingjob.h"
#include "reports/reportbuilder.h"
#include "reports/reporttemplate.h"
#include "richtext/storeddocument.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"

#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <cmath>
#include <memory>
#include <cstring>

namespace {
const QDate Day(2026, 3, 14);
const QTime Time(10, 30);

// The report printed to a PDF, read back as the text of each page.
QStringList printedPages(const QTextDocument &document, const PrintSettings &settings, const QString &pdf)
{
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        ReportPaginator pages(document, writer, settings, Day, Time);
        QPainter painter(&writer);
        for (int page = 1; page <= pages.pageCount(); ++page) {
            if (page > 1)
                writer.newPage();
            pages.paintPage(painter, page);
        }
    }
    return pdfPageTexts(pdf);
}

// The page's text without blanks: the layout spaces "- 1 -" as it likes.
QString simplified(const QString &page)
{
    QString out = page;
    out.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    return out;
}
// A paragraph above tables, printed on A6 without header or footer; the paragraph's bottom
// margin moves the tables down.
struct PageEndReport
{
    QTextDocument document;
    QTemporaryDir dir;
    QPdfWriter writer{dir.filePath(QStringLiteral("end.pdf"))};
    PrintSettings settings;

    explicit PageEndReport(int resolution)
    {
        RichText::prepareDocument(&document);
        QTextCursor(&document).insertText(QStringLiteral("Above"));
        writer.setPageSize(QPageSize(QPageSize::A6));
        writer.setResolution(resolution);
        settings.headerText.clear();
        settings.footerText.clear();
    }
    // Where the tables go: a paragraph of their own under the one above.
    QTextCursor below()
    {
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        return cursor;
    }
    void setMarginAbove(qreal margin)
    {
        QTextBlockFormat above;
        above.setBottomMargin(margin);
        QTextCursor(&document).setBlockFormat(above);
    }
    ReportPaginator pages() { return ReportPaginator(document, writer, settings, Day, Time); }
};

QImage firstPage(const ReportPaginator &pages)
{
    QImage image(pages.printArea().size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    pages.paintPage(painter, 1);
    return image;
}

// Nothing drawn from row `from` of `image` down; `what` ends where the drawing may.
void verifyBlankFrom(const QImage &image, int from, const QString &what)
{
    const QPoint drawn = firstPixelNotOf(image, from, qRgb(255, 255, 255));
    if (drawn.y() >= 0)
        QFAIL(qPrintable(QStringLiteral("drawn at %1, %2, under %3 of %4").arg(drawn.x()).arg(drawn.y()).arg(what).arg(image.height())));
}
} // namespace

class TestReportPaginator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void headerAndFooterOnPdfPages_data();
    void headerAndFooterOnPdfPages();
    void bandsStayOnThePaper();
    void pagesFitOnlyTheirPaper();
    void widePictureScaledToFit();
    void everyPictureIsPrinted();
    void repeatedPictureIsOneImageInPdf();
    void picturesPrintAtTheirScreenSize_data();
    void picturesPrintAtTheirScreenSize();
    void pagePaintsOnlyItsOwnLines_data();
    void pagePaintsOnlyItsOwnLines();
    void movedLinesBeginTheirPaintedPage();
    void tableBegunAtThePageEndLeavesNoMark_data();
    void tableBegunAtThePageEndLeavesNoMark();
    void lastRowEndsWithTheTable_data();
    void lastRowEndsWithTheTable();
    void everyLineIsInThePdfOnce_data();
    void everyLineIsInThePdfOnce();
    void noteLinesStayWholeOnAPage_data();
    void noteLinesStayWholeOnAPage();
    void cellLinesQtDrawsAreInThePdfOnce_data();
    void cellLinesQtDrawsAreInThePdfOnce();

private:
    QTextDocument m_report;
};

void TestReportPaginator::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        SKIP_UNLESS_CI("pdftotext (poppler-utils) is not installed");
    RichText::prepareDocument(&m_report);
    QTextCursor cursor(&m_report);
    buildSampleReport(cursor);
}

void TestReportPaginator::headerAndFooterOnPdfPages_data()
{
    QTest::addColumn<QString>("headerText");
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<bool>("onFirstPage");
    QTest::addColumn<bool>("headerOnFirst");
    QTest::addColumn<bool>("headerOnSecond");
    QTest::newRow("defaults") << "- &p -" << "Center" << true << true << true;
    QTest::newRow("not on the first page") << "- &p -" << "Center" << false << false << true;
    QTest::newRow("empty text") << "" << "Center" << true << false << false;
    QTest::newRow("lower-case alignment") << "- &p -" << "center" << true << false << false;
    QTest::newRow("left") << "- &p -" << "Left" << true << true << true;
}

void TestReportPaginator::headerAndFooterOnPdfPages()
{
    QFETCH(QString, headerText);
    QFETCH(QString, alignment);
    QFETCH(bool, onFirstPage);
    QFETCH(bool, headerOnFirst);
    QFETCH(bool, headerOnSecond);
    PrintSettings settings;
    settings.headerText = headerText;
    settings.headerAlignment = alignment;
    settings.printHeader = onFirstPage;
    QTemporaryDir dir;
    const QStringList pages = printedPages(m_report, settings, dir.filePath(QStringLiteral("report.pdf")));
    QVERIFY2(pages.size() == 3, qPrintable(pages.join(QStringLiteral("\n=====\n"))));
    const QString date = QLocale().toString(Day, QLocale::ShortFormat);
    for (int i = 0; i < pages.size(); ++i) {
        const QString page = simplified(pages.at(i));
        const QString header = QStringLiteral("-%1-").arg(i + 1);
        const bool wanted = i == 0 ? headerOnFirst : headerOnSecond;
        QVERIFY2(page.startsWith(header) == wanted, qPrintable(page.left(80)));
        // The footer: the date below every page's text.
        QVERIFY2(page.endsWith(QString(date).remove(QLatin1Char(' '))), qPrintable(page.right(80)));
    }
    const QString first = simplified(pages.first());
    QVERIFY(first.contains(QLatin1String("Samplereport")));
    QVERIFY(first.contains(QLatin1String("CellA")));
    QVERIFY(first.indexOf(QLatin1String("Line001")) > first.indexOf(QLatin1String("Samplereport")));
}

void TestReportPaginator::bandsStayOnThePaper()
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("bands.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    PrintSettings settings;
    settings.topMargin = 0;
    settings.bottomMargin = 0;
    {
        ReportPaginator pages(m_report, writer, settings, Day, Time);
        const QRectF area = pages.printArea();
        QCOMPARE(pages.bandRect(ReportPaginator::Band::Header, 20).top(), area.top());
        QCOMPARE(pages.bandRect(ReportPaginator::Band::Footer, 20).bottom(), pages.paperRect().bottom());
    }
    settings.topMargin = 20;
    settings.bottomMargin = 20;
    ReportPaginator pages(m_report, writer, settings, Day, Time);
    const QRectF area = pages.printArea();
    // 10/96 inch outside the print area.
    QCOMPARE(pages.bandRect(ReportPaginator::Band::Header, 20).bottom(), area.top() - 10);
    QCOMPARE(pages.bandRect(ReportPaginator::Band::Footer, 20).top(), area.bottom() + 10);
    QCOMPARE(pages.bandText(ReportPaginator::Band::Header, 2), QStringLiteral("- 2 -"));
}

void TestReportPaginator::pagesFitOnlyTheirPaper()
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("fit.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    PrintSettings settings;
    ReportPaginator pages(m_report, writer, settings, Day, Time);
    QVERIFY(pages.fits(writer));
    // Margins changed on the device (a page setup in the print dialog) are the settings' again.
    writer.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);
    QVERIFY(pages.fits(writer));
    QCOMPARE(writer.pageLayout().margins(QPageLayout::Millimeter).left(), qreal(settings.leftMargin));
    writer.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(!pages.fits(writer));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    QVERIFY(!pages.fits(writer));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(600);
    QVERIFY(!pages.fits(writer));
}

void TestReportPaginator::widePictureScaledToFit()
{
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    QImage wide(3000, 300, QImage::Format_RGB32);
    wide.fill(Qt::red);
    RichText::insertPicture(cursor, wide);
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("wide.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    PrintSettings settings;
    settings.headerText.clear();
    settings.footerText.clear();
    ReportPaginator pages(document, writer, settings, Day, Time);
    QCOMPARE(pages.pageCount(), 1);
    const QRectF area = pages.printArea();
    QImage page(area.size().toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        pages.paintPage(painter, 1);
    }
    // The whole width of the print area, at the picture's shape (about 64 pixels high, not 300).
    const int scaledHeight = qRound(area.width() * 300 / 3000);
    QCOMPARE(page.pixelColor(2, scaledHeight / 2), QColor(Qt::red));
    QCOMPARE(page.pixelColor(int(area.width()) - 3, scaledHeight / 2), QColor(Qt::red));
    QCOMPARE(page.pixelColor(int(area.width()) / 2, scaledHeight + 20), QColor(Qt::white));
}

void TestReportPaginator::everyPictureIsPrinted()
{
    // More decoded pixels than a screen shows at once (eight of 9 million): a page prints them all.
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    for (int i = 0; i < 8; ++i) {
        QTextImageFormat picture;
        picture.setName(RichText::addPicturePng(&document, PngFixture::zeroRows(3000 + i, 3000, 3000)));
        picture.setWidth(60);
        picture.setHeight(60);
        cursor.insertImage(picture);
    }
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("pictures.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    PrintSettings settings;
    settings.headerText.clear();
    settings.footerText.clear();
    ReportPaginator pages(document, writer, settings, Day, Time);
    QImage page(pages.printArea().size().toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        pages.paintPage(painter, 1);
    }
    for (int i = 0; i < 8; ++i)
        QCOMPARE(page.pixelColor(i * 60 + 20, 20), QColor(Qt::black));
}

void TestReportPaginator::repeatedPictureIsOneImageInPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        SKIP_UNLESS_CI("pdfimages (poppler-utils) is not installed");
    // A list's priority and completion marks: a few small pictures shown on every row of pages.
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    QList<QByteArray> marks;
    for (const QColor color : {QColor(Qt::red), QColor(Qt::blue), QColor(255, 160, 0, 128)}) {
        QImage mark(16, 16, QImage::Format_ARGB32);
        mark.fill(Qt::transparent);
        QPainter(&mark).fillRect(2, 2, 12, 12, color);
        marks << PictureStore::encodePng(mark);
    }
    for (int row = 0; row < 300; ++row) {
        cursor.insertText(QStringLiteral("Row %1 ").arg(row));
        QVERIFY(RichText::insertPicturePng(cursor, marks.at(row % marks.size())));
        cursor.insertBlock();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("marks.pdf"));
    int pageCount = 0;
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(1200);
        ReportPaginator pages(document, writer, PrintSettings(), Day, Time);
        pageCount = pages.pageCount();
        QPainter painter(&writer);
        for (int page = 1; page <= pageCount; ++page) {
            if (page > 1)
                writer.newPage();
            pages.paintPage(painter, page);
        }
    }
    QVERIFY(pageCount > 3);
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(list.waitForFinished(30000));
    // One image object (and its mask) per picture, shown on every page that holds it.
    QMap<QString, int> kinds;
    QSet<QString> images;
    QSet<QString> masks;
    const QStringList lines = QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 12)
            continue;
        ++kinds[fields.at(2)];
        (fields.at(2) == QLatin1String("image") ? images : masks).insert(fields.at(10));
    }
    QVERIFY2(kinds.value(QStringLiteral("image")) >= pageCount, "every page shows the marks");
    QCOMPARE(images.size(), marks.size());
    QVERIFY(masks.size() <= marks.size());
}

void TestReportPaginator::picturesPrintAtTheirScreenSize_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("screen") << 96;
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("printer, 1200 dpi") << 1200;
}

void TestReportPaginator::picturesPrintAtTheirScreenSize()
{
    // The report window shows a 120 x 80 picture at 120 x 80 pixels of 1/96 inch: the page shows
    // it as large (90 x 60 points), on any device, and the text makes room for it.
    QFETCH(int, dpi);
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        SKIP_UNLESS_CI("pdfimages (poppler-utils) is not installed");
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Before "));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    RichText::insertPicture(cursor, picture);
    cursor.insertText(QStringLiteral(" After"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Below"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("picture.pdf"));
    PrintSettings settings;
    settings.headerText.clear();
    settings.footerText.clear();
    settings.topMargin = 20;
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(dpi);
        ReportPaginator pages(document, writer, settings, Day, Time);
        QCOMPARE(pages.pageCount(), 1);
        QPainter painter(&writer);
        pages.paintPage(painter, 1);
    }
    const QList<QPointF> resolutions = pdfPictureResolutions(pdf);
    QCOMPARE(resolutions.size(), 1);
    QVERIFY2(qAbs(resolutions.first().x() - 96) <= 1 && qAbs(resolutions.first().y() - 96) <= 1,
             qPrintable(QStringLiteral("%1 x %2 ppi").arg(resolutions.first().x()).arg(resolutions.first().y())));
    QHash<QString, QRectF> at;
    for (const PdfWord &word : pdfWords(pdf))
        at.insert(word.text, word.box);
    QVERIFY(at.contains(QStringLiteral("Before")) && at.contains(QStringLiteral("After")) && at.contains(QStringLiteral("Below")));
    const qreal gap = at.value(QStringLiteral("After")).left() - at.value(QStringLiteral("Before")).right();
    QVERIFY2(gap > 90 && gap < 100, qPrintable(QString::number(gap)));
    // The first line is as tall as the picture: its text stands on the picture's foot.
    const qreal top = settings.topMargin * 72 / 25.4;
    const qreal line = at.value(QStringLiteral("Before")).bottom() - top;
    QVERIFY2(line > 58 && line < 70, qPrintable(QString::number(line)));
    QVERIFY(at.value(QStringLiteral("Below")).top() > at.value(QStringLiteral("Before")).bottom());
}

void TestReportPaginator::pagePaintsOnlyItsOwnLines_data()
{
    QTest::addColumn<bool>("inTable");
    QTest::newRow("paragraphs") << false;
    QTest::newRow("table rows") << true;
}

void TestReportPaginator::pagePaintsOnlyItsOwnLines()
{
    // Marks stacked over a capital reach above their line: the first line of page 2 must not
    // leave them under the last line of page 1. Page 1 is compared with the same report whose
    // text from page 2 on has no ink (the same layout).
    QFETCH(bool, inTable);
    const QString line = QStringLiteral("E\u0308\u0301\u0308 A\u030A\u0301\u0308 %1");
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    constexpr int lines = 150;
    if (inTable) {
        QTextTableFormat format;
        format.setBorder(0);
        QTextTable *table = cursor.insertTable(lines, 1, format);
        for (int i = 0; i < lines; ++i)
            table->cellAt(i, 0).firstCursorPosition().insertText(line.arg(i));
    } else {
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(line.arg(i));
        }
    }
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("lines.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    PrintSettings settings;
    settings.headerText.clear();
    settings.footerText.clear();
    qreal lastBottom = 0;   // of the last paragraph on page 1
    const auto pageOne = [&](const QTextDocument &report, int *secondPageAt) {
        ReportPaginator pages(report, writer, settings, Day, Time);
        const QRectF area = pages.printArea();
        if (secondPageAt && pages.pageCount() > 1) {
            // The first paragraph laid out on page 2.
            const QTextDocument *copy = pages.copy();
            for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
                const QRectF rect = copy->documentLayout()->blockBoundingRect(block);
                if (rect.top() >= area.height()) {
                    *secondPageAt = block.position();
                    break;
                }
                lastBottom = std::max(lastBottom, rect.bottom());
            }
        }
        QImage page(area.size().toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        pages.paintPage(painter, 1);
        painter.end();
        return page;
    };
    int secondPageAt = -1;
    const QImage printed = pageOne(document, &secondPageAt);
    QVERIFY(secondPageAt > 0);
    if (inTable) {
        // Cells are drawn otherwise when their text has no ink: nothing under the last row.
        verifyBlankFrom(printed, int(std::ceil(lastBottom)) + 1, QStringLiteral("the last row"));
        return;
    }
    QTextCursor rest(&document);
    rest.setPosition(secondPageAt);
    rest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat noInk;
    noInk.setForeground(QColor(0, 0, 0, 0));
    rest.mergeCharFormat(noInk);
    const QImage alone = pageOne(document, nullptr);
    QCOMPARE(printed.size(), alone.size());
    int differing = -1;
    for (int y = 0; y < printed.height() && differing < 0; ++y)
        if (std::memcmp(printed.constScanLine(y), alone.constScanLine(y), size_t(printed.bytesPerLine())) != 0)
            differing = y;
    QVERIFY2(differing < 0, qPrintable(QStringLiteral("page 1 differs at y %1 of %2").arg(differing).arg(printed.height())));
}

// Qt's layout counts a page's height in 64ths of a device unit: pages painted a print area's
// exact height apart drifted from the layout's pages by the difference, pixels after a few
// hundred pages (a white strip under the last row of a long list's later pages).
void TestReportPaginator::movedLinesBeginTheirPaintedPage()
{
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    for (int i = 0; i < 9000; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Line %1").arg(i));
    }
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("far.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    PrintSettings settings;
    settings.headerText.clear();
    settings.footerText.clear();
    ReportPaginator pages(document, writer, settings, Day, Time);
    QVERIFY(pages.pageCount() > 100);
    const qreal height = pages.printArea().height();
    const QTextDocument *copy = pages.copy();
    // A line the layout moves to the next page begins that page: where it is painted from.
    int moved = 0;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        const QTextLine line = block.layout()->lineAt(0);
        if (line.y() <= 0)
            continue;   // not moved: its paragraph begins with it
        const qreal top = copy->documentLayout()->blockBoundingRect(block).top() + line.y();
        const qreal page = std::round(top / height);
        QVERIFY2(std::abs(top - page * height) < 1e-6,
                 qPrintable(QStringLiteral("page %1 begins %2 from its painted top").arg(page + 1).arg(top - page * height)));
        ++moved;
    }
    QVERIFY(moved > 50);
}

void TestReportPaginator::tableBegunAtThePageEndLeavesNoMark_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("headingRows");   // of the second table: such tables are drawn by Qt
    QTest::newRow("96 dpi") << 96 << 0;
    QTest::newRow("600 dpi") << 600 << 0;
    QTest::newRow("96 dpi, heading row") << 96 << 1;
    QTest::newRow("600 dpi, heading row") << 600 << 1;
}

// A table begun so near a page's end that its first row goes to the next page: the layout keeps
// its frame's start on the first page, where nothing of it may show under the table above.
void TestReportPaginator::tableBegunAtThePageEndLeavesNoMark()
{
    QFETCH(int, resolution);
    QFETCH(int, headingRows);
    PageEndReport report(resolution);
    QTextCursor cursor = report.below();
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    for (int t = 0; t < 2; ++t) {
        if (t == 1)
            format.setHeaderRowCount(headingRows);
        cursor.movePosition(QTextCursor::End);
        QTextTable *table = cursor.insertTable(3, 2, format);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("Table %1 row %2").arg(t).arg(r));
    }
    const qreal scale = resolution / 96.0;
    // In the printed copy: where the second table's first row's text starts, and where the first
    // table's last row's text ends.
    struct Place
    {
        qreal second = 0, firstEnd = 0;
    };
    const auto placeIn = [](const ReportPaginator &pages) {
        const QList<QTextFrame *> frames = pages.copy()->rootFrame()->childFrames();
        QAbstractTextDocumentLayout *layout = pages.copy()->documentLayout();
        const auto *first = qobject_cast<QTextTable *>(frames.value(0));
        const auto *second = qobject_cast<QTextTable *>(frames.value(1));
        Place place;
        if (!first || !second)
            return place;
        place.second = layout->blockBoundingRect(second->cellAt(0, 0).firstCursorPosition().block()).top();
        for (int c = 0; c < first->columns(); ++c)
            place.firstEnd = std::max(place.firstEnd, layout->blockBoundingRect(first->cellAt(2, c).lastCursorPosition().block()).bottom());
        return place;
    };
    // The tables moved down by the margin under the paragraph above them, measured rather than
    // assumed in the device's units.
    const auto moved = [&](qreal margin) {
        report.setMarginAbove(margin);
        return placeIn(report.pages());
    };
    const Place start = moved(0);
    const Place probe = moved(10);
    QVERIFY(start.second > start.firstEnd && probe.second > start.second);
    // The second table's first text a screen pixel below the page's end: its row goes to the next
    // page, while its frame's top, a border and a padding higher, stays on the first.
    const qreal height = report.pages().printArea().height();
    moved(10 * (height + scale - start.second) / (probe.second - start.second));
    const ReportPaginator pages = report.pages();
    const Place place = placeIn(pages);
    QVERIFY2(place.firstEnd < height && place.second >= height,
             qPrintable(QStringLiteral("first table's text ends at %1, the second's starts at %2, the page at %3")
                            .arg(place.firstEnd).arg(place.second).arg(height)));
    // Under the last row's text: its padding, its border and the table's; a screen pixel of
    // rounding, borders being drawn smoothed at the device's resolution.
    verifyBlankFrom(firstPage(pages), int(std::ceil(place.firstEnd + (2 + 2 + 1) * scale)),
                    QStringLiteral("the first table's text ending at %1").arg(place.firstEnd));
}

void TestReportPaginator::lastRowEndsWithTheTable_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("headingRows");
    // Where the next row would begin, above the page's end, in screen pixels: with borders of 3
    // and a padding of 2, the layout stretches the last row down to the page's end from 6 to 8
    // (the next row's text would begin past the page's bottom) and moves the next row on its own
    // from 6 up (no room for the borders under it).
    QTest::addColumn<qreal>("nextRowAbove");
    QTest::newRow("row stretched, 96 dpi") << 96 << 0 << 7.0;
    QTest::newRow("row stretched, 600 dpi, heading row") << 600 << 1 << 7.0;
    QTest::newRow("next row moved, 96 dpi") << 96 << 0 << 4.5;
    QTest::newRow("next row moved, 600 dpi") << 600 << 0 << 4.5;
    QTest::newRow("next row moved, 96 dpi, heading row") << 96 << 1 << 4.5;
}

// Whether the layout stretched the last row of a page or moved the next row on its own, the
// table's lower border comes under the last row's own end: no gap, no strip below it.
void TestReportPaginator::lastRowEndsWithTheTable()
{
    QFETCH(int, resolution);
    QFETCH(int, headingRows);
    QFETCH(qreal, nextRowAbove);
    PageEndReport report(resolution);
    QTextTableFormat format;
    constexpr qreal border = 3, padding = 2;
    format.setBorder(border);
    format.setCellPadding(padding);
    format.setCellSpacing(0);
    format.setHeaderRowCount(headingRows);
    constexpr int rows = 60;
    QTextTable *table = report.below().insertTable(rows, 2, format);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 2; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("Row %1").arg(r));
    const qreal scale = resolution / 96.0;
    const auto textOf = [](const ReportPaginator &pages, int row) {
        const auto *copy = qobject_cast<QTextTable *>(pages.copy()->rootFrame()->childFrames().value(0));
        return copy ? pages.copy()->documentLayout()->blockBoundingRect(copy->cellAt(row, 0).firstCursorPosition().block())
                    : QRectF();
    };
    // The rows' pitch and how far a margin above moves them, measured in the device's units.
    report.setMarginAbove(0);
    const ReportPaginator start = report.pages();
    const qreal height = start.printArea().height();
    const qreal first = textOf(start, 1).top();
    const qreal pitch = textOf(start, 2).top() - first;
    report.setMarginAbove(10);
    const qreal probe = textOf(report.pages(), 1).top() - first;
    QVERIFY(pitch > 0 && probe > 0);
    // The next row's text where its row would begin `nextRowAbove` above the page's end.
    const qreal target = height + (padding - nextRowAbove) * scale;
    const int next = 1 + int(std::floor((target - first) / pitch));
    report.setMarginAbove(10 * (target - (first + (next - 1) * pitch)) / probe);
    const ReportPaginator pages = report.pages();
    const qreal lastEnd = textOf(pages, next - 1).bottom();
    QVERIFY2(lastEnd < height && textOf(pages, next).top() >= height,
             qPrintable(QStringLiteral("row %1 ends at %2, row %3 begins at %4, the page at %5")
                            .arg(next - 1).arg(lastEnd).arg(next).arg(textOf(pages, next).top()).arg(height)));
    // Under the last row's text: its padding, its border and the table's; a screen pixel of
    // rounding, borders being drawn smoothed at the device's resolution.
    verifyBlankFrom(firstPage(pages), int(std::ceil(lastEnd + (padding + 2 * border + 1) * scale)),
                    QStringLiteral("the last row's text ending at %1").arg(lastEnd));
}

void TestReportPaginator::everyLineIsInThePdfOnce_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<bool>("wrapped");   // paragraphs of many lines, or one line each
    QTest::addColumn<bool>("inTable");   // the paragraphs in the cells of a table's rows
    QTest::addColumn<bool>("inSteps");   // laid out in steps, as a report shown first
    QTest::newRow("lines, 96 dpi") << 96 << false << false << false;
    QTest::newRow("paragraphs, 96 dpi") << 96 << true << false << false;
    QTest::newRow("paragraphs, 300 dpi") << 300 << true << false << false;
    QTest::newRow("paragraphs in cells, 96 dpi") << 96 << true << true << false;
    QTest::newRow("paragraphs in steps, 1200 dpi") << 1200 << true << false << true;
    QTest::newRow("paragraphs in steps, 300 dpi") << 300 << true << false << true;
}

void TestReportPaginator::everyLineIsInThePdfOnce()
{
    QFETCH(int, resolution);
    QFETCH(bool, wrapped);
    QFETCH(bool, inTable);
    QFETCH(bool, inSteps);
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    constexpr int words = 3000;
    constexpr int perParagraph = 150;
    QTextTable *table = nullptr;
    if (inTable) {
        QTextTableFormat format;
        format.setBorder(1);
        format.setCellSpacing(0);
        table = cursor.insertTable(words / perParagraph, 1, format);
    }
    for (int i = 0; i < words; ++i) {
        if (table && i % perParagraph == 0)
            cursor = table->cellAt(i / perParagraph, 0).firstCursorPosition();
        else if (i > 0 && (!wrapped || i % perParagraph == 0))
            cursor.insertBlock();
        else if (i > 0)
            cursor.insertText(QStringLiteral(" "));
        cursor.insertText(QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    PrintSettings settings;
    settings.headerText.clear();
    settings.footerText.clear();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("once.pdf"));
    int pageCount = 0;
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setResolution(resolution);
        std::unique_ptr<QTextDocument> copy(document.clone());
        ReportPaginator pages(std::move(copy), writer, settings, Day, Time);
        if (inSteps) {
            while (!pages.layOutStep(1)) {
            }
        } else {
            while (!pages.layOutStep(1000000)) {
            }
        }
        pageCount = pages.pageCount();
        QPainter painter(&writer);
        for (int page = 1; page <= pageCount; ++page) {
            if (page > 1)
                writer.newPage();
            pages.paintPage(painter, page);
        }
    }
    QVERIFY(pageCount > 3);
    if (!inTable) {
        // The pages drawn as Qt draws the same slices of the document: each line once, where it was.
        QPdfWriter writer(dir.filePath(QStringLiteral("unused.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setResolution(resolution);
        ReportPaginator pages(document, writer, settings, Day, Time);
        const QRectF area = pages.printArea();
        for (int page = 1; page <= 3; ++page) {
            QImage printed(area.size().toSize(), QImage::Format_RGB32);
            printed.fill(Qt::white);
            QImage qt = printed;
            {
                QPainter painter(&printed);
                pages.paintPage(painter, page);
            }
            QPainter painter(&qt);
            const QRectF view(0, (page - 1) * area.height(), area.width(), area.height());
            painter.translate(0, -view.top());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view.adjusted(0, 0.5, 0, -0.5);
            context.palette.setColor(QPalette::Text, Qt::black);
            pages.copy()->documentLayout()->draw(&painter, context);
            painter.end();
            QVERIFY2(printed == qt, qPrintable(QStringLiteral("page %1").arg(page)));
        }
    }
    QHash<QString, int> seen;
    for (const PdfWord &word : pdfWords(pdf)) {
        const int before = seen.value(word.text);
        QVERIFY2(before == 0, qPrintable(QStringLiteral("%1 on page %2 and %3").arg(word.text).arg(before).arg(word.page)));
        seen.insert(word.text, word.page);
    }
    QCOMPARE(seen.size(), words);
}

namespace {
// One note whose text is a stored document, as the notes print dialog gives it.
struct OneNote : ReportFieldSource
{
    QByteArray text;
    QString reportTitle() const override { return QStringLiteral("Notes"); }
    int recordCount() const override { return 1; }
    void setRecord(int) override {}
    QString fieldCaption(const QString &name) const override { return name; }
    ReportValue fieldValue(const QString &name) const override
    {
        if (name == u"Title")
            return ReportValue::plain(QStringLiteral("Long"));
        if (name == u"Modified")
            return ReportValue::plain(QStringLiteral("3/14/26"));
        if (name == u"Text")
            return ReportValue::document(text);
        return ReportValue::keep();
    }
};
} // namespace

void TestReportPaginator::noteLinesStayWholeOnAPage_data()
{
    QTest::addColumn<int>("perParagraph");   // words
    QTest::addColumn<bool>("inSteps");   // formatted as a long report is, or at once
    // Qt's layout, going on from where it noted its progress, left the first line of such a
    // paragraph across the page's end: drawn in halves on two pages, its text in both.
    QTest::newRow("125 words, in steps") << 125 << true;
    QTest::newRow("125 words, at once") << 125 << false;
    QTest::newRow("300 words, in steps") << 300 << true;
}

namespace {
// `note` as the shipped full-text notes template prints it.
bool buildFullTextReport(const QTextDocument &note, QTextDocument *report)
{
    OneNote source;
    source.text = RichText::saveDocument(&note);
    const std::optional<ReportTemplate> fullText =
        ReportTemplates::read(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/Templates.RPT/Notes1.rep"));
    if (!fullText)
        return false;
    RichText::prepareDocument(report);
    ReportBuilder(source).build(*fullText, report);
    return true;
}

// The first of the note's words ("w0001"...) the PDF holds twice, as a message; `seen` gets each
// word's page.
QString noteWordTwice(const QString &pdf, QHash<QString, int> *seen)
{
    for (const PdfWord &word : pdfWords(pdf)) {
        if (!word.text.startsWith(u'w'))
            continue;
        if (const int before = seen->value(word.text))
            return QStringLiteral("%1 on page %2 and %3").arg(word.text).arg(before).arg(word.page);
        seen->insert(word.text, word.page);
    }
    return {};
}
} // namespace

// A note printed through the shipped full-text template at 1200 dpi: every line of the pages is
// on one page, and its words are in the PDF once.
void TestReportPaginator::noteLinesStayWholeOnAPage()
{
    QFETCH(int, perParagraph);
    QFETCH(bool, inSteps);
    QTextDocument note;
    RichText::prepareDocument(&note);
    QTextCursor cursor(&note);
    constexpr int paragraphs = 20;
    for (int i = 0; i < paragraphs * perParagraph; ++i) {
        if (i > 0)
            i % perParagraph == 0 ? cursor.insertBlock() : cursor.insertText(QStringLiteral(" "));
        cursor.insertText(QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    QTextDocument report;
    QVERIFY(buildFullTextReport(note, &report));
    PrintSettings settings;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(1200);
        std::shared_ptr<ReportPaginator> pages;
        if (inSteps) {
            FormattingJob job(report, writer, settings, Day, Time);
            QVERIFY(QTest::qWaitFor([&] { return job.isFinished(); }, 60000));
            pages = job.takePages();
        } else {
            pages = std::make_shared<ReportPaginator>(report, writer, settings, Day, Time);
        }
        QVERIFY(pages);
        const int pageCount = pages->pageCount();
        const qreal height = pages->printArea().height();
        for (QTextBlock block = pages->copy()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const qreal top = layout->position().y() + layout->lineAt(i).y();
                const qreal bottom = top + layout->lineAt(i).height();
                QVERIFY2(std::floor(top / height) == std::floor((bottom - 0.5) / height),
                         qPrintable(QStringLiteral("line %1 of \"%2\" from %3 to %4, a page ending at %5")
                                        .arg(i).arg(block.text().left(5)).arg(top).arg(bottom)
                                        .arg((std::floor(top / height) + 1) * height)));
            }
        }
        QPainter painter(&writer);
        for (int page = 1; page <= pageCount; ++page) {
            if (page > 1)
                writer.newPage();
            pages->paintPage(painter, page);
        }
    }
    QHash<QString, int> seen;
    const QString twice = noteWordTwice(pdf, &seen);
    QVERIFY2(twice.isEmpty(), qPrintable(twice));
    QVERIFY(seen.contains(QStringLiteral("w0000")));
    QVERIFY(seen.contains(QStringLiteral("w%1").arg(paragraphs * perParagraph - 1, 4, 10, QLatin1Char('0'))));
}

namespace {
// What a cell of the note's table holds besides plain paragraphs, which makes Qt draw the table.
enum class CellHolds { List, Picture, Table };

// A note of one long table whose two columns hold paragraphs of many lines (words w00000 on, each
// once) after `holds` in each cell.
QTextDocument *tableNote(QTextDocument *note, CellHolds holds, int border, int rows)
{
    RichText::prepareDocument(note);
    QTextCursor cursor(note);
    QTextTableFormat format;
    format.setBorder(border);
    format.setCellSpacing(0);
    QTextTable *table = cursor.insertTable(rows, 2, format);
    QString picture;
    if (holds == CellHolds::Picture)
        picture = RichText::addPicturePng(note, PngFixture::zeroRows(8, 8, 8));
    int word = 0;
    auto paragraph = [&](QTextCursor &at, int words) {
        for (int i = 0; i < words; ++i)
            at.insertText(QStringLiteral("%1w%2").arg(i > 0 ? QStringLiteral(" ") : QString()).arg(word++, 5, 10, QLatin1Char('0')));
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 2; ++c) {
            QTextCursor at = table->cellAt(r, c).firstCursorPosition();
            if (holds == CellHolds::List) {
                at.createList(r % 2 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
                paragraph(at, 15);
                at.insertBlock();
                paragraph(at, 15);
                at.insertBlock(QTextBlockFormat());
            } else if (holds == CellHolds::Picture) {
                QTextImageFormat image;
                image.setName(picture);
                image.setWidth(12);
                image.setHeight(12);
                at.insertImage(image);
                at.insertText(QStringLiteral(" "));
            } else {
                QTextTableFormat inner;
                inner.setBorder(1);
                QTextTable *nested = at.insertTable(1, 1, inner);
                QTextCursor in = nested->cellAt(0, 0).firstCursorPosition();
                paragraph(in, 15);
                at = table->cellAt(r, c).lastCursorPosition();
            }
            paragraph(at, 30);
            at.insertBlock();
            paragraph(at, 20);
        }
    }
    return note;
}
} // namespace

void TestReportPaginator::cellLinesQtDrawsAreInThePdfOnce_data()
{
    QTest::addColumn<int>("holds");
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("resolution");
    QTest::newRow("lists, bordered, 1200 dpi") << int(CellHolds::List) << 1 << 1200;
    QTest::newRow("lists, no border, 300 dpi") << int(CellHolds::List) << 0 << 300;
    QTest::newRow("pictures, bordered, 300 dpi") << int(CellHolds::Picture) << 1 << 300;
    QTest::newRow("pictures, no border, 96 dpi") << int(CellHolds::Picture) << 0 << 96;
    QTest::newRow("tables, bordered, 300 dpi") << int(CellHolds::Table) << 1 << 300;
}

// A note's table whose cells Qt draws (they hold more than paragraphs), printed through the shipped
// full-text template: each word in the PDF once; without borders of the program's drawing, the
// pages look as Qt draws them.
void TestReportPaginator::cellLinesQtDrawsAreInThePdfOnce()
{
    QFETCH(int, holds);
    QFETCH(int, border);
    QFETCH(int, resolution);
    constexpr int rows = 6;
    QTextDocument note;
    tableNote(&note, CellHolds(holds), border, rows);
    QTextDocument report;
    QVERIFY(buildFullTextReport(note, &report));
    PrintSettings settings;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cells.pdf"));
    int pageCount = 0;
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A6));
        writer.setResolution(resolution);
        ReportPaginator pages(report, writer, settings, Day, Time);
        pageCount = pages.pageCount();
        QPainter painter(&writer);
        for (int page = 1; page <= pageCount; ++page) {
            if (page > 1)
                writer.newPage();
            pages.paintPage(painter, page);
        }
        painter.end();
        if (border == 0) {
            const QRectF area = pages.printArea();
            for (int page = 1; page <= pageCount; ++page) {
                QImage printed(area.size().toSize(), QImage::Format_RGB32);
                printed.fill(Qt::white);
                QImage qt = printed;
                {
                    QPainter on(&printed);
                    on.setClipRect(QRectF(QPointF(), area.size()));
                    pages.paintPage(on, page);
                }
                QPainter on(&qt);
                on.setClipRect(QRectF(QPointF(), area.size()));
                const QRectF view(0, (page - 1) * area.height(), area.width(), area.height());
                on.translate(0, -view.top());
                on.setClipRect(view);
                QAbstractTextDocumentLayout::PaintContext context;
                context.clip = view.adjusted(0, 0.5, 0, -0.5);
                context.palette.setColor(QPalette::Text, Qt::black);
                pages.copy()->documentLayout()->draw(&on, context);
                on.end();
                QVERIFY2(printed == qt, qPrintable(QStringLiteral("page %1").arg(page)));
            }
        }
    }
    QVERIFY(pageCount > 2);
    QHash<QString, int> seen;
    const QString twice = noteWordTwice(pdf, &seen);
    QVERIFY2(twice.isEmpty(), qPrintable(twice));
    const int perCell = holds == int(CellHolds::List) ? 30 + 50 : holds == int(CellHolds::Table) ? 15 + 50 : 50;
    QCOMPARE(seen.size(), rows * 2 * perCell);
}

QTEST_MAIN(TestReportPaginator)
#include "tst_reportpaginator.moc"
