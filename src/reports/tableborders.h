#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QTextFormat>

class QPaintDevice;
class QPainter;
class QTextDocument;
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
class TableBorders
{
public:
    // `device` is the device the document will be laid out for.
    TableBorders(QTextDocument &document, QPaintDevice *device);

    // After layout and before the first page is drawn: reads the tables' geometry (once).
    void prepare();
    // The tables whose borders are drawn here.
    int tableCount() const { return int(m_tables.size()); }
    // Paints the borders crossing `view` (document coordinates, as the layout's paint context),
    // after the layout has drawn the page.
    void paint(QPainter &painter, const QRectF &view);

private:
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
    struct Table
    {
        QTextTable *table = nullptr;
        QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
        int metrics = -1;
        qreal top = 0, bottom = 0;   // extent of its edges
        QList<Edge> edges;
    };

    int metricsFor(const QTextFrameFormat &format);
    QTextTableFormat withoutBorderPainting(const QTextTableFormat &format, const Metrics &m, const QRectF &frame,
                                           const QPointF &secondCell);
    qreal deviceScale();
    bool measure(Table &table);
    int colourIndex(const QColor &colour);
    void addBorder(Table &table, const QRectF &rect, qreal topMargin, qreal bottomMargin, qreal border,
                   QTextFrameFormat::BorderStyle style, const QBrush &brush);

    QTextDocument &m_document;
    QPaintDevice *m_device;
    QList<Table> m_tables;
    QList<QTextFrameFormat> m_formats;   // the looks measured, with their metrics in m_metrics
    QList<Metrics> m_metrics;
    QList<QColor> m_colours;
    bool m_prepared = false;
    qreal m_scale = -1;
};
