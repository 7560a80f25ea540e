#include "appointments/ui/appointmentpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace AppointmentPictures {

static QImage glyphImage(int which, bool enabled)
{
    QImage image(16, 16, QImage::Format_ARGB32);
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
        p.drawLine(QPointF(3, 13.5), QPointF(13, 13.5));
        break;
    }
    }
    return image;
}

QPixmap priorityPicture(int index)
{
    QPixmap pixmap(16, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[3] = {QColor(215, 45, 45), QColor(60, 150, 60), QColor(50, 110, 200)};
    p.setPen(colours[index].darker(130));
    p.setBrush(colours[index]);
    QPainterPath arrow;
    if (index == 0) { // up
        arrow.addPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 9), QPointF(10, 9), QPointF(10, 13), QPointF(6, 13),
                                    QPointF(6, 9), QPointF(2, 9), QPointF(8, 2)}));
    } else if (index == 2) { // down
        arrow.addPolygon(QPolygonF({QPointF(8, 13), QPointF(14, 6), QPointF(10, 6), QPointF(10, 2), QPointF(6, 2),
                                    QPointF(6, 6), QPointF(2, 6), QPointF(8, 13)}));
    } else {
        arrow.addEllipse(QPointF(8, 7.5), 4, 4);
    }
    p.drawPath(arrow);
    return pixmap;
}

QImage okGlyph() { return glyphImage(0, true); }
QImage cancelGlyph() { return glyphImage(1, true); }
QImage applyGlyph(bool enabled) { return glyphImage(2, enabled); }

} // namespace AppointmentPictures
