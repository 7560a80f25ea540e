/*
 * Sizes and paints a horizontal line embedded in the text as an object: intrinsicSize reserves the
 * line's width and a height with margins, and drawObject centres the bar in the rectangle it is
 * given. Both bound the thickness alike, so the bar fits the space reserved.
 */
#include "richtext/horizontalline.h"

#include "richtext/richdocument.h"

#include <QPainter>
#include <QTextFrame>
#include <QTextDocument>
#include <QTextTable>

namespace {
constexpr qreal verticalMargin = 4;
constexpr qreal widthInCell = 100;
}

QSizeF HorizontalLineHandler::intrinsicSize(QTextDocument *document, int positionInDocument, const QTextFormat &format)
{
    // A missing width reads as 0 and becomes 1.
    const int thickness = qBound(1, format.intProperty(RichText::LineWidth), 5);
    qreal width = document->textWidth() > 0 ? document->textWidth() : document->pageSize().width();
    // With a text width of 600 and a margin of 4, 591 remains.
    width -= 2 * document->documentMargin() + 1;
    // A cursor would ask the layout that is asking us; the frames tell without it.
    bool inTable = false;
    for (const QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (positionInDocument >= frame->firstPosition() && positionInDocument <= frame->lastPosition()) {
            inTable = true;
            break;
        }
    }
    // Inside a child frame, or with no width known, the fixed width is used.
    if (inTable || width <= 0)
        width = widthInCell;
    return QSizeF(width, thickness + 2 * verticalMargin);
}

void HorizontalLineHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                       const QTextFormat &format)
{
    const int thickness = qBound(1, format.intProperty(RichText::LineWidth), 5);
    QColor color = format.property(RichText::LineColor).value<QColor>();
    if (!color.isValid())
        color = Qt::gray;
    // A thickness of 3 in a height of 11 leaves 4 above and below.
    const QRectF bar(rect.left(), rect.top() + (rect.height() - thickness) / 2, rect.width(), thickness);
    painter->fillRect(bar, color);
}
