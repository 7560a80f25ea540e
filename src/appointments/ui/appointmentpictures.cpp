/*
 * Draws the priority marks with QPainter when asked and forwards the OK and Cancel glyphs from
 * DialogGlyphs.
 */
#include "appointments/ui/appointmentpictures.h"

#include "controls/dialogglyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace AppointmentPictures {

// The index goes straight into the colour array, so callers must pass 0, 1 or 2.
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
        // The first point is repeated at the end because addPolygon leaves the outline open, and
        // the pen would skip the last edge.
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

QImage okGlyph() { return DialogGlyphs::ok(); }
QImage cancelGlyph() { return DialogGlyphs::cancel(); }

} // namespace AppointmentPictures
