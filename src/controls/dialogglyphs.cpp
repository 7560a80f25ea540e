/*
 * Draws three small button pictures with antialiased pen strokes, one routine choosing the strokes
 * by number. Nothing is cached: each call paints a new image, so a caller that repaints often
 * should keep it.
 */
#include "controls/dialogglyphs.h"

#include <QPainter>

namespace DialogGlyphs {

static QImage glyphImage(int which, bool enabled)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, so without this fill the background would not be
    // clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen;
    pen.setWidthF(2.4);
    pen.setCapStyle(Qt::RoundCap);
    switch (which) {
    case 0: // OK: a green tick
        pen.setColor(QColor(40, 150, 40));
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case 1: // Cancel: a red cross
        pen.setColor(QColor(200, 40, 40));
        p.setPen(pen);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    default: { // Apply: a blue arrow onto a bar, grey while there is nothing to store
        const QColor colour = enabled ? QColor(30, 100, 190) : QColor(160, 160, 160);
        pen.setColor(colour);
        p.setPen(pen);
        p.drawLine(QPointF(8, 2.5), QPointF(8, 10));
        p.drawPolyline(QPolygonF({QPointF(4.5, 7), QPointF(8, 10.5), QPointF(11.5, 7)}));
        // The stroke is 2.4 wide, so the bar covers y 12.3 to 14.7 and leaves about a pixel free
        // below the arrow's tip.
        p.drawLine(QPointF(3, 13.5), QPointF(13, 13.5));
        break;
    }
    }
    return image;
}

QImage ok() { return glyphImage(0, true); }
QImage cancel() { return glyphImage(1, true); }
QImage apply(bool enabled) { return glyphImage(2, enabled); }

} // namespace DialogGlyphs
