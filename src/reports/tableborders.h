#pragma once

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QTextBlock>
#include <QTextFormat>
#include <QTextFrame>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

class QPaintDevice;
class QPainter;
class QTextDocument;
class QTextLayout;
class QTextTable;

// The borders of a document's tables, drawn as Qt's text layout draws them but in one pass per
// page, grouped by colour: Qt's own drawing changes the painter's state for every edge of every
// cell, which made a printout of many tables several times slower than its layout.
//
// Made before the document is laid out: the top-level tables whose borders can be drawn here
// are laid out exactly as before but paint no border of their own (the border style goes, and
// where a probe shows the same geometry the border's room moves into the cell spacing, so Qt
// does not walk the edges at all). Their geometry is read from the finished layout; a table
// whose geometry does not add up gets its own format, and Qt's border painting, back.
//
// The cells of those tables are drawn here too where their content is plain text (Qt's table
// painter copies each cell's format a dozen times per page): Qt draws only the bands of a page
// outside them, and their backgrounds and text layouts are drawn as Qt draws them. A table
// holding anything else (objects but pictures, lists, rules, frames, patterned backgrounds) is
// drawn by Qt, but for its borders.
// Draws the lines of `layout` (placed at `origin`) that meet `clip`, as QTextLayout::draw() does
// without a selection. That one also draws the line just above the first that meets its clip:
// the painter's clip hides it, but a PDF keeps its text, so a paragraph going on from the page
// before would repeat its line there for search and copy.
void drawLinesWithin(QPainter &painter, const QTextLayout &layout, const QPointF &origin, const QRectF &clip);

// Adds the paragraphs inside `frame` (a table's cells, a frame's flow, the frames within them; the
// layout finished there) that Qt would draw with a line wholly above `y`, a clip's top.
void addParagraphsAcross(QTextFrame *frame, qreal y, QList<QTextBlock> &out);

class TableBorders
{
public:
    enum class Steps { AtOnce, Later };
    // `device` is the device the document will be laid out for. With Steps::Later the tables are
    // taken over by takeFor(), which must end before the document is laid out.
    TableBorders(QTextDocument &document, QPaintDevice *device, Steps steps = Steps::AtOnce);

    // Takes the tables over for about `ms` milliseconds (unbounded with -1); true once done.
    bool takeFor(int ms);

    // After layout and before the first page is drawn: reads the tables' geometry (once).
    void prepare();
    // prepare() in steps of about `ms` milliseconds (unbounded with -1), true once done; what is
    // left is done by prepare() or the first page drawn. A table whose geometry does not add up
    // gets its own format back, and the layout redoes it.
    bool prepareFor(int ms);
    // While the document is laid out in steps: prepares, for about `ms` milliseconds, what lies
    // before position `laidOutTo` (all before it laid out); true once it all is. Pages wholly
    // above it can then be drawn; the first page drawn no longer prepares the rest, and
    // prepareFor() ends the work once the layout has ended (what was read before the end and
    // came out otherwise is read again). False from the first table that cannot be read before
    // the layout ends.
    bool prepareAbove(int ms, int laidOutTo);
    // Whether prepareAbove() can still go on.
    bool readsEarly() const { return m_early && !m_prepared; }
    // Everything before this position is prepared.
    int walkedTo() const;
    // The tables whose borders are drawn here.
    int tableCount() const
    {
        return int(std::count_if(m_tables.cbegin(), m_tables.cend(), [](const Table &t) { return !t.givenBack; }));
    }
    // The tables whose cells are drawn here (after prepare()).
    int cellTableCount() const;
    // Paints the part of the document in `context.clip` (document coordinates, the painter
    // translated as for QAbstractTextDocumentLayout::draw): everything the layout would draw.
    // With a selection or a cursor, Qt draws the cells. `across`: a top-level paragraph that goes
    // on from above the clip's top into it, whose lines in the clip are drawn here (see
    // drawLinesWithin()); none when invalid. `inFrames`: the paragraphs of frames going on from
    // above the clip's top into it (addParagraphsAcross()), which Qt does not draw either.
    void paintPage(QPainter &painter, const QAbstractTextDocumentLayout::PaintContext &context,
                   const QTextBlock &across = {}, const QList<QTextBlock> &inFrames = {});

    // Where the layout moves a table's row to the next page, it stretches the row above down to
    // the page's end, its border and background with it; where the row moved for want of room
    // for its cell spacing and borders, the row above keeps its height and the table's lower
    // edges still end at the page's end. For the end of page `page` (from 0): the end the last
    // row's cells have of their own (document coordinates), the end the layout gives stretched
    // cells there, and the row border drawn under the row's own end when it was not stretched.
    // Only tables ending before `laidOutTo` (-1: all laid out) are looked at.
    struct Stretch
    {
        qreal own = 0;
        qreal drawn = 0;
        qreal rowBorder = 0;
    };
    std::optional<Stretch> stretchedRow(int page, qint64 laidOutTo);
    // Where the layout begins a table above the end of page `page` but moves all its rows to the
    // next page, it still draws the start of the table's frame there: its top (document
    // coordinates), under which the page holds nothing more. Tables as for stretchedRow().
    std::optional<qreal> tableStartedAtEnd(int page, qint64 laidOutTo);

private:
    // Formats seen once, with their verdicts: a document shares a few among many paragraphs.
    struct ContentFormats
    {
        QHash<int, bool> blocks, chars;
        bool objects = true;   // whether the document holds any inline object, whose runs are then looked at
        QHash<int, std::optional<QColor>> cells;   // none: not drawn here
    };

    struct Edge
    {
        QRectF rect;
        int colour;   // index in m_colours
    };

    // What Qt derives from a table's format in device units, measured on a small table.
    struct Metrics
    {
        qreal border = 0, spacing = 0, padding = 0;
        qreal leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
        qreal firstColumn = 0, firstRow = 0;   // cell (0, 0) from the table's top left
        qreal cellLeftPadding = 0, cellTopPadding = 0;
        bool valid = false;
        QTextTableFormat layoutFormat;   // what the tables get in the document: no border painting
    };
    // A paragraph of a cell: its layout drawn at its cell's origin.
    struct Block
    {
        const QTextLayout *layout = nullptr;
        QRectF rect;          // what it covers, in document coordinates
        QColor background;    // invalid: none
    };
    struct Cell
    {
        QRectF rect;          // as the layout's cell rectangle, in document coordinates
        QPointF origin;       // where its paragraphs' layouts are placed from
        QColor background;    // invalid: none
        int firstBlock = 0, endBlock = 0;
    };
    struct CellContent
    {
        QTextBlock first;   // its paragraphs, one after the other
        int blocks = 0;
        QColor background;
    };
    struct Table
    {
        QTextTable *table = nullptr;
        QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
        int metrics = -1;
        qreal top = 0, bottom = 0;   // extent of its edges
        // Its edges; once its cells are made, only its own border's: its cells' borders come from
        // their rectangles as they are drawn (a long report has millions of edges).
        QList<Edge> edges;
        bool cellsMade = false;
        qreal cellTopMargin = 0, cellBottomMargin = 0;   // for its cells' borders, as addBorder() takes them
        // Its heading rows' cells (the first in its cells' order), which Qt draws again at the top
        // of each further page the table spans, `repeats` lower; their borders and backgrounds
        // end at the page's top margin without the heading's height, which the others' include.
        int headingCells = 0;
        QList<QRectF> heading;   // their rectangles
        qreal headingTopMargin = 0;
        QList<qreal> repeats;
        QBrush borderBrush;
        bool plainContent = false;   // its cells hold only text that can be drawn here
        QRectF area;                 // the frame as the layout places it for drawing
        QRectF backgroundRect;
        QColor background;           // invalid: none
        QList<CellContent> content;   // each cell's, in the order of cellRects, until prepared
        QList<QRectF> cellRects;      // the cells' rectangles in document coordinates, until prepared
        bool interleaved = false;     // backgrounds meet the edges: drawn cell by cell, in Qt's order
        int tableEdges = 0;           // the edges of the table's own border, first in `edges`
        int firstCell = 0, endCell = 0;
        QRectF frame;                 // as measured
        bool early = false;           // measured before the layout had ended
        // Rows the layout split at a page end, drawn whole on the next page: each with its top
        // there (document coordinates).
        QList<std::pair<int, qreal>> movedRows;
        // For each of cellRects, how far below the cell's top the layout put its first line where
        // its row moved (none when no row moved), until prepared.
        QList<qreal> lifts;
        bool givenBack = false;       // Qt paints it
        // What it keeps once its cells are made, or Qt draws them: its cell lists go (a long report
        // has hundreds of thousands of cells), its edges stay at their size.
        void keepForDrawing()
        {
            content = {};
            cellRects = {};
            lifts = {};
            edges.squeeze();
        }
    };

    struct PageTables
    {
        QList<QTextTable *>::const_iterator after, laidOut;
    };
    PageTables tablesAbove(qreal pageEnd, qint64 laidOutTo);
    qreal pageEnd(int page) const;
    int metricsOf(const QTextTable *table);
    bool collectContent(Table &table, ContentFormats &known);
    int metricsFor(const QTextFrameFormat &format);
    QTextTableFormat withoutBorderPainting(const QTextTableFormat &format, const Metrics &m, const QRectF &frame,
                                           const QPointF &secondCell);
    qreal deviceScale();
    bool walk(int ms, int limit);
    bool takeMeasure(qsizetype index, bool early);
    void drawCellsWithQt();
    // Now: the layout is redone at once; Laying: the layout still goes on, which redoes it as it
    // goes; Later: by restoreGivenBack(), with the others'.
    enum class GiveBack { Now, Laying, Later };
    void giveBack(qsizetype index, GiveBack when = GiveBack::Now);
    void restoreGivenBack();
    void checkEarly();
    std::optional<QRectF> earlyFrame(const Table &table);
    // `moveSplitRows`: rows the layout split at a page end are drawn whole on the next page,
    // where this draws their cells.
    bool measure(Table &table, const QRectF &frame, bool moveSplitRows);
    qreal contentBottom(const QTextTable *table, int row, qreal tableY);
    const Table *measured(const QTextTable *table) const;
    void makeCells(Table &table);
    void remakeCells(Table &table);
    void keepTableEdges(Table &table);
    void placeCell(const Table &table, int index, Cell &cell) const;
    void paintBorders(QPainter &painter, const QRectF &view);
    bool paintsCellsOf(const QTextBlock &block, const QRectF &view) const;
    void paintEdges(QPainter &painter, const Edge *from, const Edge *to);
    void cellEdges(const Table &table, const Cell &cell, bool heading, QList<Edge> &edges, qreal down = 0);
    void paintCell(QPainter &painter, const Table &table, const Cell &cell, bool heading, qreal down,
                   const QRectF &view, const QRectF &clip, const QColor &text, QList<Edge> &edges);
    void paintCells(QPainter &painter, const QRectF &view, const QRectF &clip, const QColor &text);
    int colourIndex(const QColor &colour);
    void addBorder(QList<Edge> &edges, const QRectF &rect, qreal topMargin, qreal bottomMargin, qreal border,
                   QTextFrameFormat::BorderStyle style, const QBrush &brush);

    QTextDocument &m_document;
    QPaintDevice *m_device;
    QList<Table> m_tables;
    qsizetype m_measured = 0;   // m_tables before this are measured (or given back)
    QList<QTextFrameFormat> m_formats;   // the looks measured, with their metrics in m_metrics
    QList<Metrics> m_metrics;
    QList<QColor> m_colours;
    // Tables whose cells are drawn here, in document order (indices in m_tables), and whether Qt
    // has something to draw before each of them (the last: after them).
    QList<int> m_cellTables;
    QList<bool> m_drawnBefore;
    QList<Cell> m_cells;
    QList<Block> m_blocks;
    QRectF m_frameClip;   // the root frame's inside, which the layout clips paragraphs to
    // The tables being taken over.
    struct Taking
    {
        QList<QTextFrame *> frames;
        qsizetype next = 0;
        QHash<int, bool> plain;
        ContentFormats content;
    };
    std::unique_ptr<Taking> m_taking;
    bool m_taken = false;
    // The walk down the document that reads the tables and what lies between them.
    struct Walk
    {
        QTextFrame::iterator it;
        ContentFormats known;
        bool possible = true;       // cells can be drawn here
        bool drawnBefore = false;   // Qt draws something since the last table drawn here
        qreal gapTop = -std::numeric_limits<qreal>::max();
        QList<QRectF> gapBlocks;    // what Qt draws in the current gap
    };
    std::unique_ptr<Walk> m_walk;
    bool m_walked = false;
    bool m_early = true;       // tables can still be read before the layout ends
    bool m_stepping = false;   // prepared in steps: a page drawn prepares nothing more
    bool m_prepared = false;
    QList<qsizetype> m_restoring;   // tables given back whose formats are still to go back
    QHash<int, QColor> m_blockFills;     // paragraph backgrounds by format
    qreal m_scale = -1;
    QList<QTextTable *> m_topTables;   // every top-level table, for the page ends
    bool m_topTablesKnown = false;
};
