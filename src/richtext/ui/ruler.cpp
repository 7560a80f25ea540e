/*
 * Draws a strip over the text view with the current paragraph's indents, tab stops and, in a
 * table, the column borders of the cursor's row, and lets the mouse move them. No copy of the
 * paragraph is held: painting, hit testing and dropping each read the geometry again from the
 * view's cursor and layout. A press picks the part under the pointer, moves change only the drag
 * state, which painting shows as a preview, and the release writes the result into the document.
 * The exception is a click on the bare face, which puts a new stop into the document at the press.
 */
#include "richtext/ui/ruler.h"

#include "controls/core/plaintooltip.h"
#include "richtext/richdocument.h"
#include "richtext/ui/richtextview.h"
#include "shell/texts.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextTable>
#include <QToolTip>

using RichText::RulerTab;
using RichText::TabAlign;

namespace {
// The white face covers y 3 to 18 of the 23 pixel strip; the first line's mark starts above it,
// and the default stops and the left indent's box reach below it.
constexpr int FaceTop = 3;
constexpr int FaceBottom = 19;
constexpr int Grip = 4;            // half width of an indent mark
// Least distance a dragged border keeps from its neighbours, measured border to border, before
// cell spacing is taken off.
constexpr int MinColumnWidth = 8;
constexpr qreal MarginCm = 2.54;
const QColor Background(244, 244, 244);
const QColor Silver(192, 192, 192);
const QColor Marks(96, 96, 96);

QString tabHint(TabAlign align)
{
    switch (align) {
    case TabAlign::Center: return uiText("Ruler - Hint Tab Center", "Center aligned tab");
    case TabAlign::Right: return uiText("Ruler - Hint Tab Right", "Right aligned tab");
    case TabAlign::Decimal: return uiText("Ruler - Hint Tab Decimal", "Decimal aligned tab");
    case TabAlign::WordBar: return uiText("Ruler - Hint Tab Word Bar", "Word Bar aligned tab");
    case TabAlign::Left: break;
    }
    // Left ends up here by its break, as does a value outside the enum, so a hint is returned in
    // each case.
    return uiText("Ruler - Hint Tab Left", "Left aligned tab");
}
} // namespace

// The ruler caches nothing about the text, so it has to repaint whenever the cursor, the scroll
// position, the contents or the laid-out size changes.
Ruler::Ruler(RichTextView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("ruler"));
    setFixedHeight(23);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Ruler"));
    connect(view, &QTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    auto follow = [this](QTextDocument *document) {
        if (!document)
            return;
        connect(document, &QTextDocument::contentsChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
        // A change of layout alone can move column borders and the text width, so the layout's
        // size signal is followed as well as the contents.
        connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                qOverload<>(&QWidget::update), Qt::UniqueConnection);
    };
    follow(view->document());
}

// Gives the left edge and width of the current paragraph's text area in ruler coordinates. With no
// view or document the block stays invalid, which is what callers test before using the rest.
Ruler::Area Ruler::area() const
{
    Area a;
    if (!m_view || !m_view->document())
        return a;
    const QTextDocument *document = m_view->document();
    // A long paragraph's pieces show its own margins and tabs, those of its start.
    a.block = RichText::paragraphStart(m_view->textCursor().block());
    const QWidget *viewport = m_view->viewport();
    // The viewport and the ruler are related through their common window, so both must sit in the
    // same one. Scrolling right by 30 moves the text, and so this origin, 30 to the left.
    const int viewX = viewport->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x()
        - m_view->horizontalScrollBar()->value();
    const qreal margin = document->documentMargin();
    // A document with no width set reports a text width of -1; the viewport's width stands in for
    // it.
    const qreal textWidth = document->textWidth() > 0 ? document->textWidth() : viewport->width();
    a.left = viewX + margin;
    a.width = qMax<qreal>(0, textWidth - 2 * margin);
    // Inside a table the paragraph's area is its cell, read from the laid-out lines.
    const QTextLayout *layout = a.block.layout();
    // The first line is read below, so a block not laid out yet keeps the full-page area worked
    // out above.
    if (layout && layout->lineCount() > 0 && a.block.isValid() && QTextCursor(a.block).currentTable()) {
        const QRectF bounds = document->documentLayout()->blockBoundingRect(a.block);
        const QTextLine line = layout->lineAt(0);
        // The block's rectangle starts where its lines start, which includes the indents. Taking
        // off the layout's own x leads back to the paragraph's origin, from which the margins are
        // counted.
        a.left = viewX + bounds.x() - layout->boundingRect().x();
        // The line's x already holds the left margin and first indent, so with x 20, line width 70
        // and right margin 10 the area is 100 wide.
        a.width = line.x() + line.width() + a.block.blockFormat().rightMargin();
    }
    return a;
}

int Ruler::xOf(qreal position) const
{
    return qRound(area().left + position);
}

// The inverse of xOf, limited to the text area: a point left of it gives 0 and one past its right
// edge gives the full width.
qreal Ruler::positionAt(int x) const
{
    const Area a = area();
    return qBound<qreal>(0, x - a.left, a.width);
}

QList<RulerTab> Ruler::tabs() const
{
    const Area a = area();
    return a.block.isValid() ? RichText::rulerTabs(a.block.blockFormat()) : QList<RulerTab>();
}

// Left end of the span that takes a right click on a stop: a stop at x 100 gives 97, and
// mouseReleaseEvent accepts 97 to 102. An index out of range gives -1.
int Ruler::tabStopLeft(int index) const
{
    const QList<RulerTab> stops = tabs();
    if (index < 0 || index >= stops.size())
        return -1;
    return xOf(stops.at(index).position) - 3;
}

// Writes the whole list, not just the changed stop, to each paragraph changeParagraphs visits for
// the cursor. The lambda holds the list by reference, so it must not be kept beyond this call.
void Ruler::applyTabs(const QList<RulerTab> &stops)
{
    if (!m_view || m_view->isReadOnly())
        return;
    RichText::changeParagraphs(m_view->textCursor(), [&stops](QTextBlockFormat &f) { RichText::setRulerTabs(f, stops); });
    update();
}

// The stops are read afresh, so an index obtained earlier, as from tabMenuRequested, is checked
// against the present list and ignored when it no longer fits.
void Ruler::setTabAlign(int index, TabAlign align)
{
    QList<RulerTab> stops = tabs();
    if (index < 0 || index >= stops.size())
        return;
    stops[index].align = align;
    applyTabs(stops);
}

void Ruler::removeTab(int index)
{
    QList<RulerTab> stops = tabs();
    if (index < 0 || index >= stops.size())
        return;
    stops.removeAt(index);
    applyTabs(stops);
}

// Gives the borders of the cursor's row from left to right, in ruler coordinates: one per cell
// plus the right edge of the last. The list is empty outside a table or while a cell of the row
// has no lines, and the out parameters are then left untouched.
QList<qreal> Ruler::columnBorders(QTextTable **tableOut, int *rowOut) const
{
    QList<qreal> borders;
    if (!m_view)
        return borders;
    const QTextCursor cursor = m_view->textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return borders;
    const int row = table->cellAt(cursor).row();
    const QTextDocument *document = m_view->document();
    const int viewX = m_view->viewport()->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x()
        - m_view->horizontalScrollBar()->value();
    qreal previousRight = 0;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        // A merged cell is returned for each column it spans; only its first column counts. A cell
        // over columns 1 and 2 is skipped at 2, so the row then has fewer borders than the table
        // has columns.
        if (cell.column() != c)
            continue;
        const QTextBlock block = cell.firstCursorPosition().block();
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            return {};
        const QRectF bounds = document->documentLayout()->blockBoundingRect(block);
        const QTextLine line = layout->lineAt(0);
        const qreal left = viewX + bounds.x() - layout->boundingRect().x();
        const qreal right = left + line.x() + line.width() + block.blockFormat().rightMargin();
        // Cell text areas are apart by padding, border and spacing, so an inner border is put
        // halfway: text ending at 100 and starting again at 108 gives 104. The first border is the
        // text edge itself.
        borders.append(c == 0 ? left : (previousRight + left) / 2);
        previousRight = right;
    }
    if (!borders.isEmpty())
        borders.append(previousRight);
    if (tableOut)
        *tableOut = table;
    if (rowOut)
        *rowOut = row;
    return borders;
}

// Marks can overlap, so the order of the tests decides which one a point takes. The index is set
// only for a tab or a column; other results leave the caller's value as it was.
Ruler::Part Ruler::partAt(const QPoint &pos, int *index) const
{
    const Area a = area();
    if (!a.block.isValid())
        return Part::None;
    const QTextBlockFormat f = a.block.blockFormat();
    const int x = pos.x(), y = pos.y();
    const int hanging = qRound(a.left + f.leftMargin());
    const int first = qRound(a.left + f.leftMargin() + f.textIndent());
    const int right = qRound(a.left + a.width - f.rightMargin());
    const QList<qreal> borders = columnBorders();
    // Only inner borders can be taken: a row of three cells has four borders, of which 1 and 2
    // match. The reach of 3 pixels fits the 7 pixel band that painting draws.
    auto border = [&]() {
        for (int i = 1; i + 1 < borders.size(); ++i)
            if (qAbs(x - borders.at(i)) <= 3) {
                if (index)
                    *index = i;
                return true;
            }
        return false;
    };
    // The top rows belong to the first line's mark even over a column border: with both at the
    // same x, y 5 gives the indent and y 8 gives the column.
    if (qAbs(x - first) <= Grip && y <= 6)
        return Part::FirstIndent;
    // A cell's indent marks stand right beside its border: the middle of the face takes the border.
    if (y >= 7 && y <= 12 && border())
        return Part::Column;
    // Rows 7 to 9 still belong to this mark, once no border has claimed them.
    if (qAbs(x - first) <= Grip && y <= 9)
        return Part::FirstIndent;
    // The two lower marks share one x and are told apart by height: the pentagon moves the hanging
    // indent alone, the box from y 17 down moves the whole left indent.
    if (qAbs(x - hanging) <= Grip && y >= 10)
        return y >= 17 ? Part::LeftIndent : Part::HangingIndent;
    if (qAbs(x - right) <= Grip && y >= 10)
        return Part::RightIndent;
    const QList<RulerTab> stops = RichText::rulerTabs(f);
    for (int i = 0; i < stops.size(); ++i)
        if (qAbs(x - xOf(stops.at(i).position)) <= Grip && y >= 10) {
            if (index)
                *index = i;
            return Part::Tab;
        }
    // Borders are tried again for the rows outside the middle band, after the marks and tabs have
    // had their turn.
    return border() ? Part::Column : Part::None;
}

QString Ruler::hintAt(const QPoint &pos) const
{
    int index = -1;
    switch (partAt(pos, &index)) {
    case Part::FirstIndent: return uiText("Ruler - Hint Indent First", "First Indent");
    case Part::HangingIndent: return uiText("Ruler - Hint Indent Hanging", "Hanging Indent");
    case Part::LeftIndent: return uiText("Ruler - Hint Indent Left", "Left Indent");
    case Part::RightIndent: return uiText("Ruler - Hint Indent Right", "Right Indent");
    case Part::Tab: return tabHint(tabs().value(index).align);
    case Part::Column: return uiText("Ruler - Hint Column Move", "Move Table Column");
    case Part::None: break;
    }
    return {};
}

// The hint depends on the point, so it is looked up for each tool tip event; a point over nothing
// hides a tip still showing from another mark.
bool Ruler::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString hint = hintAt(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(hint), this);
        return true;
    }
    return QWidget::event(e);
}

// x is the left edge of the two pixel stem. The foot shows the alignment by the side it extends
// to: right for left, left for right, both for center and decimal, with a dot added for decimal.
void Ruler::paintTab(QPainter &p, int x, TabAlign align) const
{
    p.fillRect(x, 12, 2, 7, Qt::black);
    switch (align) {
    case TabAlign::Left: p.fillRect(x, 17, 6, 2, Qt::black); break;
    case TabAlign::Right: p.fillRect(x - 4, 17, 6, 2, Qt::black); break;
    case TabAlign::Center: p.fillRect(x - 4, 17, 10, 2, Qt::black); break;
    case TabAlign::Decimal:
        p.fillRect(x - 4, 17, 10, 2, Qt::black);
        p.fillRect(x + 3, 13, 2, 2, Qt::black);
        break;
    case TabAlign::WordBar: p.fillRect(x - 1, 11, 4, 1, Qt::black); break;
    }
}

// Layers are painted from the face up to the indent marks, so a later one covers an earlier one.
// The part being dragged is drawn at m_dragX while the document still holds its old place.
void Ruler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Background);
    const Area a = area();
    const qreal dpi = logicalDpiX();
    const int marginWidth = qRound(MarginCm / 2.54 * dpi);
    const int left = qRound(a.left);
    const int right = qRound(a.left + a.width);
    p.fillRect(QRect(left - marginWidth, FaceTop, marginWidth, FaceBottom - FaceTop), Silver);
    p.fillRect(QRect(right, FaceTop, marginWidth, FaceBottom - FaceTop), Silver);
    p.fillRect(QRect(left, FaceTop, right - left, FaceBottom - FaceTop), Qt::white);

    // Inches: numbers on whole inches, longer marks on halves, dots on eighths.
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(Marks);
    for (int k = 1;; ++k) {
        // Each step is an eighth of an inch, rounded from the start so that errors do not add up.
        // At 96 dpi k = 4 falls at 48 with a long mark and k = 8 at 96 with the number 1.
        const int x = left + qRound(k * dpi / 8);
        if (x >= right)
            break;
        if (k % 8 == 0)
            p.drawText(QRect(x - 10, FaceTop, 20, FaceBottom - FaceTop), Qt::AlignCenter, QString::number(k / 8));
        else if (k % 4 == 0)
            p.drawLine(x, 9, x, 12);
        else
            p.drawPoint(x, 11);
    }
    if (!a.block.isValid())
        return;

    // Table column borders.
    const QList<qreal> borders = columnBorders();
    for (int i = 0; i < borders.size(); ++i) {
        int x = qRound(borders.at(i));
        if (m_drag == Part::Column && i == m_dragIndex)
            x = m_dragX;
        p.fillRect(QRect(x - 3, FaceTop, 7, FaceBottom - FaceTop), Silver);
        p.setPen(Qt::white);
        for (int y = FaceTop + 2; y < FaceBottom - 1; y += 3)
            p.drawLine(x - 1, y, x + 1, y);
    }

    // Default stops after the paragraph's own, as small marks under the face.
    const QTextBlockFormat f = a.block.blockFormat();
    QList<RulerTab> stops = RichText::rulerTabs(f);
    // The last entry is taken as the furthest stop, so this relies on rulerTabs giving them in
    // order of position.
    const qreal lastStop = stops.isEmpty() ? 0 : stops.last().position;
    p.setPen(Marks);
    for (qreal t = RichText::DefaultTabDistance; t < a.width; t += RichText::DefaultTabDistance)
        if (t > lastStop)
            p.drawLine(qRound(a.left + t), FaceBottom + 1, qRound(a.left + t), FaceBottom + 2);

    for (int i = 0; i < stops.size(); ++i) {
        if (m_drag == Part::Tab && i == m_dragIndex) {
            // A stop pulled off the strip vanishes from the preview, as the release will remove
            // it.
            if (m_dragOff)
                continue;
            paintTab(p, m_dragX, stops.at(i).align);
        } else {
            paintTab(p, xOf(stops.at(i).position), stops.at(i).align);
        }
    }

    // Indent marks.
    int first = qRound(a.left + f.leftMargin() + f.textIndent());
    int hanging = qRound(a.left + f.leftMargin());
    int rightIndent = qRound(a.left + a.width - f.rightMargin());
    if (m_drag == Part::FirstIndent)
        first = m_dragX;
    if (m_drag == Part::HangingIndent)
        hanging = m_dragX;
    if (m_drag == Part::LeftIndent) {
        // The first line's mark moves by the same distance as the left one. This has to come
        // before hanging is overwritten, or the distance would be zero.
        first += m_dragX - hanging;
        hanging = m_dragX;
    }
    if (m_drag == Part::RightIndent)
        rightIndent = m_dragX;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Marks);
    p.setBrush(QColor(224, 224, 224));
    auto pentagonUp = [&p](int x) {
        const QPoint points[] = {{x, 11}, {x + Grip, 15}, {x + Grip, 17}, {x - Grip, 17}, {x - Grip, 15}};
        p.drawPolygon(points, 5);
    };
    const QPoint down[] = {{first - Grip, 1}, {first + Grip, 1}, {first + Grip, 3}, {first, 7}, {first - Grip, 3}};
    p.drawPolygon(down, 5);
    pentagonUp(hanging);
    // This box is the handle for the left indent; its top at 17 matches the row where partAt
    // changes from hanging to left indent.
    p.drawRect(hanging - Grip, 17, 2 * Grip, 4);
    pentagonUp(rightIndent);
}

// Starts a drag with the left button. A read-only view never gets past the first test, so m_drag
// stays None and the move and release handlers do nothing for it.
void Ruler::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_view || m_view->isReadOnly())
        return;
    const QPoint pos = e->position().toPoint();
    int index = -1;
    m_drag = partAt(pos, &index);
    m_dragIndex = index;
    m_dragOff = false;
    const Area a = area();
    if (m_drag == Part::None && a.block.isValid() && pos.y() >= FaceTop && pos.y() < FaceBottom + 3
        && pos.x() >= a.left && pos.x() <= a.left + a.width) {
        // A click on the face adds a left stop there and drags it at once.
        QList<RulerTab> stops = tabs();
        // m_drag is None here, so returning at the limit leaves no drag behind.
        if (stops.size() >= RichText::MaxTabStops)
            return;
        const qreal position = positionAt(pos.x());
        stops.append(RulerTab{position, TabAlign::Left});
        applyTabs(stops);
        // The new stop's index depends on where the list puts it, so it is found by its position
        // after reading the stops back. If no stop has exactly that position the index stays -1
        // and no drag starts.
        const QList<RulerTab> now = tabs();
        for (int i = 0; i < now.size(); ++i)
            if (now.at(i).position == position)
                m_dragIndex = i;
        m_drag = m_dragIndex >= 0 ? Part::Tab : Part::None;
    }
    m_dragX = pos.x();
    update();
}

// Changes only the drag state. Mouse tracking also sends moves with no button down, which the
// first test drops.
void Ruler::mouseMoveEvent(QMouseEvent *e)
{
    if (m_drag == Part::None)
        return;
    const QPoint pos = e->position().toPoint();
    const Area a = area();
    // The mark stays within the text area however far the pointer goes, so the preview cannot
    // leave the face sideways.
    m_dragX = qBound(qRound(a.left), pos.x(), qRound(a.left + a.width));
    // Only a tab can be dragged off, and only up or down: with a height of 23, the pointer must be
    // above -8 or below 31.
    m_dragOff = m_drag == Part::Tab && (pos.y() < -8 || pos.y() > height() + 8);
    setCursor(m_dragOff ? Qt::DragMoveCursor : Qt::ArrowCursor);
    update();
}

// A right click on a stop asks for its menu, judged by x alone, so any height on the strip will
// do. A left release ends the drag and commits it.
void Ruler::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        const QList<RulerTab> stops = tabs();
        for (int i = 0; i < stops.size(); ++i) {
            const int left = tabStopLeft(i);
            if (left <= pos.x() && pos.x() <= left + 5) {
                emit tabMenuRequested(i, e->globalPosition().toPoint());
                return;
            }
        }
        return;
    }
    if (e->button() != Qt::LeftButton || m_drag == Part::None)
        return;
    // Brings m_dragX and m_dragOff up to the release point, since applyDrag works from them and
    // not from the point it is given.
    mouseMoveEvent(e);
    applyDrag(pos);
    // The drag state is cleared only after applyDrag, which needs the part, the index and the off
    // flag.
    m_drag = Part::None;
    m_dragIndex = -1;
    m_dragOff = false;
    unsetCursor();
    update();
}

// Turns the dropped mark into a format change. Positions are counted from the text edge, and the
// old values come from the cursor's paragraph, so other paragraphs that are changed get the same
// resulting numbers.
void Ruler::applyDrag(const QPoint &)
{
    if (!m_view || m_view->isReadOnly())
        return;
    const Area a = area();
    if (!a.block.isValid())
        return;
    const qreal position = positionAt(m_dragX);
    const QTextBlockFormat f = a.block.blockFormat();
    const qreal first = f.leftMargin() + f.textIndent();
    const QTextCursor cursor = m_view->textCursor();
    switch (m_drag) {
    case Part::FirstIndent:
        // The text indent is relative to the left margin and may be negative: a margin of 40 and a
        // drop at 10 give -30.
        RichText::changeParagraphs(cursor, [&](QTextBlockFormat &b) { b.setTextIndent(position - f.leftMargin()); });
        break;
    case Part::HangingIndent:
        RichText::changeParagraphs(cursor, [&](QTextBlockFormat &b) {
            b.setLeftMargin(position);
            // The first line stays where it was while the other lines move: margin 40 and indent
            // 20 put it at 60, so a drop at 100 gives an indent of -40.
            b.setTextIndent(first - position);
        });
        break;
    case Part::LeftIndent: {
        // The first line keeps its distance; it never goes left of the text edge.
        const qreal left = qMax<qreal>(position, -f.textIndent());
        RichText::changeParagraphs(cursor, [&](QTextBlockFormat &b) {
            b.setLeftMargin(left);
            b.setTextIndent(f.textIndent());
        });
        break;
    }
    case Part::RightIndent:
        // The right margin is counted from the right edge: a drop at 550 in an area 600 wide gives
        // 50.
        RichText::changeParagraphs(cursor, [&](QTextBlockFormat &b) { b.setRightMargin(a.width - position); });
        break;
    case Part::Tab: {
        QList<RulerTab> stops = tabs();
        // The index was taken at the press; the stops are read again now, and a drop that no
        // longer matches one changes nothing.
        if (m_dragIndex < 0 || m_dragIndex >= stops.size())
            break;
        if (m_dragOff)
            stops.removeAt(m_dragIndex);
        else
            stops[m_dragIndex].position = position;
        applyTabs(stops);
        break;
    }
    case Part::Column: {
        QTextTable *table = nullptr;
        const QList<qreal> borders = columnBorders(&table);
        // The first and last borders have no neighbour on one side to take width from, so only an
        // inner index passes.
        if (!table || m_dragIndex <= 0 || m_dragIndex + 1 >= borders.size())
            break;
        QList<qreal> moved = borders;
        // Only the dragged border moves, so the two columns beside it trade width and the total
        // stays. With borders at 10, 110 and 210, dragging the middle one to 205 stops at 202; a
        // spacing of 2 then gives widths of 190 and 6.
        moved[m_dragIndex] = qBound(borders.at(m_dragIndex - 1) + MinColumnWidth, qreal(m_dragX),
                                    borders.at(m_dragIndex + 1) - MinColumnWidth);
        QTextTableFormat format = table->format();
        QList<QTextLength> widths;
        // A fixed column width holds the cell's padding and border: border to border less the spacing.
        const qreal spacing = format.cellSpacing();
        for (int i = 0; i + 1 < moved.size(); ++i)
            widths.append(QTextLength(QTextLength::FixedLength, qMax<qreal>(1, moved.at(i + 1) - moved.at(i) - spacing)));
        // The constraints need one width per column. A row with merged cells yields fewer, and the
        // table then keeps its format.
        if (widths.size() == table->columns()) {
            format.setColumnWidthConstraints(widths);
            table->setFormat(format);
        }
        break;
    }
    case Part::None: break;
    }
}
