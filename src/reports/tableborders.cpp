#include "reports/tableborders.h"
#include "reports/recordingdevice.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QElapsedTimer>
#include <QLineF>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Records the filled rectangles a painter draws, in device coordinates, with their colours.
class RectRecorder : public QPaintEngine
{
public:
    struct Fill { QRectF rect; QColor colour; };

    RectRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            fills.append({m_transform.mapRect(rects[i]), m_brush.color()});
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawPath(const QPainterPath &) override { ++others; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++others; }
    Type type() const override { return QPaintEngine::User; }

    QList<Fill> fills;
    int others = 0;

private:
    QBrush m_brush;
    QTransform m_transform;
};

bool drawnHere(QTextFrameFormat::BorderStyle style)
{
    return style == QTextFrameFormat::BorderStyle_Solid || style == QTextFrameFormat::BorderStyle_Inset
        || style == QTextFrameFormat::BorderStyle_Outset;
}

// Cells' own borders, paddings, centred or bottom content and row spans change how Qt places or
// draws a cell; such tables keep Qt's painting. A border of width 0 is none: Qt neither draws it
// nor makes room for it.
bool plainFormat(const QTextCharFormat &format)
{
    static const int paddings[] = {QTextFormat::TableCellLeftPadding, QTextFormat::TableCellTopPadding,
                                   QTextFormat::TableCellRightPadding, QTextFormat::TableCellBottomPadding};
    for (int property : paddings) {
        if (format.hasProperty(property))
            return false;
    }
    static const struct { int width, style; } borders[] = {
        {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle},
        {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle},
        {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle},
        {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle}};
    for (const auto &border : borders) {
        if (format.hasProperty(border.width)) {
            if (format.doubleProperty(border.width) != 0)
                return false;
        } else if (format.hasProperty(border.style)) {
            return false;
        }
    }
    return format.verticalAlignment() != QTextCharFormat::AlignMiddle
        && format.verticalAlignment() != QTextCharFormat::AlignBottom;
}

// `plain` caches the verdict per cell format (documents share a few among many cells). A cell
// spanning rows or columns is the same cell at each place it covers (cheaper to compare than
// to ask a cell for its row and column).
bool plainCells(const QTextTable *table, QHash<int, bool> &plain)
{
    const int rows = table->rows();
    const int columns = table->columns();
    QList<bool> columnStarts(columns, false);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (r > 0 && cell == table->cellAt(r - 1, c))
                return false;
            if (c > 0 && cell == table->cellAt(r, c - 1))
                continue;
            columnStarts[c] = true;
            const int index = cell.tableCellFormatIndex();
            auto known = plain.constFind(index);
            if (known == plain.cend())
                known = plain.insert(index, plainFormat(cell.format()));
            if (!*known)
                return false;
        }
    }
    return std::all_of(columnStarts.cbegin(), columnStarts.cend(), [](bool b) { return b; });
}

bool drawnHere(const QTextTable *table, QHash<int, bool> &plain)
{
    const QTextTableFormat format = table->format();
    const Qt::BrushStyle brush = format.borderBrush().style();
    return !format.borderCollapse() && format.border() > 0
        && drawnHere(format.borderStyle()) && (brush == Qt::SolidPattern || brush == Qt::NoBrush)
        && !format.hasProperty(QTextFormat::FrameHeight) && format.position() == QTextFrameFormat::InFlow
        && plainCells(table, plain);
}

bool plainBrush(const QBrush &brush)
{
    return brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
}

QColor fillOf(const QBrush &brush)
{
    return brush.style() == Qt::SolidPattern ? brush.color() : QColor();
}

// A paragraph the layout draws with its text layout and at most a plain background: no list
// item, marker or rule, no inline object but pictures (which the text layout draws as Qt does).
// `objects`: whether the document has any format of an inline object at all.
bool plainBlock(const QTextBlock &block, QHash<int, bool> &blocks, QHash<int, bool> &chars, bool objects)
{
    const int blockIndex = block.blockFormatIndex();
    auto blockVerdict = blocks.constFind(blockIndex);
    if (blockVerdict == blocks.cend()) {
        const QTextBlockFormat f = block.blockFormat();
        const bool plain = f.objectIndex() < 0 && plainBrush(f.background())
            && !f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
            && f.marker() == QTextBlockFormat::MarkerType::NoMarker;
        blockVerdict = blocks.insert(blockIndex, plain);
    }
    if (!*blockVerdict)
        return false;
    if (!objects)
        return true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const int charIndex = it.fragment().charFormatIndex();
        auto charVerdict = chars.constFind(charIndex);
        if (charVerdict == chars.cend())
            charVerdict = chars.insert(charIndex, it.fragment().charFormat().objectType() == QTextFormat::NoObject
                                                      || it.fragment().charFormat().isImageFormat());
        if (!*charVerdict)
            return false;
    }
    return true;
}

bool hasObjects(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &f) {
        return f.isCharFormat() && f.toCharFormat().objectType() != QTextFormat::NoObject;
    });
}

// A paragraph that draws nothing.
bool blankBlock(const QTextBlock &block, QHash<int, bool> &blocks, QHash<int, bool> &chars, bool objects)
{
    return !block.isVisible()
        || (block.length() == 1 && plainBlock(block, blocks, chars, objects)
            && block.blockFormat().background().style() == Qt::NoBrush);
}

// A paragraph Qt draws in full in the band between two tables drawn here: the tables are drawn
// from their positions rounded to whole units, so a paragraph may reach that far into them.
bool withinGap(const QRectF &rect, qreal top, qreal bottom)
{
    return rect.top() >= top - 1 && rect.bottom() <= bottom + 1;
}

// Where row `row` of `table` begins: its first cell's first paragraph's top.
qreal rowTop(const QAbstractTextDocumentLayout *layout, const QTextTable *table, int row)
{
    return layout->blockBoundingRect(table->cellAt(row, 0).firstCursorPosition().block()).top();
}

// Where the layout put the content of `cell`: the top left of its padding box's inside.
QPointF cellOrigin(const QAbstractTextDocumentLayout *layout, const QTextTableCell &cell)
{
    const QTextBlock block = cell.firstCursorPosition().block();
    return layout->blockBoundingRect(block).topLeft() - block.layout()->position();
}

// Where a cell paragraph's layout draws, its cell's content starting at `origin`.
QRectF blockRect(const QTextLayout *layout, const QPointF &origin)
{
    return layout->boundingRect().translated(origin + layout->position());
}

bool same(qreal a, qreal b)
{
    return std::abs(a - b) < 1e-6;
}

// A length of a frame's format in device units, rounded to whole ones as the layout takes it.
qreal wholeUnits(qreal length, qreal scale)
{
    const int fixed = int(length * scale * 64);
    return qreal((fixed + 32) & -64) / 64;
}

// The page the layout counts position `y` on. It divides in its fixed-point units of 1/64 and
// rounds the quotient to the nearest unit, so a position less than half a unit of a page short of
// a page's end already counts on the next page.
int layoutPage(qreal y, qreal pageHeight)
{
    const qint64 unit = std::llround(pageHeight * 64);
    if (unit <= 0)
        return 0;
    const qint64 at = std::llround(y * 64);
    const qint64 quotient = ((std::abs(at) << 6) + (unit >> 1)) / unit;
    return int((at < 0 ? -quotient : quotient) >> 6);
}

// Where the layout's flow goes on under `line` (from its paragraph's position): it advances by
// the line's height with its leading, rounded up to whole pixels, or by the drawn height where
// that is more; the paragraph's bottom margin counts only before another paragraph.
qreal flowEnd(const QTextBlockFormat &format, const QTextLine &line, qreal scale)
{
    const qreal scaling = std::abs(scale - 1) < 1e-9 ? 1 : scale;
    const qreal advance = format.lineHeight(std::ceil(line.ascent() + line.descent() + line.leading()), scaling);
    const qreal drawn = format.lineHeight(line.height(), scaling);
    qreal adjustment = 0;
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
        adjustment = line.ascent() + std::max(line.leading(), qreal(0)) - advance * 4 / 5;
    else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
        adjustment = line.height() - advance;
    return line.y() + adjustment + std::max(advance, drawn);
}

// A document holding one table of `format`, laid out for `device` on a page that never breaks.
struct Probe
{
    QTextDocument document;
    QTextTable *table = nullptr;

    Probe(const QTextTableFormat &format, QPaintDevice *device, int columns)
    {
        document.setUndoRedoEnabled(false);
        document.documentLayout()->setPaintDevice(device);
        document.setDocumentMargin(0);
        QTextCursor cursor(&document);
        table = cursor.insertTable(1, columns, format);
        document.setPageSize(QSizeF(100000, 1000000));
    }
    QAbstractTextDocumentLayout *layout() const { return document.documentLayout(); }
    QRectF frame() const { return layout()->frameBoundingRect(table); }
    QPointF origin(int column) const { return cellOrigin(layout(), table->cellAt(0, column)); }
};

QTextFrameFormat::BorderStyle inverted(QTextFrameFormat::BorderStyle style)
{
    if (style == QTextFrameFormat::BorderStyle_Inset)
        return QTextFrameFormat::BorderStyle_Outset;
    if (style == QTextFrameFormat::BorderStyle_Outset)
        return QTextFrameFormat::BorderStyle_Inset;
    return style;
}

// Fills edges as Qt draws them: antialiased, no pen. Where the page is only scaled, the edges go
// in device coordinates, which spares a PDF the page's offset around every fill.
class EdgeFill
{
public:
    explicit EdgeFill(QPainter &painter)
        : m_painter(painter), m_transform(painter.transform()), m_place(m_transform.type() <= QTransform::TxScale)
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (m_place)
            painter.resetTransform();
    }
    ~EdgeFill() { m_painter.restore(); }
    EdgeFill(const EdgeFill &) = delete;
    EdgeFill &operator=(const EdgeFill &) = delete;

    void setColour(const QColor &colour) { m_painter.setBrush(colour); }
    void fill(const QRectF &rect) { m_painter.drawRect(m_place ? m_transform.mapRect(rect) : rect); }

private:
    QPainter &m_painter;
    const QTransform m_transform;
    const bool m_place;
};

} // namespace

TableBorders::TableBorders(QTextDocument &document, QPaintDevice *device, Steps steps)
    : m_document(document), m_device(device)
{
    if (steps == Steps::AtOnce)
        takeFor(-1);
}

bool TableBorders::takeFor(int ms)
{
    if (m_taken)
        return true;
    QElapsedTimer clock;
    clock.start();
    if (!m_taking) {
        m_taking = std::make_unique<Taking>();
        m_taking->frames = m_document.rootFrame()->childFrames();
        m_taking->content.objects = hasObjects(m_document);
    }
    Taking &taking = *m_taking;
    while (taking.next < taking.frames.size()) {
        if (ms >= 0 && clock.elapsed() >= ms)
            return false;
        auto *table = qobject_cast<QTextTable *>(taking.frames.at(taking.next++));
        if (!table || !drawnHere(table, taking.plain))
            continue;
        const int metrics = metricsFor(table->format());
        if (metrics >= 0) {
            Table t;
            t.table = table;
            t.style = table->format().borderStyle();
            t.metrics = metrics;
            t.plainContent = collectContent(t, taking.content);
            m_tables.append(t);
        }
    }
    m_taking.reset();
    m_taken = true;
    if (m_tables.isEmpty())
        return true;
    // Every border keeps its room in the layout; only its painting goes.
    m_document.setUndoRedoEnabled(false);
    QTextCursor edit(&m_document);
    edit.beginEditBlock();
    for (const Table &t : std::as_const(m_tables)) {
        // Frames inside cells take their page margins from the border as such.
        if (t.table->childFrames().isEmpty()) {
            t.table->setFormat(m_metrics.at(t.metrics).layoutFormat);
        } else {
            QTextTableFormat format = t.table->format();
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
            t.table->setFormat(format);
        }
    }
    edit.endEditBlock();
    return true;
}

// Cells holding paragraphs only, on plain backgrounds, in a table of a plain background: their
// paragraphs and backgrounds are kept for drawing. Their glyphs are shaped again when drawn:
// keeping them from the layout held tens of megabytes for a long report and saved no time printing.
bool TableBorders::collectContent(Table &t, ContentFormats &known)
{
    const QTextTable *table = t.table;
    if (!table->childFrames().isEmpty() || !plainBrush(table->format().background()))
        return false;
    const int rows = table->rows();
    const int columns = table->columns();
    t.content.clear();
    QList<int> starts;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (c > 0 && cell == table->cellAt(r, c - 1))
                continue;   // met once across the columns it spans (none spans rows here)
            const int index = cell.tableCellFormatIndex();
            auto fill = known.cells.constFind(index);
            if (fill == known.cells.cend()) {
                const QBrush brush = cell.format().background();
                fill = known.cells.insert(index, plainBrush(brush) ? std::optional<QColor>(fillOf(brush))
                                                                   : std::nullopt);
            }
            if (!*fill)
                return false;
            CellContent content;
            content.background = **fill;
            t.content.append(content);
            starts.append(cell.firstPosition());
        }
    }
    starts.append(table->lastPosition() + 1);
    for (int i = 0; i < t.content.size(); ++i) {
        CellContent &content = t.content[i];
        content.first = m_document.findBlock(starts.at(i));
        for (QTextBlock block = content.first; block.isValid() && block.position() < starts.at(i + 1);
             block = block.next()) {
            if (!plainBlock(block, known.blocks, known.chars, known.objects))
                return false;
            ++content.blocks;
        }
    }
    return true;
}

int TableBorders::metricsFor(const QTextFrameFormat &format)
{
    for (int i = 0; i < m_formats.size(); ++i) {
        if (m_formats.at(i) == format)
            return m_metrics.at(i).valid ? i : -1;
    }
    // Many different looks are rare in one document; past a few, Qt draws the rest.
    if (m_formats.size() >= 16)
        return -1;

    // A one-row, two-column table of the same format on the same device, drawn by Qt: its
    // edges give the border, margins, padding and spacing as Qt rounds them.
    QTextTableFormat probeFormat = format.toTableFormat();
    probeFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    probeFormat.setBorderBrush(Qt::black);
    probeFormat.setBackground(Qt::NoBrush);
    probeFormat.setAlignment(Qt::AlignLeft);
    const Probe probe(probeFormat, m_device, 2);
    const QRectF frame = probe.frame();
    RecordingDevice<RectRecorder> recorder;
    {
        QPainter painter(&recorder);
        probe.layout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
    }
    const QList<RectRecorder::Fill> &fills = recorder.engine.fills;

    int index = -1;
    if (fills.size() == 12 && recorder.engine.others == 0) {
        Metrics m;
        const QRectF left = fills.at(0).rect, top = fills.at(1).rect;
        m.border = left.width();
        m.leftMargin = left.x();
        m.topMargin = left.y();
        const qreal right = top.x() + top.width() - m.border;
        const qreal bottom = left.y() + left.height() - m.border;
        m.rightMargin = frame.width() - right - m.border;
        m.bottomMargin = frame.height() - bottom - m.border;
        m.firstColumn = fills.at(4).rect.x() + m.border;
        m.firstRow = fills.at(4).rect.y() + m.border;
        const qreal firstWidth = fills.at(6).rect.x() - m.firstColumn;
        const qreal secondColumn = fills.at(8).rect.x() + m.border;
        m.spacing = secondColumn - m.firstColumn - firstWidth - 2 * m.border;
        m.padding = m.firstColumn - m.leftMargin - 2 * m.border - m.spacing;
        const QPointF origin = probe.origin(0);
        m.cellLeftPadding = origin.x() - m.firstColumn;
        m.cellTopPadding = origin.y() - m.firstRow;
        // The probe's table starts at the page's top left; anything else means the layout
        // does not work as measured, and Qt keeps drawing these tables.
        const bool consistent = same(m.firstRow, m.topMargin + m.padding + 2 * m.border + m.spacing)
            && same(frame.x(), m.firstColumn + m.cellLeftPadding) && same(frame.y(), m.firstRow + m.cellTopPadding)
            && m.border > 0 && m.spacing >= 0 && m.padding >= 0;
        if (consistent) {
            m.valid = true;
            m.layoutFormat = withoutBorderPainting(format.toTableFormat(), m, frame, probe.origin(1));
            m_metrics.append(m);
            index = int(m_metrics.size()) - 1;
        }
    }
    if (index < 0)
        m_metrics.append(Metrics());
    m_formats.append(format);
    return index;
}

// Qt still walks every edge of a border it does not paint (saving and restoring the painter for
// each). A table without border but with the border's room added to the spacing between cells
// is laid out the same (columns, rows, page breaks), so that format is used where a probe of
// it gives the same geometry; otherwise the border keeps its width and only its style goes.
QTextTableFormat TableBorders::withoutBorderPainting(const QTextTableFormat &format, const Metrics &m,
                                                     const QRectF &frame, const QPointF &secondCell)
{
    QTextTableFormat unpainted = format;
    unpainted.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    // A table's background fills the inside of its border: it would grow with the border gone.
    if (format.background().style() != Qt::NoBrush)
        return unpainted;
    const qreal scale = deviceScale();
    if (scale <= 0)
        return unpainted;
    QTextTableFormat moved = unpainted;
    moved.setBorder(0);
    moved.setCellSpacing((m.spacing + 2 * m.border) / scale);
    QTextTableFormat check = moved;
    check.setAlignment(Qt::AlignLeft);
    const Probe probe(check, m_device, 2);
    return probe.frame() == frame && probe.origin(1) == secondCell ? moved : unpainted;
}

// Device units per layout unit, as the layout scales a cell's padding.
qreal TableBorders::deviceScale()
{
    if (m_scale < 0) {
        QTextTableFormat format;
        format.setBorder(0);
        format.setCellSpacing(0);
        format.setMargin(0);
        format.setPadding(0);
        format.setCellPadding(1000);
        const Probe probe(format, m_device, 1);
        m_scale = probe.origin(0).x() / 1000;
    }
    return m_scale;
}

int TableBorders::colourIndex(const QColor &colour)
{
    const int found = int(m_colours.indexOf(colour));
    if (found >= 0)
        return found;
    m_colours.append(colour);
    return int(m_colours.size()) - 1;
}

// As Qt's text layout draws one border: four edges, split where the rectangle crosses a page
// (without the page's top and bottom margins for the table), the lighter edges of an inset or
// outset border in the brush's lighter colour.
void TableBorders::addBorder(QList<Edge> &edges, const QRectF &rect, qreal topMargin, qreal bottomMargin,
                             qreal border, QTextFrameFormat::BorderStyle style, const QBrush &brush)
{
    const qreal pageHeight = m_document.pageSize().height();
    const int topPage = pageHeight > 0 ? int(rect.top() / pageHeight) : 0;
    const int bottomPage = pageHeight > 0 ? int((rect.bottom() + border) / pageHeight) : 0;
    const int plain = brush.style() == Qt::NoBrush ? -1 : colourIndex(brush.color());
    const int light = colourIndex(brush.color().lighter());
    const bool outset = style == QTextFrameFormat::BorderStyle_Outset;
    const bool inset = style == QTextFrameFormat::BorderStyle_Inset;
    for (int page = topPage; page <= bottomPage; ++page) {
        QRectF clipped = rect.toRect();
        if (topPage != bottomPage) {
            clipped.setTop(qMax(clipped.top(), page * pageHeight + topMargin - border));
            clipped.setBottom(qMin(clipped.bottom(), (page + 1) * pageHeight - bottomMargin));
            if (clipped.bottom() <= clipped.top())
                continue;
        }
        const qreal l = clipped.left(), t = clipped.top(), r = clipped.right(), b = clipped.bottom();
        const struct { qreal x1, y1, x2, y2; bool lighter; } sides[] = {
            {l, t, l + border, b + border, outset},
            {l + border, t, r + border, t + border, outset},
            {r, t + border, r + border, b, inset},
            {l + border, b, r + border, b + border, inset},
        };
        for (const auto &e : sides) {
            const int colour = e.lighter ? light : plain;
            if (colour >= 0)
                edges.append({QRectF(e.x1, e.y1, e.x2 - e.x1, e.y2 - e.y1), colour});
        }
    }
}

// The rectangle frameBoundingRect() gives a table, from what the layout has placed so far (that
// call lays the whole document out first): its first cell's paragraph places it; the paragraph
// after it, which the layout places at its end, gives its height (an empty one between two
// tables has its top there, another empty one its bottom and the table's right, any other its
// top); the lines of its last column, as wide as their cells' insides unless a word overflows,
// give its width. None where these do not tell it.
std::optional<QRectF> TableBorders::earlyFrame(const Table &t)
{
    const QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    const Metrics &m = m_metrics.at(t.metrics);
    const QTextTable *table = t.table;
    if ((table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) || !table->childFrames().isEmpty())
        return std::nullopt;
    const QTextBlock after = m_document.findBlock(table->lastPosition() + 1);
    if (!after.isValid() || after.position() != table->lastPosition() + 1 || !after.isVisible())
        return std::nullopt;
    const QTextBlockFormat afterFormat = after.blockFormat();
    if (afterFormat.hasProperty(QTextFormat::PageBreakPolicy) || afterFormat.hasProperty(QTextFormat::BackgroundBrush)
        || afterFormat.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
        || after.text().startsWith(QChar::LineSeparator))
        return std::nullopt;
    const QPointF topLeft = cellOrigin(layout, table->cellAt(0, 0));
    const QPointF pos = topLeft - QPointF(m.firstColumn + m.cellLeftPadding, m.firstRow + m.cellTopPadding);
    const QRectF placed = layout->blockBoundingRect(after);
    qreal bottom = placed.top();
    std::optional<qreal> right;
    if (after.length() == 1) {
        const QTextFrame *next = m_document.frameAt(after.position() + 1);
        while (next && next->parentFrame() && next->parentFrame() != m_document.rootFrame())
            next = next->parentFrame();
        const bool beforeTable = qobject_cast<const QTextTable *>(next) && next->firstPosition() == after.position() + 1;
        if (!beforeTable) {
            bottom = placed.bottom();
            right = placed.left();
        }
    }
    if (!right) {
        const int last = table->columns() - 1;
        qreal inside = std::numeric_limits<qreal>::max();
        qreal originX = 0;
        for (int r = 0; r < table->rows(); ++r) {
            const QTextTableCell cell = table->cellAt(r, last);
            if (cell.column() != last)
                continue;
            originX = cellOrigin(layout, cell).x();
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b.position() <= cell.lastPosition();
                 b = b.next()) {
                const QTextBlockFormat f = b.blockFormat();
                if (f.leftMargin() != 0 || f.rightMargin() != 0 || f.indent() != 0 || f.textIndent() != 0)
                    return std::nullopt;
                const QTextLayout *lines = b.layout();
                for (int i = 0; i < lines->lineCount(); ++i)
                    inside = std::min(inside, lines->lineAt(i).width());
            }
        }
        if (inside == std::numeric_limits<qreal>::max())
            return std::nullopt;
        right = originX + inside + m.cellLeftPadding + 2 * m.padding + 2 * m.border + m.spacing + m.rightMargin;
    }
    return QRectF(topLeft, QSizeF(*right - pos.x(), bottom - pos.y()));
}

bool TableBorders::measure(Table &t, const QRectF &frame, bool moveSplitRows)
{
    t.movedRows.clear();
    const QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    const Metrics &m = m_metrics.at(t.metrics);
    const QTextTableFormat format = t.table->format();
    // The layout breaks pages at the page height in its fixed-point units of 1/64.
    const qreal pageHeight = std::floor(m_document.pageSize().height() * 64) / 64;
    const int rows = t.table->rows();
    const int columns = t.table->columns();
    const qreal b = m.border;
    const qreal gap = 2 * b + m.spacing;

    // The frame's bounding rectangle starts where cell (0, 0)'s content starts; one more cell
    // per row and per column gives the rest.
    QPointF pos = frame.topLeft() - QPointF(m.firstColumn + m.cellLeftPadding, m.firstRow + m.cellTopPadding);
    QList<qreal> columnAt(columns, -1), rowAt(rows, -1);
    columnAt[0] = m.firstColumn;
    rowAt[0] = m.firstRow;
    auto place = [&](const QTextTableCell &cell, int r, int c) {
        const QTextBlock block = m_document.findBlock(cell.firstPosition());
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - block.layout()->position() - pos;
        columnAt[c] = origin.x() - m.cellLeftPadding;
        rowAt[r] = origin.y() - m.cellTopPadding;
    };
    for (int r = 1; r < rows; ++r)
        place(t.table->cellAt(r, 0), r, 0);
    for (int c = 1; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const QTextTableCell cell = t.table->cellAt(r, c);
            if (!(cell == t.table->cellAt(r, c - 1))) {
                const qreal rowY = rowAt[r];
                place(cell, r, c);
                // Cells of one row share its top: a different one means the layout is not as measured.
                if (!same(rowAt[r], rowY))
                    return false;
                break;
            }
        }
    }
    for (int c = 1; c < columns; ++c) {
        if (columnAt[c] <= columnAt[c - 1])
            return false;
    }
    for (int r = 1; r < rows; ++r) {
        if (rowAt[r] <= rowAt[r - 1])
            return false;
    }

    QList<qreal> widths(columns), heights(rows);
    for (int c = 0; c + 1 < columns; ++c)
        widths[c] = columnAt[c + 1] - columnAt[c] - gap;
    widths[columns - 1] = frame.width() - columnAt[columns - 1] - (2 * m.padding + gap + m.rightMargin);
    heights[rows - 1] = frame.height() - rowAt[rows - 1] - (2 * m.padding + gap + m.bottomMargin);

    // Pages in the layout's fixed-point units.
    const auto pageOf = [pageHeight](qreal y) {
        const qint64 unit = std::llround(pageHeight * 64);
        return unit > 0 ? int(std::llround(y * 64) / unit) : 0;
    };
    // The layout keeps the heading rows with the first row after them on one page and leaves the
    // heading's height free at the top of each further page. Where they do not fit on the page
    // the table starts on, it moves its rows, not the table, to the next page: the table keeps
    // its place above, and cell (0, 0), which the frame's rectangle starts from, is that much
    // lower. The table's last row, which ends where its content does, tells how much.
    const int headingRows = qMin(format.headerRowCount(), rows - 1);
    if (headingRows > 0) {
        const qreal own = std::floor(contentBottom(t.table, rows - 1, pos.y()) - rowAt[rows - 1] + m.cellTopPadding + 0.5);
        const qreal drop = heights[rows - 1] - own;
        if (drop < -1e-6 || (drop > 1e-6 && (pageHeight <= 0 || drop >= pageHeight)))
            return false;
        if (drop > 1e-6) {
            pos.ry() -= drop;
            for (qreal &row : rowAt)
                row += drop;
            heights[rows - 1] = own;
        }
    }
    const qreal absoluteY = pos.y();
    qreal headingHeight = 0;
    if (headingRows > 0) {
        headingHeight = rowAt[headingRows] - rowAt[0];
        const bool moved = rowAt[0] > m.firstRow + 1e-6;
        if (pageHeight <= 0 || headingHeight >= pageHeight
            || pageOf(rowAt[headingRows] + absoluteY) != pageOf(rowAt[0] + absoluteY)
            || moved != (pageOf(absoluteY) < pageOf(rowAt[0] + absoluteY)))
            return false;
    }

    // A row that starts a page (after the first) was moved there from the page before. Below the
    // row above, at the height of that row's content (rounded to whole units, as the layout
    // does), it would have started either on the page before, where the layout moved it for want
    // of room for its content or its page's bottom margin (and the row above then reaches down to
    // that page's end), or on that page, above its top margin (and the row above keeps its height).
    // A heading row is never moved on its own (see above). The page's top margin for a table
    // counts the root frame's (where a report leaves room for a band of its own).
    const QTextFrameFormat root = m_document.rootFrame()->frameFormat();
    const qreal scale = deviceScale();
    const qreal rootTop = wholeUnits(root.topMargin(), scale) + wholeUnits(root.border(), scale)
        + wholeUnits(root.padding(), scale);
    const qreal effectiveTop = rootTop + m.topMargin + b + m.padding;
    const qreal effectiveBottom = m.bottomMargin + b + m.padding;
    // The layout moves a row to the next page only when none of its cells' first lines fits
    // above the page's end; where one is taller (a picture beside text) and alone does not fit,
    // it moves that line alone and the row straddles the page end, its text closing the one page
    // and its picture alone on the next. Where this draws the cells, such a row is drawn whole on
    // the next page, at the top a moved row gets there, when its cells' lines fit in its height
    // there.
    QList<std::pair<int, qreal>> moved;   // row, its top there
    QHash<int, QList<qreal>> lifts;       // row, how far below its top each column's first line is
    if (moveSplitRows && pageHeight > 0 && t.plainContent) {
        const qreal scale = deviceScale();
        const auto pageAt = [&](qreal y) { return int(std::floor((y + absoluteY) / pageHeight)); };
        for (int r = headingRows; r < rows; ++r) {
            const qreal contentTop = rowAt[r] + m.cellTopPadding;
            const qreal end = r + 1 < rows ? rowAt[r + 1] : rowAt[r] + heights[r];
            const int page = pageAt(contentTop);
            if (pageAt(end) == page)
                continue;
            QList<qreal> rowLifts(columns, 0);
            qreal top = -1, movedBottom = 0, staying = 0;
            bool sound = true;
            for (int c = 0; c < columns && sound; ++c) {
                const QTextTableCell cell = t.table->cellAt(r, c);
                if (c > 0 && cell == t.table->cellAt(r, c - 1))
                    continue;
                const QTextLayout *first = m_document.findBlock(cell.firstPosition()).layout();
                const QTextBlock lastBlock = m_document.findBlock(cell.lastPosition());
                const qreal bottom = contentTop + lastBlock.layout()->position().y()
                    + lastBlock.layout()->boundingRect().bottom() + lastBlock.blockFormat().bottomMargin() * scale;
                if (first->lineCount() == 0) {
                    staying = std::max(staying, bottom - contentTop);
                    continue;
                }
                const qreal lift = first->position().y() + first->lineAt(0).y();
                if (pageAt(contentTop + lift) == page) {
                    staying = std::max(staying, bottom - contentTop);
                    continue;
                }
                sound = top < 0 || same(top, contentTop + lift);
                top = contentTop + lift;
                movedBottom = std::max(movedBottom, bottom);
                rowLifts[c] = lift;
            }
            if (!sound || top < 0 || staying <= 0)
                continue;
            // Where the layout puts a row it moves to that page.
            const int next = pageAt(top);
            const qreal pageTop = next * pageHeight + effectiveTop - absoluteY + m.spacing + b + headingHeight;
            if (next != page + 1 || !same(top, pageTop + m.cellTopPadding) || top + staying > movedBottom + 1e-6)
                continue;
            moved.append({r, pageTop});
            lifts.insert(r, rowLifts);
        }
    }
    for (int r = 0; r + 1 < rows; ++r) {
        const qreal next = rowAt[r + 1];
        const int page = pageHeight > 0 ? int(std::floor((next + absoluteY) / pageHeight)) : 0;
        const qreal pageTop = page * pageHeight + effectiveTop - absoluteY + m.spacing + b + headingHeight;
        if (pageHeight > 0 && page > 0 && r >= headingRows && same(next, pageTop)) {
            const qreal own = std::floor(contentBottom(t.table, r, absoluteY) - rowAt[r] + m.cellTopPadding + 0.5);
            const qreal natural = rowAt[r] + own + gap;
            const qreal pageBottom = page * pageHeight - effectiveBottom - absoluteY - m.spacing - b;
            if (layoutPage(natural + absoluteY, pageHeight) >= page)
                heights[r] = own;
            else
                heights[r] = pageBottom - rowAt[r];
        } else {
            heights[r] = next - rowAt[r] - gap;
        }
    }
    for (const auto &[r, top] : moved) {
        heights[r] -= top - rowAt[r];
        rowAt[r] = top;
        t.movedRows.append({r, top + absoluteY});
    }
    for (qreal w : std::as_const(widths)) {
        if (w <= 0)
            return false;
    }
    for (qreal h : std::as_const(heights)) {
        if (h <= 0)
            return false;
    }

    const QPointF off = pos.toPoint();
    t.borderBrush = format.borderBrush();
    t.headingTopMargin = effectiveTop + m.spacing + b;
    t.cellTopMargin = t.headingTopMargin + headingHeight;
    t.cellBottomMargin = effectiveBottom + m.spacing + b;
    // The heading on each further page is placed from the table's own position, not rounded.
    t.repeats.clear();
    if (headingRows > 0) {
        const int lastPage = pageOf(absoluteY + frame.height());
        for (int page = pageOf(absoluteY) + 1; page <= lastPage; ++page)
            t.repeats.append(page * pageHeight + t.headingTopMargin - rowAt[0] - off.y());
    }
    t.cellsMade = false;
    t.edges.clear();
    addBorder(t.edges,
              QRectF(off.x() + m.leftMargin, off.y() + m.topMargin,
                     frame.width() - 2 * b - m.leftMargin - m.rightMargin + b,
                     frame.height() - 2 * b - m.topMargin - m.bottomMargin + b),
              effectiveTop, effectiveBottom, b, t.style, t.borderBrush);
    t.tableEdges = int(t.edges.size());
    const QTextFrameFormat::BorderStyle cellStyle = inverted(t.style);
    t.cellRects.clear();
    t.lifts.clear();
    t.headingCells = 0;
    t.heading.clear();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = t.table->cellAt(r, c);
            if (c > 0 && cell == t.table->cellAt(r, c - 1))
                continue;
            int last = c;
            while (last + 1 < columns && t.table->cellAt(r, last + 1) == cell)
                ++last;
            const QRectF rect = QRectF(columnAt[c], rowAt[r], columnAt[last] + widths[last] - columnAt[c], heights[r])
                                    .translated(off);
            if (t.plainContent) {
                t.cellRects.append(rect);
                if (!moved.isEmpty()) {
                    const auto lift = lifts.constFind(r);
                    t.lifts.append(lift == lifts.cend() ? 0 : lift->at(c));
                }
            }
            if (r < headingRows) {
                ++t.headingCells;
                t.heading.append(rect);
            }
            addBorder(t.edges, QRectF(rect.left() - b, rect.top() - b, rect.width() + b, rect.height() + b),
                      r < headingRows ? t.headingTopMargin : t.cellTopMargin, t.cellBottomMargin, b, cellStyle,
                      t.borderBrush);
        }
    }
    t.top = t.bottom = 0;
    for (qsizetype i = 0; i < t.edges.size(); ++i) {
        const QRectF &edge = t.edges.at(i).rect;
        t.top = i == 0 ? edge.top() : qMin(t.top, edge.top());
        t.bottom = qMax(t.bottom, edge.bottom());
    }
    if (!t.repeats.isEmpty()) {
        for (const QRectF &rect : std::as_const(t.heading))
            t.bottom = qMax(t.bottom, rect.bottom() + t.repeats.last() + b);
    }
    if (t.plainContent) {
        // The layout draws a table from its position rounded to whole units.
        t.area = QRectF(off, frame.size());
        t.background = fillOf(format.background());
        // Its background fills the inside of the border the layout reserves (none when moved
        // into the spacing, which is only done for tables without a background).
        const qreal frameBorder = format.border() > 0 ? b : 0;
        t.backgroundRect = t.area.adjusted(m.leftMargin + frameBorder, m.topMargin + frameBorder,
                                           -(m.rightMargin + frameBorder), -(m.bottomMargin + frameBorder));
    }
    return true;
}

// The lowest end of the content of row `row`'s cells, below the table's top at `tableY`, with
// the space their last paragraphs keep below them.
qreal TableBorders::contentBottom(const QTextTable *table, int row, qreal tableY)
{
    const QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    const qreal scale = deviceScale();
    qreal bottom = 0;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (c > 0 && cell == table->cellAt(row, c - 1))
            continue;
        const QTextBlock last = cell.lastCursorPosition().block();
        // The paragraph's rectangle starts at its position, not at its first line, which the
        // layout moves down where it begins a page.
        const qreal top = layout->blockBoundingRect(last).top();
        const QTextLayout *text = last.layout();
        qreal end = top + text->boundingRect().bottom();
        if (text->lineCount() > 0)
            end = top + flowEnd(last.blockFormat(), text->lineAt(text->lineCount() - 1), scale);
        bottom = qMax(bottom, end - tableY);
    }
    return bottom;
}

// The top-level tables laid out before `laidOutTo` (-1: all), and among them the first whose
// first row begins at or past `pageEnd`. Nothing past the layout is read: that would lay it out.
TableBorders::PageTables TableBorders::tablesAbove(qreal pageEnd, qint64 laidOutTo)
{
    if (!m_topTablesKnown) {
        for (QTextFrame *frame : m_document.rootFrame()->childFrames()) {
            if (auto *table = qobject_cast<QTextTable *>(frame))
                m_topTables.append(table);
        }
        m_topTablesKnown = true;
    }
    const QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    const auto laidOut = laidOutTo < 0 ? m_topTables.cend()
                                       : std::partition_point(m_topTables.cbegin(), m_topTables.cend(),
                                                              [&](const QTextTable *t) { return t->lastPosition() < laidOutTo; });
    const auto after = std::partition_point(m_topTables.cbegin(), laidOut, [&](const QTextTable *t) {
        return rowTop(layout, t, 0) < pageEnd;
    });
    return {after, laidOut};
}

// The metrics of `table`'s look, as it had it before it was taken over; -1 for none. A table
// given back keeps them: its own format, which may not be back yet, has the same look.
int TableBorders::metricsOf(const QTextTable *table)
{
    for (const Table &t : std::as_const(m_tables)) {
        if (t.table == table)
            return t.metrics;
    }
    const QTextTableFormat format = table->format();
    if (format.borderCollapse() || format.border() <= 0 || format.position() != QTextFrameFormat::InFlow)
        return -1;
    return metricsFor(format);
}

// The table as measured; null for one not measured or given back.
const TableBorders::Table *TableBorders::measured(const QTextTable *table) const
{
    for (qsizetype i = 0; i < m_measured; ++i) {
        const Table &t = m_tables.at(i);
        if (t.table == table)
            return t.givenBack ? nullptr : &t;
    }
    return nullptr;
}

// The end of page `page` (from 0) in document coordinates; 0 for none.
qreal TableBorders::pageEnd(int page) const
{
    const qreal pageHeight = std::floor(m_document.pageSize().height() * 64) / 64;
    return pageHeight <= 0 || page < 0 ? 0 : (page + 1) * pageHeight;
}

std::optional<qreal> TableBorders::tableStartedAtEnd(int page, qint64 laidOutTo)
{
    // Rows moved to the next page are known once the tables are read.
    if (!m_stepping)
        prepare();
    const qreal end = pageEnd(page);
    if (end <= 0)
        return std::nullopt;
    const PageTables tables = tablesAbove(end, laidOutTo);
    // A table whose first row is drawn on the next page, moved there whole, begins there: its
    // heading is drawn again above that row.
    if (tables.after != m_topTables.cbegin()) {
        const Table *before = measured(*(tables.after - 1));
        const int first = before ? before->table->format().headerRowCount() : 0;
        if (before && !before->movedRows.isEmpty() && before->movedRows.first().first == first
            && before->movedRows.first().second >= end && before->top < end)
            return before->top;
    }
    if (tables.after == tables.laidOut)
        return std::nullopt;
    QTextTable *table = *tables.after;
    const int metrics = metricsOf(table);
    if (metrics < 0)
        return std::nullopt;
    const Metrics &m = m_metrics.at(metrics);
    const QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    // Where the table's top would be had its rows not moved: they keep their places below it.
    const qreal movedTop = cellOrigin(layout, table->cellAt(0, 0)).y() - (m.firstRow + m.cellTopPadding);
    const int last = table->rows() - 1;
    const qreal rowAt = cellOrigin(layout, table->cellAt(last, 0)).y() - m.cellTopPadding - movedTop;
    const qreal own = contentBottom(table, last, movedTop) - rowAt + m.cellTopPadding;
    // Under the last row: its border, the spacing, the table's border, padding and margin. The
    // frame is taller than its rows by as much as they moved.
    const qreal natural = rowAt + own + 2 * m.border + m.spacing + m.padding + m.bottomMargin;
    // The frame's rectangle would lay the whole document out first: while the layout goes on,
    // its height comes from the paragraph after it.
    qreal height = 0;
    if (laidOutTo < 0) {
        height = layout->frameBoundingRect(table).height();
    } else {
        Table probe;
        probe.table = table;
        probe.metrics = metrics;
        const std::optional<QRectF> frame = earlyFrame(probe);
        if (!frame)
            return std::nullopt;
        height = frame->height();
    }
    const qreal top = movedTop - (height - natural);
    if (top >= end || movedTop - top < 1)
        return std::nullopt;
    // Never above the text of the table before it.
    if (tables.after != m_topTables.cbegin()) {
        const QTextTable *before = *(tables.after - 1);
        if (top < contentBottom(before, before->rows() - 1, 0))
            return std::nullopt;
    }
    return top;
}

std::optional<TableBorders::Stretch> TableBorders::stretchedRow(int page, qint64 laidOutTo)
{
    if (!m_stepping)
        prepare();
    const qreal pageEnd = this->pageEnd(page);
    if (pageEnd <= 0)
        return std::nullopt;
    const QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    // The table holding the page's last row: the last to begin above the page's end.
    const auto after = tablesAbove(pageEnd, laidOutTo).after;
    if (after == m_topTables.cbegin())
        return std::nullopt;
    const QTextTable *table = *(after - 1);
    const int rows = table->rows();
    const int columns = table->columns();
    // Rows drawn whole on the next page begin there.
    const Table *drawn = measured(table);
    const auto movedTop = [drawn](int row) -> std::optional<qreal> {
        if (drawn) {
            for (const auto &[r, top] : drawn->movedRows) {
                if (r == row)
                    return top;
            }
        }
        return std::nullopt;
    };
    int moved = 0;
    for (int count = rows; count > 0;) {
        const int half = count / 2;
        if (movedTop(moved + half).value_or(rowTop(layout, table, moved + half)) < pageEnd) {
            moved += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    // A heading without the row drawn under it on the next page: the table begins there
    // (tableStartedAtEnd()).
    if (moved <= 0 || moved >= rows || (movedTop(moved).has_value() && moved <= table->format().headerRowCount()))
        return std::nullopt;
    const int last = moved - 1;
    // A cell spanning rows is not the row's own.
    for (int c = 0; c < columns; ++c) {
        const QTextTableCell cell = table->cellAt(last, c);
        if (cell.row() != last || cell.rowSpan() != 1 || table->cellAt(moved, c).row() != moved)
            return std::nullopt;
    }
    const int metrics = metricsOf(table);
    if (metrics < 0)
        return std::nullopt;
    const Metrics &m = m_metrics.at(metrics);
    const qreal b = m.border;
    // As measure() reads a row the layout moved to the next page.
    const qreal absoluteY = cellOrigin(layout, table->cellAt(0, 0)).y() - (m.firstRow + m.cellTopPadding);
    const qreal rowAt = movedTop(last).value_or(cellOrigin(layout, table->cellAt(last, 0)).y() - m.cellTopPadding) - absoluteY;
    const qreal own = std::floor(contentBottom(table, last, absoluteY) - rowAt + m.cellTopPadding + 0.5);
    const qreal natural = rowAt + own + 2 * b + m.spacing;
    const qreal pageBottom = pageEnd - (m.bottomMargin + b + m.padding) - absoluteY - m.spacing - b;
    if (natural + absoluteY >= pageEnd - 1e-6 || own <= 0)
        return std::nullopt;
    // The layout stretches the row above only when the moved row's text would begin past the
    // page's bottom while the row itself begins above it; a row beginning past it just moves.
    const bool stretched = natural <= pageBottom + 1e-6 && natural + m.cellTopPadding >= pageBottom - 1e-6;
    return Stretch{absoluteY + rowAt + own, absoluteY + pageBottom, stretched ? 0 : b};
}

bool TableBorders::prepareFor(int ms)
{
    return walk(ms, -1);
}

void TableBorders::prepare()
{
    walk(-1, -1);
}

bool TableBorders::prepareAbove(int ms, int laidOutTo)
{
    return walk(ms, laidOutTo);
}

// The tables' geometry and cells, and what lies between the tables taken over, in document
// order, as far as `limit` (-1: all, once the layout has ended). Qt draws the page in the bands
// between those tables, so everything it draws there must lie in them: no floating frame, no
// frame decoration of the document, no paragraph reaching into a table.
bool TableBorders::walk(int ms, int limit)
{
    if (m_prepared)
        return true;
    const bool early = limit >= 0;
    if (early && !m_early)
        return false;
    m_stepping = m_stepping || ms >= 0;
    QElapsedTimer clock;
    clock.start();
    const auto timeUp = [&] { return ms >= 0 && clock.elapsed() >= ms; };
    const QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    if (!m_walk) {
        m_walk = std::make_unique<Walk>();
        QTextFrame *root = m_document.rootFrame();
        m_walk->it = root->begin();
        m_walk->known.objects = hasObjects(m_document);
        const QTextFrameFormat rootFormat = root->frameFormat();
        bool possible = rootFormat.background().style() == Qt::NoBrush && rootFormat.border() <= 0;
        for (QTextFrame *frame : root->childFrames())
            possible = possible && frame->frameFormat().position() == QTextFrameFormat::InFlow;
        m_walk->possible = possible;
        // The layout clips paragraphs to the root frame's inside: as wide as the page until known.
        m_frameClip = QRectF(0, 0, m_document.pageSize().width(), std::numeric_limits<qreal>::max());
    }
    Walk &w = *m_walk;
    while (!w.it.atEnd()) {
        if (timeUp())
            return false;
        QTextFrame *frame = w.it.currentFrame();
        const QTextBlock block = frame ? m_document.findBlock(frame->lastPosition() + 1) : w.it.currentBlock();
        // What is read must be laid out: a table and the paragraph after it, which places its end.
        if (early && block.position() + block.length() > limit)
            return true;
        if (!frame) {
            if (!blankBlock(block, w.known.blocks, w.known.chars, w.known.objects)) {
                w.drawnBefore = true;
                w.gapBlocks.append(layout->blockBoundingRect(block));
            }
        } else if (m_measured < m_tables.size() && m_tables.at(m_measured).table == frame) {
            if (!takeMeasure(m_measured, early))
                return false;
        } else {
            w.drawnBefore = true;
        }
        ++w.it;
    }
    if (early)
        return true;   // the rest once the layout has ended
    if (!m_walked) {
        m_walked = true;
        for (const QRectF &rect : std::as_const(w.gapBlocks)) {
            if (!withinGap(rect, w.gapTop, std::numeric_limits<qreal>::max()))
                drawCellsWithQt();
        }
        if (w.possible)
            m_drawnBefore.append(w.drawnBefore);
        m_frameClip = layout->frameBoundingRect(m_document.rootFrame());
    }
    restoreGivenBack();
    checkEarly();
    m_walk.reset();
    m_prepared = true;
    return true;
}

int TableBorders::walkedTo() const
{
    if (m_prepared)
        return std::numeric_limits<int>::max();
    if (!m_walk || m_walk->it.atEnd())
        return m_walk ? m_document.characterCount() : 0;
    const QTextFrame *frame = m_walk->it.currentFrame();
    return frame ? frame->firstPosition() - 1 : m_walk->it.currentBlock().position();
}

// Measures table `index` of m_tables, the next in the walk, and makes its cells; false when it
// cannot be read before the layout has ended (the rest is then read once it has).
bool TableBorders::takeMeasure(qsizetype index, bool early)
{
    Walk &w = *m_walk;
    Table &t = m_tables[index];
    const std::optional<QRectF> frame = early ? earlyFrame(t) : m_document.documentLayout()->frameBoundingRect(t.table);
    if (!frame) {
        m_early = false;
        return false;
    }
    if (!measure(t, *frame, t.plainContent && w.possible)) {
        // While the layout goes on, its format goes back at once: the layout redoes only the
        // little laid out past it, where a change after the end would lay the rest out again.
        ++m_measured;
        giveBack(index, early ? GiveBack::Laying : GiveBack::Later);
        w.drawnBefore = true;
        return true;
    }
    ++m_measured;
    t.frame = *frame;
    t.early = early;
    if (!t.plainContent || !w.possible) {
        t.keepForDrawing();
        w.drawnBefore = true;
        return true;
    }
    for (const QRectF &rect : std::as_const(w.gapBlocks)) {
        if (!withinGap(rect, w.gapTop, t.area.top())) {
            if (!t.movedRows.isEmpty() && !measure(t, *frame, false)) {
                giveBack(index, early ? GiveBack::Laying : GiveBack::Later);
                drawCellsWithQt();
                w.drawnBefore = true;
                return true;
            }
            t.keepForDrawing();
            drawCellsWithQt();
            w.drawnBefore = true;
            return true;
        }
    }
    w.gapBlocks.clear();
    m_cellTables.append(int(index));
    m_drawnBefore.append(w.drawnBefore);
    w.drawnBefore = false;
    w.gapTop = t.area.bottom();
    makeCells(t);
    return true;
}

// Qt draws every table's cells from now on; their borders are still drawn here, with the others.
void TableBorders::drawCellsWithQt()
{
    if (m_walk)
        m_walk->possible = false;
    for (int index : std::as_const(m_cellTables)) {
        Table &t = m_tables[index];
        t.interleaved = false;
        // Qt draws a row's cells where it laid them out.
        if (!t.movedRows.isEmpty()) {
            if (measure(t, t.frame, false))
                t.keepForDrawing();
            else
                giveBack(index, GiveBack::Later);
        }
    }
    m_cellTables.clear();
    m_drawnBefore.clear();
}

// Table `index`, not one whose cells are drawn here, gets its own format back, and Qt's
// painting: its geometry does not add up. Once the layout has ended, each change lays the rest
// of the document out again (a second or so for a long report): hence one change for all.
void TableBorders::giveBack(qsizetype index, GiveBack when)
{
    Table &t = m_tables[index];
    if (when == GiveBack::Later) {
        m_restoring.append(index);
    } else {
        // A change while the layout goes on is laid out as far as the layout got and a little
        // further, where paragraphs not laid out yet are only moved and so keep no lines: from
        // the table on, everything counts as changed and is laid out afresh (one change).
        QTextCursor edit(&m_document);
        edit.beginEditBlock();
        t.table->setFormat(m_formats.at(t.metrics).toTableFormat());
        if (when == GiveBack::Laying) {
            const int from = t.table->firstPosition() - 1;
            m_document.markContentsDirty(from, m_document.characterCount() - from);
        }
        edit.endEditBlock();
    }
    t.edges = {};
    t.repeats = {};
    t.heading = {};
    t.movedRows = {};
    t.cellsMade = false;
    t.keepForDrawing();
    t.plainContent = false;
    t.givenBack = true;
    // Tables follow each other down the document, those given back too.
    t.top = t.bottom = index > 0 ? m_tables.at(index - 1).bottom : 0;
    if (when == GiveBack::Now)
        m_document.pageCount();
}

// The formats of the tables given back later, in one change. Their geometry stays as it was
// read, and so should the tables' after them: checkEarly() reads those again.
void TableBorders::restoreGivenBack()
{
    if (m_restoring.isEmpty())
        return;
    QTextCursor edit(&m_document);
    edit.beginEditBlock();
    for (qsizetype index : std::as_const(m_restoring)) {
        const Table &t = m_tables.at(index);
        t.table->setFormat(m_formats.at(t.metrics).toTableFormat());
    }
    edit.endEditBlock();
    for (qsizetype i = m_restoring.first() + 1; i < m_measured; ++i)
        m_tables[i].early = true;
    m_restoring.clear();
    m_document.pageCount();
}

// Tables read before the layout had ended are measured again where the layout ended otherwise
// (their cells moved with them); after a table given back, every table that follows is.
void TableBorders::checkEarly()
{
    const QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    bool moved = false;
    for (qsizetype i = 0; i < m_measured; ++i) {
        Table &t = m_tables[i];
        if (t.givenBack || (!t.early && !moved))
            continue;
        const QRectF frame = layout->frameBoundingRect(t.table);
        t.early = false;
        if (!moved && same(frame.x(), t.frame.x()) && same(frame.y(), t.frame.y()) && same(frame.width(), t.frame.width())
            && same(frame.height(), t.frame.height()))
            continue;
        const bool cells = m_cellTables.contains(int(i));
        if (measure(t, frame, cells)) {
            t.frame = frame;
            if (cells)
                remakeCells(t);
            t.keepForDrawing();
            continue;
        }
        // What lies between the tables is not read again: Qt draws every cell.
        drawCellsWithQt();
        giveBack(i);
        moved = true;
    }
}

// A table's cells and paragraphs as they are drawn.
void TableBorders::makeCells(Table &t)
{
    t.firstCell = int(m_cells.size());
    for (int i = 0; i < t.cellRects.size(); ++i) {
        const CellContent &content = t.content.at(i);
        Cell c;
        placeCell(t, i, c);
        c.background = content.background;
        t.interleaved = t.interleaved || c.background.isValid();
        c.firstBlock = int(m_blocks.size());
        QTextBlock block = content.first;
        for (int n = 0; n < content.blocks; ++n, block = block.next()) {
            const int format = block.blockFormatIndex();
            auto fill = m_blockFills.constFind(format);
            if (fill == m_blockFills.cend())
                fill = m_blockFills.insert(format, fillOf(block.blockFormat().background()));
            // An empty line draws nothing without a selection.
            if (!block.isVisible() || (block.length() == 1 && !fill->isValid()))
                continue;
            Block b;
            b.layout = block.layout();
            b.rect = blockRect(b.layout, c.origin);
            b.background = *fill;
            t.interleaved = t.interleaved || b.background.isValid();
            m_blocks.append(b);
        }
        c.endBlock = int(m_blocks.size());
        m_cells.append(c);
    }
    t.endCell = int(m_cells.size());
    keepTableEdges(t);
    t.keepForDrawing();
}

// makeCells() again for the table's new geometry: its cells and paragraphs keep their order.
void TableBorders::remakeCells(Table &t)
{
    for (int i = 0; i < t.cellRects.size(); ++i) {
        Cell &c = m_cells[t.firstCell + i];
        placeCell(t, i, c);
        for (int bi = c.firstBlock; bi < c.endBlock; ++bi)
            m_blocks[bi].rect = blockRect(m_blocks.at(bi).layout, c.origin);
    }
    keepTableEdges(t);
}

// The cells' borders are drawn from their rectangles from now on.
void TableBorders::keepTableEdges(Table &t)
{
    t.edges.resize(t.tableEdges);
    t.cellsMade = true;
}

// A cell's border as measure() adds it for the table.
void TableBorders::cellEdges(const Table &t, const Cell &c, bool heading, QList<Edge> &edges, qreal down)
{
    const qreal b = m_metrics.at(t.metrics).border;
    addBorder(edges, QRectF(c.rect.left() - b, c.rect.top() + down - b, c.rect.width() + b, c.rect.height() + b),
              heading ? t.headingTopMargin : t.cellTopMargin, t.cellBottomMargin, b, inverted(t.style), t.borderBrush);
}

// Cell `i` of the table where measure() put it.
void TableBorders::placeCell(const Table &t, int i, Cell &c) const
{
    const Metrics &m = m_metrics.at(t.metrics);
    c.rect = t.cellRects.at(i);
    c.origin = c.rect.topLeft() + QPointF(m.cellLeftPadding, m.cellTopPadding - t.lifts.value(i, 0));
}

int TableBorders::cellTableCount() const
{
    return int(m_cellTables.size());
}

void drawLinesWithin(QPainter &painter, const QTextLayout &layout, const QPointF &origin, const QRectF &clip)
{
    const QPointF position = origin + layout.position();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal top = position.y() + line.y();
        if (top > clip.bottom())
            break;
        if (top + line.height() < clip.top())
            continue;
        line.draw(&painter, position);
    }
    // Qt's own draw() frees the layout's shaping data afterwards (unless it is cached), which
    // keeps a long report's memory bounded: one whose clip lies above every line draws nothing
    // and frees it.
    if (!layout.cacheEnabled())
        layout.draw(&painter, origin, {}, QRectF(position.x(), position.y() - 2, 1, 1));
}

namespace {
// The paragraphs of one flow (a cell's, a frame's) from `it` on, as addParagraphsAcross() takes them.
void addFlowAcross(const QAbstractTextDocumentLayout *layout, QTextFrame::iterator it, qreal y, QList<QTextBlock> &out)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            // Its first paragraph's top (frameBoundingRect() would lay the whole document out).
            if (layout->blockBoundingRect(frame->document()->findBlock(frame->firstPosition())).top() >= y)
                return;   // the flow goes on down
            addParagraphsAcross(frame, y, out);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout *text = block.layout();
        if (!text || text->lineCount() == 0 || !block.isVisible())
            continue;
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() >= y)
            return;
        // Qt draws a paragraph that meets its clip, and its last line wholly above the clip with it.
        const QTextLine first = text->lineAt(0);
        if (rect.bottom() >= y && rect.top() + first.y() + first.height() < y)
            out.append(block);
    }
}

// Draws `block` (its layout placed at `origin`) within `clip` as Qt's layout draws a paragraph,
// but for the lines outside the clip: the background, the text, a ruler under it. A list's marker
// goes with the first line, above the clip.
void drawParagraphAcross(QPainter &painter, const QTextBlock &block, const QPointF &origin, const QRectF &clip,
                         const QPalette &palette)
{
    const QTextLayout &text = *block.layout();
    const QRectF rect = text.boundingRect().translated(origin + text.position());
    const QTextBlockFormat format = block.blockFormat();
    const QBrush background = format.background();
    painter.save();
    if (background.style() != Qt::NoBrush) {
        painter.setBrushOrigin(rect.topLeft());
        painter.fillRect(rect, background);
    }
    painter.setPen(palette.color(QPalette::Text));
    drawLinesWithin(painter, text, origin, clip);
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        const qreal width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(rect.width());
        painter.setPen(palette.color(QPalette::Dark));
        const qreal middle = rect.left() + rect.width() / 2;
        painter.drawLine(QLineF(middle - width / 2, rect.bottom(), middle + width / 2, rect.bottom()));
    }
    painter.restore();
}

// Keeps paragraphs from Qt's drawing while it lasts.
class HiddenFromQt
{
public:
    explicit HiddenFromQt(QList<QTextBlock> blocks) : m_blocks(std::move(blocks))
    {
        for (QTextBlock &block : m_blocks)
            block.setVisible(false);
    }
    ~HiddenFromQt()
    {
        for (QTextBlock &block : m_blocks)
            block.setVisible(true);
    }
    HiddenFromQt(const HiddenFromQt &) = delete;
    HiddenFromQt &operator=(const HiddenFromQt &) = delete;

private:
    QList<QTextBlock> m_blocks;
};
} // namespace

void addParagraphsAcross(QTextFrame *frame, qreal y, QList<QTextBlock> &out)
{
    const QAbstractTextDocumentLayout *layout = frame->document()->documentLayout();
    auto *table = qobject_cast<QTextTable *>(frame);
    if (!table) {
        addFlowAcross(layout, frame->begin(), y, out);
        return;
    }
    // The rows around the last whose first cell begins above `y`: a row moved to the next page
    // begins above its first line.
    const QTextDocument *document = frame->document();
    const auto cellTop = [&](int row) {
        return layout->blockBoundingRect(document->findBlock(table->cellAt(row, 0).firstPosition())).top();
    };
    int low = 0, high = table->rows();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (cellTop(middle) < y)
            low = middle + 1;
        else
            high = middle;
    }
    QList<int> seen;
    for (int row = std::max(0, low - 1); row <= std::min(low, table->rows() - 1); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (seen.contains(cell.firstPosition()))
                continue;   // spanning columns or rows
            seen.append(cell.firstPosition());
            addFlowAcross(layout, cell.begin(), y, out);
        }
    }
}

// Whether `block` is in a table whose cells are drawn here on the page `view`.
bool TableBorders::paintsCellsOf(const QTextBlock &block, const QRectF &view) const
{
    const QTextFrame *frame = m_document.frameAt(block.position());
    while (frame && frame->parentFrame() && frame->parentFrame() != m_document.rootFrame())
        frame = frame->parentFrame();
    auto it = std::partition_point(m_cellTables.cbegin(), m_cellTables.cend(), [&](int index) {
        return m_tables.at(index).area.bottom() < view.top();
    });
    for (; it != m_cellTables.cend() && m_tables.at(*it).area.top() <= view.bottom(); ++it) {
        if (m_tables.at(*it).table == frame)
            return true;
    }
    return false;
}

void TableBorders::paintPage(QPainter &painter, const QAbstractTextDocumentLayout::PaintContext &context,
                             const QTextBlock &across, const QList<QTextBlock> &inFrames)
{
    if (!m_stepping)
        prepare();
    if (!m_restoring.isEmpty()) {
        restoreGivenBack();
        checkEarly();
    }
    QAbstractTextDocumentLayout *layout = m_document.documentLayout();
    const QRectF view = context.clip;
    // Qt skips a frame that ends above its clip or starts below it; a band keeps this much
    // away from the tables drawn here.
    constexpr qreal apart = 1.0 / 256;
    QAbstractTextDocumentLayout::PaintContext band = context;
    auto drawBand = [&](qreal top, qreal bottom) {
        if (bottom <= top)
            return;   // an empty clip would be no clip at all
        band.clip = QRectF(view.left(), top, view.width(), bottom - top);
        layout->draw(&painter, band);
    };
    const bool plain = view.isValid() && context.selections.isEmpty() && context.cursorPosition == -1;
    // Paragraphs of frames going on from the page above: Qt would draw each with its line above
    // the page, as it does the top-level one; they are drawn here once Qt has drawn the rest.
    QList<QTextBlock> framed;
    if (plain) {
        const bool cellsHere = !m_cellTables.isEmpty();
        for (const QTextBlock &block : inFrames) {
            if (!cellsHere || !paintsCellsOf(block, view))
                framed.append(block);
        }
    }
    std::optional<HiddenFromQt> hidden;
    if (!framed.isEmpty())
        hidden.emplace(framed);
    const auto drawFramed = [&] {
        hidden.reset();
        for (const QTextBlock &block : std::as_const(framed)) {
            const QPointF origin = layout->blockBoundingRect(block).topLeft() - block.layout()->position();
            drawParagraphAcross(painter, block, origin, view, context.palette);
        }
    };
    // Qt draws the document from here down.
    qreal top = view.top();
    if (plain && across.isValid() && across.layout()) {
        drawParagraphAcross(painter, across, QPointF(), view, context.palette);
        top = across.layout()->boundingRect().translated(across.layout()->position()).bottom() + apart;
    }
    // Cells are drawn here without selections or a cursor.
    if (m_cellTables.isEmpty() || !plain) {
        if (top > view.top())
            drawBand(top, view.bottom());
        else
            layout->draw(&painter, context);
        drawFramed();
        paintBorders(painter, view);
        return;
    }
    const auto first = std::partition_point(m_cellTables.cbegin(), m_cellTables.cend(), [&](int index) {
        return m_tables.at(index).area.bottom() < view.top();
    });
    qsizetype i = first - m_cellTables.cbegin();
    for (; i < m_cellTables.size(); ++i) {
        const QRectF &area = m_tables.at(m_cellTables.at(i)).area;
        if (area.top() > view.bottom())
            break;
        if (m_drawnBefore.at(i))
            drawBand(top, area.top() - apart);
        top = qMax(top, area.bottom() + apart);
    }
    // Past the last table read while the layout goes on, Qt may draw anything.
    if (m_drawnBefore.value(i, true))
        drawBand(top, view.bottom());
    drawFramed();

    painter.save();
    paintCells(painter, view, view & m_frameClip, context.palette.color(QPalette::Text));
    painter.restore();
    paintBorders(painter, view);
}

// As the layout draws a table's background and its cells when nothing is selected: the cells'
// backgrounds (cut at page ends when a cell spans pages), then each paragraph's background and
// text layout.
void TableBorders::paintCells(QPainter &painter, const QRectF &view, const QRectF &clip, const QColor &text)
{
    const auto first = std::partition_point(m_cellTables.cbegin(), m_cellTables.cend(), [&](int index) {
        return m_tables.at(index).area.bottom() < view.top();
    });
    QList<Edge> edges;
    for (auto it = first; it != m_cellTables.cend(); ++it) {
        const Table &t = m_tables.at(*it);
        if (t.area.top() > view.bottom())
            break;
        if (t.background.isValid())
            painter.fillRect(t.backgroundRect, QBrush(t.background));
        if (t.interleaved)
            paintEdges(painter, t.edges.constData(), t.edges.constData() + t.tableEdges);
        // The heading again on each further page, before the rows.
        const int headingEnd = t.firstCell + t.headingCells;
        for (qreal down : std::as_const(t.repeats)) {
            for (int ci = t.firstCell; ci < headingEnd; ++ci)
                paintCell(painter, t, m_cells.at(ci), true, down, view, clip, text, edges);
        }
        for (int ci = t.firstCell; ci < t.endCell; ++ci)
            paintCell(painter, t, m_cells.at(ci), ci < headingEnd, 0, view, clip, text, edges);
    }
}

// One cell, `down` lower than the layout placed it.
void TableBorders::paintCell(QPainter &painter, const Table &t, const Cell &cell, bool heading, qreal down,
                             const QRectF &view, const QRectF &clip, const QColor &text, QList<Edge> &edges)
{
    const Metrics &m = m_metrics.at(t.metrics);
    const qreal b = m.border;
    const QRectF rect = cell.rect.translated(0, down);
    if (!rect.adjusted(-b, -b, b, b).intersects(view))
        return;
    if (t.interleaved) {
        edges.clear();
        cellEdges(t, cell, heading, edges, down);
        paintEdges(painter, edges.constData(), edges.constData() + edges.size());
    }
    if (cell.background.isValid()) {
        const qreal pageHeight = m_document.pageSize().height();
        const qreal cellTop = heading ? t.headingTopMargin : t.cellTopMargin;
        const qreal cellBottom = m.bottomMargin + m.padding + m.spacing + 2 * b;
        const int topPage = pageHeight > 0 ? int(rect.top() / pageHeight) : 0;
        const int bottomPage = pageHeight > 0 ? int(rect.bottom() / pageHeight) : 0;
        if (topPage == bottomPage) {
            painter.fillRect(rect, QBrush(cell.background));
        } else {
            for (int page = topPage; page <= bottomPage; ++page) {
                QRectF clipped = rect.toRect();
                clipped.setTop(qMax(clipped.top(), qMax(page * pageHeight + cellTop, view.top())));
                clipped.setBottom(qMin(clipped.bottom(), qMin((page + 1) * pageHeight - cellBottom, view.bottom())));
                if (clipped.bottom() > clipped.top())
                    painter.fillRect(clipped, QBrush(cell.background));
            }
        }
    }
    const QPointF origin = cell.origin + QPointF(0, down);
    for (int bi = cell.firstBlock; bi < cell.endBlock; ++bi) {
        const Block &block = m_blocks.at(bi);
        if (block.rect.bottom() + down < view.top() || block.rect.top() + down > view.bottom())
            continue;
        if (block.background.isValid())
            painter.fillRect(block.rect.translated(0, down), QBrush(block.background));
        painter.setPen(text);
        drawLinesWithin(painter, *block.layout, origin, clip);
    }
}

void TableBorders::paintBorders(QPainter &painter, const QRectF &view)
{
    if (m_tables.isEmpty())
        return;
    // Top-level tables follow each other down the document (those measured).
    const auto end = m_tables.cbegin() + m_measured;
    auto first = std::partition_point(m_tables.cbegin(), end, [&view](const Table &t) { return t.bottom < view.top(); });
    QList<QList<QRectF>> byColour(m_colours.size());
    QList<Edge> cells;
    for (auto it = first; it != end && it->top <= view.bottom(); ++it) {
        if (it->interleaved)
            continue;
        for (const Edge &edge : it->edges)
            byColour[edge.colour].append(edge.rect);
        cells.clear();
        // The heading again on each further page, where its cells show (as Qt tests them).
        const qreal b = m_metrics.at(it->metrics).border;
        for (qreal down : it->repeats) {
            for (const QRectF &rect : it->heading) {
                Cell cell;
                cell.rect = rect.translated(0, down);
                if (cell.rect.adjusted(-b, -b, b, b).intersects(view))
                    cellEdges(*it, cell, true, cells);
            }
        }
        if (it->cellsMade) {
            const int headingEnd = it->firstCell + it->headingCells;
            for (int ci = it->firstCell; ci < it->endCell; ++ci)
                cellEdges(*it, m_cells.at(ci), ci < headingEnd, cells);
        }
        for (const Edge &edge : std::as_const(cells))
            byColour[edge.colour].append(edge.rect);
    }
    EdgeFill edges(painter);
    for (int i = 0; i < byColour.size(); ++i) {
        if (byColour.at(i).isEmpty())
            continue;
        edges.setColour(m_colours.at(i));
        // One fill per edge, as Qt draws them: PDF viewers snap a lone rectangle to the pixel
        // grid, but blur the edges of a path of many.
        for (const QRectF &rect : std::as_const(byColour.at(i)))
            edges.fill(rect);
    }
}

// Edges as paintBorders() draws them, in their order.
void TableBorders::paintEdges(QPainter &painter, const Edge *from, const Edge *to)
{
    if (from >= to)
        return;
    EdgeFill fill(painter);
    for (const Edge *edge = from; edge != to; ++edge) {
        fill.setColour(m_colours.at(edge->colour));
        fill.fill(edge->rect);
    }
}
