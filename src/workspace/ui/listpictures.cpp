/*
 * Draws the small list pictures with QPainter and hands them out as pixmaps. A request goes
 * through a cache keyed by picture number, and only the first request for a number reaches the
 * drawing switch. The sort glyphs take a separate path and are drawn anew at each call.
 * Coordinates are in pixels of the 16 x 16 square, so a change of the size constant alone would
 * not scale the shapes.
 */
#include "workspace/ui/listpictures.h"

#include "workspace/listroles.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// Shared by the three page pictures, which differ in their colours and in whether text lines are
// drawn. The half-pixel coordinates centre the one-pixel pen on whole pixels, which keeps the
// straight edges sharp under antialiasing.
void drawPage(QPainter &p, const QColor &edge, const QColor &lines, bool withLines)
{
    p.setPen(edge);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    if (withLines) {
        p.setPen(lines);
        // y takes 4, 6, 8 and 10, which gives four lines at 4.5 to 10.5, inside the page's edges
        // at 1.5 and 14.5.
        for (int y = 4; y <= 11; y += 2)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
    }
}

QPixmap draw(int index)
{
    using namespace ListPicture;
    QPixmap pixmap(ListPictures::Size, ListPictures::Size);
    // A new pixmap has undefined content, so it must be cleared before shapes that leave parts of
    // it uncovered are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case HighPriority: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawRoundedRect(QRectF(6.5, 2, 3, 8), 1.2, 1.2);
        p.drawEllipse(QRectF(6.5, 11.5, 3, 3));
        break;
    }
    case LowPriority: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 100, 210));
        p.drawRect(QRectF(6.5, 2, 3, 7));
        QPainterPath head;
        head.moveTo(3, 8);
        head.lineTo(13, 8);
        head.lineTo(8, 14);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case Completed: {
        p.setPen(QColor(60, 120, 60));
        p.setBrush(QColor(235, 250, 235));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        p.setPen(QPen(QColor(20, 150, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(4, 8), QPointF(7, 11), QPointF(12, 4.5)});
        break;
    }
    case Recurring: {
        p.setPen(QPen(QColor(3, 126, 226), 1.8));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc
        // starts at 60 degrees and runs 270, leaving a gap at the right. Its start lies near
        // (10.5, 3.7), under the arrow head drawn next.
        p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(3, 126, 226));
        p.drawPolygon(QPolygonF{QPointF(9, 1), QPointF(13.5, 4), QPointF(9, 6.5)});
        break;
    }
    case Email: {
        p.setPen(QColor(90, 90, 140));
        p.setBrush(QColor(255, 250, 220));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF{QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)});
        break;
    }
    case Web: {
        p.setPen(QColor(20, 100, 170));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    }
    case DetailsHeader: drawPage(p, QColor(90, 90, 90), QColor(90, 90, 90), true); break;
    case HasText: drawPage(p, QColor(40, 90, 160), QColor(3, 126, 226), true); break;
    // The line colour is left invalid because drawPage() does not read it without lines.
    case NoText: drawPage(p, QColor(200, 200, 200), QColor(), false); break;
    case TitleDecoration: {
        // The gradient spans the whole picture while the square covers only 3 to 13 across and 4
        // to 14 down, so neither end colour is reached in full.
        QLinearGradient g(0, 0, 16, 16);
        g.setColorAt(0, QColor(83, 167, 235));
        g.setColorAt(1, QColor(189, 221, 247));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(3, 4, 10, 10), 2, 2);
        break;
    }
    case NoReminder: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 210, 220));
        p.drawEllipse(QRectF(5, 5, 6, 6));
        break;
    }
    case Reminder: {
        p.setPen(QColor(160, 110, 0));
        p.setBrush(QColor(250, 200, 40));
        QPainterPath bell;
        // The outline mirrors itself around x = 8: 2.5 and 13.5 at the rim, 4.5 and 11.5 at the
        // sides. Moving one point needs the same move on the other side.
        bell.moveTo(2.5, 12.5);
        bell.quadTo(4.5, 10.5, 4.5, 7.5);
        bell.quadTo(4.5, 2.5, 8, 2.5);
        bell.quadTo(11.5, 2.5, 11.5, 7.5);
        bell.quadTo(11.5, 10.5, 13.5, 12.5);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(8, 13.5), 1.5, 1.5);
        break;
    }
    case Location: {
        p.setPen(QColor(150, 40, 40));
        p.setBrush(QColor(230, 80, 60));
        QPainterPath pin;
        pin.addEllipse(QRectF(3.5, 1.5, 9, 9));
        pin.moveTo(4.5, 8);
        pin.lineTo(8, 15);
        pin.lineTo(11.5, 8);
        // simplified() merges the circle and the triangle into one outline; without it the pen
        // would also trace the edges where they overlap.
        p.drawPath(pin.simplified());
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6.5, 4.5, 3, 3));
        break;
    }
    case Login: {
        p.setPen(QPen(QColor(150, 110, 0), 1.2));
        p.setBrush(QColor(245, 200, 50));
        p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
        p.drawRect(QRectF(8, 7, 6.5, 2));
        p.drawRect(QRectF(12, 9, 1.5, 2.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3.5, 6.5, 2.5, 2.5));
        break;
    }
    default:
        // The null pixmap is cached by picture() like a drawn one, so an unknown number is not
        // tried again.
        return {};
    }
    return pixmap;
}

} // namespace

QPixmap ListPictures::picture(int index)
{
    // Lives as long as the program and has no lock, which fits QPixmap's use on the GUI thread.
    static QHash<int, QPixmap> drawn;
    auto it = drawn.find(index);
    if (it == drawn.end())
        it = drawn.insert(index, draw(index));
    return *it;
}

QPixmap ListPictures::sortGlyph(bool ascending)
{
    QPixmap pixmap(9, 6);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    // Both triangles fill the 9 x 6 pixmap, with the tip at the bottom for ascending and at the
    // top for descending.
    if (ascending)
        p.drawPolygon(QPolygonF{QPointF(0, 0), QPointF(9, 0), QPointF(4.5, 6)});
    else
        p.drawPolygon(QPolygonF{QPointF(0, 6), QPointF(9, 6), QPointF(4.5, 0)});
    return pixmap;
}
