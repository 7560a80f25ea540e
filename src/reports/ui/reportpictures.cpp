/*
 * Paints the report window's pictures with QPainter on a transparent 20 x 20 pixmap, so no image
 * files are needed. toolbar() prepares the background and offset for the look, then drawPicture()
 * paints the symbol over it; menu() wraps the normal look in an icon.
 */
#include "reports/ui/reportpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace ReportPictures {

namespace {
const QColor Ink(60, 60, 60);
const QColor Blue(3, 126, 226);

// A sheet with its top right corner cut off by 4 and grey text lines every 3 units, starting 5
// below the top and ending more than 2 above the bottom. For the preview's sheet, top 1.5 and
// bottom 16.5, they fall at 6.5, 9.5 and 12.5.
void drawPage(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - 4, r.top());
    page.lineTo(r.right(), r.top() + 4);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (qreal y = r.top() + 5; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void drawPicture(QPainter &p, Picture picture)
{
    // With antialiasing, a pen of width 1 centred on a half coordinate covers exactly one pixel
    // row or column; on whole numbers straight edges would blur over two. Hence the .5 values
    // below.
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case Save: {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 3.5, 9, 6));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(6.5, 12.5, 7, 5));
        break;
    }
    case Print: {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(QRectF(1.5, 7.5, 17, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 12.5, 9, 5));
        p.setBrush(QColor(60, 180, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(14.5, 9, 2, 2));
        break;
    }
    case PrintPreview: {
        drawPage(p, QRectF(2.5, 1.5, 11, 15));
        p.setPen(QPen(Ink, 1.5));
        // Slightly transparent, so the page's lines show through the lens.
        p.setBrush(QColor(210, 230, 250, 200));
        p.drawEllipse(QRectF(8, 8, 7, 7));
        p.drawLine(QPointF(14, 14), QPointF(18, 18));
        break;
    }
    case PageSetup: {
        drawPage(p, QRectF(3.5, 1.5, 13, 17));
        p.setPen(QPen(Blue, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 4, 8, 12));
        break;
    }
    case Close: {
        p.setPen(QPen(QColor(200, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    }
    case EditMode: {
        drawPage(p, QRectF(2.5, 1.5, 12, 16));
        // A pencil across the page.
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(245, 190, 60));
        QPolygonF pencil;
        pencil << QPointF(9, 16) << QPointF(17, 8) << QPointF(19, 10) << QPointF(11, 18) << QPointF(8.5, 18.5);
        p.drawPolygon(pencil);
        break;
    }
    }
}
} // namespace

QPixmap toolbar(Picture picture, Look look)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (look == Look::On) {
        p.setPen(QColor(128, 128, 128));
        p.setBrush(QColor(182, 206, 251));
        // A 19 x 19 rectangle with this pen reaches pixel 19, so the frame fills the whole
        // picture.
        p.drawRect(0, 0, 19, 19);
    }
    // Shifted after the background and before the symbol: only the symbol moves, one pixel right
    // and down, as if pressed.
    if (look == Look::Held)
        p.translate(1, 1);
    drawPicture(p, picture);
    return pixmap;
}

QIcon menu(Picture picture)
{
    return QIcon(toolbar(picture));
}

} // namespace ReportPictures
