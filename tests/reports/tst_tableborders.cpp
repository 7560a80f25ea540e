#include "reports/tableborders.h"
#include "reports/recordingdevice.h"
#include "richtext/richdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The filled rectangles and the text a painter draws, in device coordinates, rectangles with their colours.
class FillRecorder : public QPaintEngine
{
public:
    FillRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            if (m_pen.style() != Qt::NoPen || m_brush.style() == Qt::NoBrush)
                continue;
            const QRectF r = m_transform.mapRect(rects[i]).intersected(view);
            if (!r.isEmpty())
                fills.append(QStringLiteral("%1 %2 %3 %4 %5")
                                 .arg(r.x(), 0, 'f', 3)
                                 .arg(r.y(), 0, 'f', 3)
                                 .arg(r.width(), 0, 'f', 3)
                                 .arg(r.height(), 0, 'f', 3)
                                 .arg(m_brush.color().name(QColor::HexArgb)));
        }
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // Text too: the page's layout must stay as it was.
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QPointF at = m_transform.map(p);
        if (view.contains(at))
            fills.append(QStringLiteral("text %1 %2 %3").arg(at.x(), 0, 'f', 3).arg(at.y(), 0, 'f', 3).arg(item.text()));
    }
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    QRectF view;
    QStringList fills;

private:
    QBrush m_brush;
    QPen m_pen;
    QTransform m_transform;
};

using Look = std::function<void(QTextTable *)>;
} // namespace
Q_DECLARE_METATYPE(Look)
namespace {

// Tables of one look between paragraphs, with cells of one to four lines, so that page ends fall
// between rows, inside rows and between tables.
void fillTables(QTextDocument &document, const Look &look)
{
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    for (int i = 0; i < 14; ++i) {
        cursor.insertText(QStringLiteral("Paragraph %1").arg(i));
        cursor.insertBlock();
        QTextTable *table = cursor.insertTable(2 + i % 3, 2 + i % 2);
        look(table);
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QStringList lines;
                for (int l = 0; l <= (i + r + c) % 4; ++l)
                    lines << QStringLiteral("Row %1 column %2").arg(r).arg(c);
                table->cellAt(r, c).firstCursorPosition().insertText(lines.join(QChar::LineSeparator));
            }
        }
        cursor.movePosition(QTextCursor::End);
    }
}

// `look` on every other table (the others keep the plain look).
Look everyOther(const Look &look)
{
    return [look](QTextTable *table) {
        if (table->document()->rootFrame()->childFrames().size() % 2 == 0)
            look(table);
    };
}

// A copy laid out for `device` as a printout lays it out, drawn by Qt or with its tables drawn here.
struct Printed
{
    std::unique_ptr<QTextDocument> document;
    std::unique_ptr<TableBorders> borders;

    // With `stepped`, the tables are read as the layout reaches them, table by table, as a
    // report formatted in steps reads them; `readEarly` tells whether the last was read so.
    Printed(const QTextDocument &source, QPaintDevice *device, const QSizeF &page, bool drawBordersHere,
            const std::function<void(QTextDocument &)> &edit = {}, bool stepped = false)
        : document(source.clone())
    {
        document->setPageSize(QSizeF(0, 0));
        document->documentLayout()->setPaintDevice(device);
        document->setDocumentMargin(0);
        if (edit)
            edit(*document);
        if (drawBordersHere) {
            borders = std::make_unique<TableBorders>(*document, device,
                                                     stepped ? TableBorders::Steps::Later : TableBorders::Steps::AtOnce);
            borders->takeFor(-1);
        }
        document->setPageSize(page);
        if (!borders || !stepped)
            return;
        int lastEnd = 0;
        for (QTextFrame *frame : document->rootFrame()->childFrames()) {
            const QTextBlock after = document->findBlock(frame->lastPosition() + 1);
            document->documentLayout()->blockBoundingRect(after);
            lastEnd = after.position() + after.length();
            borders->prepareAbove(-1, lastEnd);
        }
        readEarly = borders->readsEarly() && borders->walkedTo() >= lastEnd - 1;
        borders->prepareFor(-1);
    }

    bool readEarly = false;

    QAbstractTextDocumentLayout::Selection selection;   // none unless its cursor is set

    void paintPage(QPainter &painter, int page)
    {
        const QSizeF size = document->pageSize();
        const QRectF view(0, page * size.height(), size.width(), size.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        if (!selection.cursor.isNull())
            context.selections.append(selection);
        if (borders)
            borders->paintPage(painter, context);
        else
            document->documentLayout()->draw(&painter, context);
        painter.restore();
    }

    QStringList fills(int page)
    {
        RecordingDevice<FillRecorder> device;
        const QSizeF size = document->pageSize();
        device.engine.view = QRectF(QPointF(0, 0), size);
        {
            QPainter painter(&device);
            paintPage(painter, page);
        }
        QStringList out = device.engine.fills;
        out.sort();
        return out;
    }

    // The page at `scale`, as the preview shows it.
    QImage image(int page, qreal scale)
    {
        QImage out((document->pageSize() * scale).toSize(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.scale(scale, scale);
        paintPage(painter, page);
        return out;
    }
};

// Pixels whose colour differs by more than blending at an edge can explain.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = qMax(qAbs(qRed(pa[x]) - qRed(pb[x])),
                               qMax(qAbs(qGreen(pa[x]) - qGreen(pb[x])), qAbs(qBlue(pa[x]) - qBlue(pb[x]))));
            if (d > 48)
                ++count;
        }
    }
    return count;
}
} // namespace

namespace {
struct Taken
{
    int tables = 0;       // whose borders are drawn here
    int cellTables = 0;   // whose cells too
    bool readEarly = false;   // stepped: every table read before the layout ended
};

// Every page drawn with the tables taken over against Qt's own drawing: the same filled
// rectangles and text, and at 96 dpi the same pictures.
void comparePages(QTextDocument &source, int dpi, const QSizeF &page, Taken *taken,
                  const std::function<void(QTextDocument &)> &edit = {}, bool pictures = true, bool stepped = false)
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("device.pdf")));
    writer.setResolution(dpi);
    Printed qt(source, &writer, page, false, edit);
    Printed here(source, &writer, page, true, edit, stepped);
    const int pages = qt.document->pageCount();
    QCOMPARE(here.document->pageCount(), pages);
    QVERIFY(pages > 3);
    for (int p = 0; p < pages; ++p) {
        const QStringList expected = qt.fills(p);
        QVERIFY(!expected.filter(QStringLiteral("text ")).isEmpty());
        QVERIFY(expected.size() > expected.filter(QStringLiteral("text ")).size());
        QCOMPARE(here.fills(p), expected);
        if (dpi == 96 && pictures) {
            QCOMPARE(differingPixels(here.image(p, 1), qt.image(p, 1)), 0);
            QCOMPARE(differingPixels(here.image(p, 0.7), qt.image(p, 0.7)), 0);
        }
    }
    taken->tables = here.borders->tableCount();
    taken->cellTables = here.borders->cellTableCount();
    taken->readEarly = here.readEarly;
}
} // namespace

class TestTableBorders : public QObject
{
    Q_OBJECT

private slots:
    void pagesLookAsQtDrawsThem_data();
    void pagesLookAsQtDrawsThem();
    void pagesUnderABandLookAsQtDrawsThem_data();
    void pagesUnderABandLookAsQtDrawsThem();
    void tablesQtMustDrawKeepTheirBorders_data();
    void tablesQtMustDrawKeepTheirBorders();
    void cellsQtMustDrawStayWithQt_data();
    void cellsQtMustDrawStayWithQt();
    void tableWhoseGeometryDoesNotAddUpGoesBackToQt_data();
    void tableWhoseGeometryDoesNotAddUpGoesBackToQt();
    void selectionsAreDrawnAsQtDrawsThem();
    void rowsMovedToTheNextPage_data();
    void rowsMovedToTheNextPage();
};

void TestTableBorders::pagesLookAsQtDrawsThem_data()
{
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<qreal>("pageHeight");
    const Look plain = [](QTextTable *) {};
    const Look solid = [](QTextTable *table) {
        RichText::TableLook look;
        look.borderWidth = 2;
        look.cellBorderWidth = 1;
        look.borderColor = QColor(20, 90, 160);
        look.cellPadding = 3;
        look.cellHSpacing = 1;
        look.borderHSpacing = 2;
        RichText::setTableLook(table, look);
    };
    const Look uneven = [](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setBorder(2.3);
        f.setPadding(1.3);
        f.setCellPadding(0.7);
        f.setMargin(0.9);
        f.setCellSpacing(1.1);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Inset);
        f.setBorderBrush(QColor(200, 40, 40, 180));
        table->setFormat(f);
    };
    const Look noBrush = [](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setBorderBrush(QBrush());
        f.setCellSpacing(0);
        table->setFormat(f);
    };
    const Look spanned = [](QTextTable *table) {
        if (table->columns() > 2)
            table->mergeCells(0, 1, 1, 2);
        QTextTableFormat f = table->format();
        f.setWidth(QTextLength(QTextLength::PercentageLength, 80));
        f.setAlignment(Qt::AlignHCenter);
        table->setFormat(f);
    };
    // Backgrounds of table, cells and paragraphs; paragraphs of their own alignment and character
    // formats, two in some cells.
    const Look coloured = [](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setBackground(QColor(250, 240, 200));
        f.setBorderBrush(QColor(60, 60, 60));
        table->setFormat(f);
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                if ((r + c) % 3 == 1)
                    RichText::setCellColor(table, r, c, QColor(120, 200, 230, 160));
                QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
                QTextBlockFormat block;
                block.setAlignment(c % 2 ? Qt::AlignRight : Qt::AlignHCenter);
                cursor.setBlockFormat(block);
                QTextCharFormat text;
                text.setFontWeight(r % 2 ? QFont::Bold : QFont::Normal);
                text.setFontItalic(c == 1);
                text.setFontUnderline(r == 0);
                text.setForeground(QColor(30 * r, 90, 200 - 40 * c));
                if (r == c)
                    text.setBackground(QColor(255, 255, 0));
                cursor.setBlockCharFormat(text);
                if (c == 0) {
                    QTextBlockFormat second;
                    second.setBackground(QColor(200, 250, 200));
                    cursor.insertBlock(second);
                    QTextCharFormat strike;
                    strike.setFontStrikeOut(true);
                    cursor.insertText(QStringLiteral("Second paragraph of a cell"), strike);
                }
            }
        }
    };
    // Tables long enough to go on over pages, their heading rows repeated at the top of each.
    const Look heading = [](QTextTable *table) {
        table->appendRows(6 + table->rows() * 2);
        QTextTableFormat f = table->format();
        f.setHeaderRowCount(1);
        table->setFormat(f);
    };
    // Two heading rows on a background, their cells with borders of width 0 (drawn as none), the
    // rows below in colours of their own.
    const Look colouredHeading = [](QTextTable *table) {
        table->appendRows(8 + table->rows());
        RichText::TableLook look;
        look.borderWidth = 2;
        look.cellBorderWidth = 1;
        look.borderColor = QColor(90, 60, 20);
        look.cellPadding = 2;
        look.cellHSpacing = 1;
        RichText::setTableLook(table, look);
        QTextTableFormat f = table->format();
        f.setHeaderRowCount(2);
        table->setFormat(f);
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCellFormat cell = table->cellAt(r, c).format().toTableCellFormat();
                if (r < 2) {
                    cell.setBorder(0);
                    cell.setBackground(QColor(230, 230, 230 - 40 * r));
                } else if ((r + c) % 4 == 0) {
                    cell.setBackground(QColor(200, 240, 210));
                }
                table->cellAt(r, c).setFormat(cell);
            }
        }
    };
    // A heading row whose cells say nothing of borders but 0 with a style: none still.
    const Look styledZero = [](QTextTable *table) {
        table->appendRows(5 + table->rows() * 3);
        QTextTableFormat f = table->format();
        f.setHeaderRowCount(1);
        f.setCellSpacing(0);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        table->setFormat(f);
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCellFormat cell = table->cellAt(0, c).format().toTableCellFormat();
            cell.setTopBorder(0);
            cell.setTopBorderStyle(QTextFrameFormat::BorderStyle_Dashed);
            cell.setBottomBorder(0);
            table->cellAt(0, c).setFormat(cell);
        }
    };
    for (int dpi : {96, 600}) {
        for (qreal inches : {2.7, 4.1}) {
            const QByteArray at = QByteArray::number(dpi) + " dpi, " + QByteArray::number(inches) + " in";
            QTest::newRow("outset " + at) << plain << dpi << inches * dpi;
            QTest::newRow("solid with padding " + at) << solid << dpi << inches * dpi;
            QTest::newRow("inset, fractions, translucent " + at) << uneven << dpi << inches * dpi;
            QTest::newRow("no brush, no spacing " + at) << noBrush << dpi << inches * dpi;
            QTest::newRow("merged cells, centred " + at) << spanned << dpi << inches * dpi;
            QTest::newRow("coloured, formatted " + at) << coloured << dpi << inches * dpi;
            QTest::newRow("heading row " + at) << heading << dpi << inches * dpi;
            QTest::newRow("coloured heading rows " + at) << colouredHeading << dpi << inches * dpi;
            QTest::newRow("heading of styled zero borders " + at) << styledZero << dpi << inches * dpi;
        }
    }
}

// Every page of the tables drawn here against Qt's own drawing of the same layout: the same
// edge rectangles in the same colours, and the same picture.
void TestTableBorders::pagesLookAsQtDrawsThem()
{
    QFETCH(Look, look);
    QFETCH(int, dpi);
    QFETCH(qreal, pageHeight);
    QTextDocument source;
    fillTables(source, look);
    Taken taken;
    comparePages(source, dpi, QSizeF(5.5 * dpi, pageHeight), &taken);
    if (QTest::currentTestFailed())
        return;
    // Most tables are drawn here (a row moved to the next page leaves some to Qt), all of them
    // with their cells.
    QVERIFY(taken.tables >= 10);
    QCOMPARE(taken.cellTables, taken.tables);
}

void TestTableBorders::pagesUnderABandLookAsQtDrawsThem_data()
{
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("dpi");
    const Look plain = [](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setBorder(2);
        f.setCellSpacing(3);
        table->setFormat(f);
        RichText::setCellColor(table, 0, 0, QColor(200, 230, 250));
    };
    const Look heading = [](QTextTable *table) {
        table->appendRows(6 + table->rows() * 2);
        QTextTableFormat f = table->format();
        f.setHeaderRowCount(1);
        table->setFormat(f);
        QTextTableCellFormat cell;
        cell.setBorder(0);
        cell.setBackground(QColor(244, 244, 244));
        for (int c = 0; c < table->columns(); ++c)
            table->cellAt(0, c).setFormat(cell);
    };
    for (int dpi : {96, 600}) {
        QTest::newRow(("rows moved to the next page, " + QByteArray::number(dpi) + " dpi").constData()) << plain << dpi;
        QTest::newRow(("heading rows, " + QByteArray::number(dpi) + " dpi").constData()) << heading << dpi;
    }
}

// A report leaves room at the top of every page for a band of its own (a list's column
// headings) as the root frame's top margin, in layout units: rows moved to the next page and
// repeated headings go below it.
void TestTableBorders::pagesUnderABandLookAsQtDrawsThem()
{
    QFETCH(Look, look);
    QFETCH(int, dpi);
    QTextDocument source;
    fillTables(source, look);
    const auto band = [](QTextDocument &document) {
        QTextFrameFormat root = document.rootFrame()->frameFormat();
        root.setTopMargin(22.88);
        document.rootFrame()->setFrameFormat(root);
    };
    for (qreal inches : {2.7, 3.3}) {
        Taken taken;
        comparePages(source, dpi, QSizeF(4.5 * dpi, inches * dpi), &taken, band);
        if (QTest::currentTestFailed()) {
            qWarning() << "page height" << inches << "in";
            return;
        }
        // A third of them at least: a row the layout may or may not move leaves its table to Qt.
        QVERIFY(taken.tables >= 5);
        QCOMPARE(taken.cellTables, taken.tables);
    }
}

void TestTableBorders::tablesQtMustDrawKeepTheirBorders_data()
{
    QTest::addColumn<Look>("look");
    QTest::newRow("dotted") << Look([](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Dotted);
        table->setFormat(f);
    });
    QTest::newRow("cell border of its own") << Look([](QTextTable *table) {
        QTextTableCellFormat f = table->cellAt(0, 0).format().toTableCellFormat();
        f.setBorder(1);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        table->cellAt(0, 0).setFormat(f);
    });
    QTest::newRow("cell border styled, of no width given") << Look([](QTextTable *table) {
        QTextTableCellFormat f = table->cellAt(0, 1).format().toTableCellFormat();
        f.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        table->cellAt(0, 1).setFormat(f);
    });
    QTest::newRow("collapsed borders") << Look([](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setBorderCollapse(true);
        table->setFormat(f);
    });
    QTest::newRow("centred cell") << Look([](QTextTable *table) {
        QTextTableCellFormat f = table->cellAt(0, 0).format().toTableCellFormat();
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        table->cellAt(0, 0).setFormat(f);
    });
    QTest::newRow("cell of two rows") << Look([](QTextTable *table) { table->mergeCells(0, 0, 2, 1); });
}

void TestTableBorders::tablesQtMustDrawKeepTheirBorders()
{
    QFETCH(Look, look);
    QTextDocument source;
    fillTables(source, look);
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("device.pdf")));
    writer.setResolution(96);
    const QSizeF page(500, 300);
    Printed qt(source, &writer, page, false);
    Printed here(source, &writer, page, true);
    QCOMPARE(here.borders->tableCount(), 0);
    QCOMPARE(here.fills(1), qt.fills(1));
}

void TestTableBorders::cellsQtMustDrawStayWithQt_data()
{
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("cellTables");
    // Pictures are drawn with their paragraphs' text, as Qt draws them: those tables' cells too.
    QTest::newRow("picture") << everyOther([](QTextTable *table) {
        QTextImageFormat picture;
        picture.setName(QStringLiteral("missing.png"));
        picture.setWidth(30);
        picture.setHeight(20);
        table->cellAt(0, 1).firstCursorPosition().insertImage(picture);
        QImage shown(12, 10, QImage::Format_RGB32);
        shown.fill(QColor(200, 30, 60));
        QTextCursor beside = table->cellAt(1, 0).lastCursorPosition();
        beside.insertText(QStringLiteral(" and "));
        RichText::insertPicture(beside, shown);
    }) << 14;
    QTest::newRow("list") << everyOther([](QTextTable *table) {
        table->cellAt(1, 0).firstCursorPosition().createList(QTextListFormat::ListDisc);
    }) << 7;
    QTest::newRow("nested table") << everyOther([](QTextTable *table) {
        table->cellAt(0, 0).lastCursorPosition().insertTable(1, 2);
    }) << 7;
    QTest::newRow("rule") << everyOther([](QTextTable *table) {
        QTextBlockFormat rule;
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 80));
        table->cellAt(1, 1).firstCursorPosition().setBlockFormat(rule);
    }) << 7;
    QTest::newRow("patterned cell") << everyOther([](QTextTable *table) {
        QTextTableCellFormat f = table->cellAt(0, 0).format().toTableCellFormat();
        f.setBackground(QBrush(QColor(40, 120, 40), Qt::Dense5Pattern));
        table->cellAt(0, 0).setFormat(f);
    }) << 7;
    // Qt draws such a frame with every band of a page: no cell is drawn here.
    QTest::newRow("floating frame") << Look([](QTextTable *table) {
        QTextDocument *document = table->document();
        if (document->rootFrame()->childFrames().size() != 3)
            return;
        QTextFrameFormat floating;
        floating.setPosition(QTextFrameFormat::FloatRight);
        floating.setWidth(60);
        floating.setBorder(1);
        QTextCursor cursor(document);
        cursor.setPosition(table->firstPosition() - 1);
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.insertFrame(floating)->firstCursorPosition().insertText(QStringLiteral("Aside"));
    }) << 0;
}

// Tables whose cells Qt must draw keep Qt's drawing for their cells, beside tables whose cells
// are drawn here, and the pages stay as Qt draws them.
void TestTableBorders::cellsQtMustDrawStayWithQt()
{
    QFETCH(Look, look);
    QFETCH(int, cellTables);
    QTextDocument source;
    fillTables(source, look);
    Taken taken;
    comparePages(source, 96, QSizeF(500, 300), &taken);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(taken.tables, 14);
    QCOMPARE(taken.cellTables, cellTables);
}

// A paragraph hidden where a row's position is read from leaves a geometry that does not add up:
// that table gets its own format and Qt's drawing back; the others are still drawn here.
void TestTableBorders::tableWhoseGeometryDoesNotAddUpGoesBackToQt_data()
{
    QTest::addColumn<bool>("stepped");
    QTest::newRow("read once laid out") << false;
    QTest::newRow("read while laying out") << true;
}

// Read while the layout goes on, the table given back does not stop the reading of those after it.
void TestTableBorders::tableWhoseGeometryDoesNotAddUpGoesBackToQt()
{
    QFETCH(bool, stepped);
    QTextDocument source;
    fillTables(source, [](QTextTable *) {});
    const auto hide = [](QTextDocument &document) {
        auto *table = qobject_cast<QTextTable *>(document.rootFrame()->childFrames().at(4));
        QVERIFY(table);
        document.findBlock(table->cellAt(1, 0).firstPosition()).setVisible(false);
    };
    Taken taken;
    comparePages(source, 96, QSizeF(500, 300), &taken, hide, true, stepped);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(taken.tables, 13);
    QCOMPARE(taken.cellTables, 13);
    QCOMPARE(taken.readEarly, stepped);
}

// A selection across tables is drawn as Qt draws it.
void TestTableBorders::selectionsAreDrawnAsQtDrawsThem()
{
    QTextDocument source;
    fillTables(source, [](QTextTable *) {});
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("device.pdf")));
    writer.setResolution(96);
    Printed qt(source, &writer, QSizeF(500, 300), false);
    Printed here(source, &writer, QSizeF(500, 300), true);
    for (Printed *printed : {&qt, &here}) {
        printed->selection.cursor = QTextCursor(printed->document.get());
        printed->selection.cursor.setPosition(40);
        printed->selection.cursor.setPosition(400, QTextCursor::KeepAnchor);
        printed->selection.format.setBackground(QColor(0, 120, 215));
        printed->selection.format.setForeground(Qt::white);
    }
    int selected = 0;
    for (int p = 0; p < 3; ++p) {
        QCOMPARE(here.fills(p), qt.fills(p));
        const QImage expected = qt.image(p, 1);
        QCOMPARE(differingPixels(here.image(p, 1), expected), 0);
        for (int y = 0; y < expected.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            selected += int(std::count(line, line + expected.width(), qRgb(0, 120, 215)));
        }
    }
    QVERIFY(selected > 1000);
}

void TestTableBorders::rowsMovedToTheNextPage_data()
{
    QTest::addColumn<bool>("stepped");
    QTest::addColumn<int>("headingRows");
    QTest::newRow("read once laid out") << false << 0;
    QTest::newRow("read while laying out") << true << 0;
    QTest::newRow("heading rows, read while laying out") << true << 1;
}

// Page ends at every height between a few lines and a few more: rows split, rows whose content
// no longer fits moved to the next page (the row above reaching down to the page's end), rows
// moved below the page's end, within its bottom margin or a hair above the next page (which the
// layout counts on that page): every table is drawn here, read once laid out or as it goes on.
void TestTableBorders::rowsMovedToTheNextPage()
{
    QFETCH(bool, stepped);
    QFETCH(int, headingRows);
    QTextDocument source;
    fillTables(source, [headingRows](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setHeaderRowCount(headingRows);
        f.setBorder(2);
        f.setCellSpacing(3);
        f.setCellPadding(1);
        table->setFormat(f);
        RichText::setCellColor(table, 0, 0, QColor(200, 230, 250));
    });
    for (int height = 240; height <= 330; height += 3) {
        Taken taken;
        comparePages(source, 96, QSizeF(450, height), &taken, {}, false, stepped);
        if (QTest::currentTestFailed()) {
            qWarning() << "page height" << height;
            return;
        }
        QCOMPARE(taken.tables, 14);
        QCOMPARE(taken.cellTables, taken.tables);
        if (stepped)
            QVERIFY2(taken.readEarly, qPrintable(QStringLiteral("page height %1").arg(height)));
    }
}

QTEST_MAIN(TestTableBorders)
#include "tst_tableborders.moc"
