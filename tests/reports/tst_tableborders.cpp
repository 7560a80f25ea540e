#include "reports/tableborders.h"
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

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable FillRecorder engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
        case PdmWidthMM:
        case PdmHeightMM:
            return 100000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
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

// A copy laid out for `device` as a printout lays it out, with or without borders drawn here.
struct Printed
{
    std::unique_ptr<QTextDocument> document;
    std::unique_ptr<TableBorders> borders;

    Printed(const QTextDocument &source, QPaintDevice *device, const QSizeF &page, bool drawBordersHere)
        : document(source.clone())
    {
        document->setPageSize(QSizeF(0, 0));
        document->documentLayout()->setPaintDevice(device);
        document->setDocumentMargin(0);
        if (drawBordersHere)
            borders = std::make_unique<TableBorders>(*document, device);
        document->setPageSize(page);
    }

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
        if (borders)
            borders->paintPage(painter, context);
        else
            document->documentLayout()->draw(&painter, context);
        painter.restore();
    }

    QStringList fills(int page)
    {
        RecordingDevice device;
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

class TestTableBorders : public QObject
{
    Q_OBJECT

private slots:
    void pagesLookAsQtDrawsThem_data();
    void pagesLookAsQtDrawsThem();
    void tablesQtMustDrawKeepTheirBorders_data();
    void tablesQtMustDrawKeepTheirBorders();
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
    for (int dpi : {96, 600}) {
        for (qreal inches : {2.7, 4.1}) {
            const QByteArray at = QByteArray::number(dpi) + " dpi, " + QByteArray::number(inches) + " in";
            QTest::newRow("outset " + at) << plain << dpi << inches * dpi;
            QTest::newRow("solid with padding " + at) << solid << dpi << inches * dpi;
            QTest::newRow("inset, fractions, translucent " + at) << uneven << dpi << inches * dpi;
            QTest::newRow("no brush, no spacing " + at) << noBrush << dpi << inches * dpi;
            QTest::newRow("merged cells, centred " + at) << spanned << dpi << inches * dpi;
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
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("device.pdf")));
    writer.setResolution(dpi);
    const QSizeF page(5.5 * dpi, pageHeight);
    Printed qt(source, &writer, page, false);
    Printed here(source, &writer, page, true);
    QCOMPARE(here.borders->tableCount(), 14);
    const int pages = qt.document->pageCount();
    QCOMPARE(here.document->pageCount(), pages);
    QVERIFY(pages > 3);
    for (int p = 0; p < pages; ++p) {
        const QStringList expected = qt.fills(p);
        QVERIFY(!expected.filter(QStringLiteral("text ")).isEmpty());
        QVERIFY(expected.size() > expected.filter(QStringLiteral("text ")).size());
        QCOMPARE(here.fills(p), expected);
        if (dpi == 96) {
            QCOMPARE(differingPixels(here.image(p, 1), qt.image(p, 1)), 0);
            QCOMPARE(differingPixels(here.image(p, 0.7), qt.image(p, 0.7)), 0);
        }
    }
    // None of the tables had to go back to Qt's drawing.
    QCOMPARE(here.borders->tableCount(), 14);
    QCOMPARE(here.borders->cellTableCount(), 14);
}

void TestTableBorders::tablesQtMustDrawKeepTheirBorders_data()
{
    QTest::addColumn<Look>("look");
    QTest::newRow("dotted") << Look([](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Dotted);
        table->setFormat(f);
    });
    QTest::newRow("repeated header row") << Look([](QTextTable *table) {
        QTextTableFormat f = table->format();
        f.setHeaderRowCount(1);
        table->setFormat(f);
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

QTEST_MAIN(TestTableBorders)
#include "tst_tableborders.moc"
