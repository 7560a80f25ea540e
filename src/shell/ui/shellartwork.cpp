/*
 * Draws the shell's pictures with QPainter code instead of loading images. The icon functions and
 * logo() each start from a transparent pixmap made by blank(), place their shapes by fractions of
 * its size and return it. paintProduct() works on the caller's painter instead, stacking a banner,
 * a picture and a strip, with the result of logo() in the banner. drawUmbrella() serves both the
 * logo and the large picture, so a change to its shape shows in both. No drawing is kept between
 * calls.
 */
#include "shell/ui/shellartwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ShellArtwork {

namespace {
const QColor SkyBlue(55, 155, 205);
const QColor DeepBlue(22, 84, 150);
// The tip window's heading uses the same three values written out again, so a change here does not
// reach it.
const QColor Orange(255, 111, 75);

// A new QPixmap has undefined contents; the transparent fill lets the background show wherever an
// icon draws nothing.
QPixmap blank(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// Fits the umbrella into `r` by fractions of its width and height. It leaves its own pen and brush
// set on the painter, so the caller must set both again before drawing on.
void drawUmbrella(QPainter &p, const QRectF &r, const QColor &canopy, const QColor &handle)
{
    const qreal w = r.width();
    const qreal h = r.height();
    const QPointF top(r.left() + w / 2, r.top() + h * 0.08);
    QPainterPath dome;
    dome.moveTo(r.left() + w * 0.04, r.top() + h * 0.52);
    // Both control points lie at 12% of the height, but the curve only approaches them: its crown
    // is at 0.25 * 52% + 0.75 * 12% = 22%.
    dome.cubicTo(r.left() + w * 0.06, r.top() + h * 0.12, r.right() - w * 0.06, r.top() + h * 0.12,
                 r.right() - w * 0.04, r.top() + h * 0.52);
    // Scalloped lower edge.
    const int scallops = 4;
    const qreal step = (w * 0.92) / scallops;
    // Runs from right to left because the dome's curve has just ended at the right. Each scallop
    // is 23% of the width: the first goes from 96% to 73%, the last ends at 4%, where the path
    // began.
    for (int i = scallops - 1; i >= 0; --i) {
        const qreal x0 = r.left() + w * 0.04 + step * (i + 1);
        const qreal x1 = x0 - step;
        dome.quadTo(QPointF((x0 + x1) / 2, r.top() + h * 0.40), QPointF(x1, r.top() + h * 0.52));
    }
    dome.closeSubpath();
    QLinearGradient g(top, QPointF(top.x(), r.top() + h * 0.52));
    g.setColorAt(0, canopy.lighter(135));
    g.setColorAt(1, canopy);
    p.setPen(QPen(canopy.darker(130), qMax<qreal>(1, w / 40)));
    p.setBrush(g);
    p.drawPath(dome);
    QPen stick(handle, qMax<qreal>(1.5, w / 16), Qt::SolidLine, Qt::RoundCap);
    p.setPen(stick);
    p.setBrush(Qt::NoBrush);
    const qreal x = r.left() + w / 2;
    // The centre is a joint between two scallops, at 52% of the height. Starting at 46% tucks the
    // stick into the canopy, so no gap shows.
    p.drawLine(QPointF(x, r.top() + h * 0.46), QPointF(x, r.top() + h * 0.84));
    QPainterPath hook;
    hook.moveTo(x, r.top() + h * 0.84);
    // Angle 0 is the right-hand point of the ellipse, which is the lower end of the stick. The
    // negative sweep runs clockwise, through the bottom and up to the left.
    hook.arcTo(QRectF(x - w * 0.16, r.top() + h * 0.74, w * 0.16, h * 0.2), 0, -180);
    p.drawPath(hook);
}
} // namespace

// The handle is white, so the logo needs a darker background such as the banner.
QPixmap logo(int size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawUmbrella(p, QRectF(0, 0, size, size), Orange, Qt::white);
    return pm;
}

void paintProduct(QPainter &p, const QRect &area)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(area);
    // The minimum heights keep the banner and strip visible in a low area; the picture gets what
    // remains. A height of 195 gives 32 for the banner, 13 for the strip and 150 for the picture.
    const int bannerH = qMax(18, area.height() / 6);
    const int stripH = qMax(6, area.height() / 14);
    const QRect banner(area.left(), area.top(), area.width(), bannerH);
    // QRect::bottom() is the last row inside the rectangle, so the next part starts one below it.
    const QRect picture(area.left(), banner.bottom() + 1, area.width(), area.height() - bannerH - stripH);
    const QRect strip(area.left(), picture.bottom() + 1, area.width(), stripH);

    // Banner: dark blue to blue, the logo and the maker's name.
    QLinearGradient bg(banner.topLeft(), banner.topRight());
    bg.setColorAt(0, DeepBlue);
    bg.setColorAt(1, SkyBlue);
    p.fillRect(banner, bg);
    // Two pixels stay free above and below the logo. The text starts at logoSize + 12, which is
    // the 6 pixels before the logo and 6 after it.
    const int logoSize = bannerH - 4;
    p.drawPixmap(banner.left() + 6, banner.top() + 2, logo(logoSize));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(qMax(9, bannerH / 2));
    small.setBold(true);
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(banner.adjusted(logoSize + 12, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Halvex"));
    p.drawText(banner.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("Personal Information Manager"));

    // The large picture: a sky with a soft sun, a large umbrella and the product name.
    QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
    sky.setColorAt(0, QColor(214, 234, 250));
    sky.setColorAt(1, Qt::white);
    p.fillRect(picture, sky);
    // The sun fades to alpha 0 at its radius and the gradient stays transparent beyond it, so
    // filling the whole picture leaves the rest of the sky as it was.
    QRadialGradient sun(QPointF(picture.right() - picture.width() * 0.18, picture.top() + picture.height() * 0.3),
                        picture.height() * 0.6);
    sun.setColorAt(0, QColor(255, 226, 180, 200));
    sun.setColorAt(1, QColor(255, 226, 180, 0));
    p.fillRect(picture, sun);
    const qreal umbrella = picture.height() * 0.9;
    drawUmbrella(p, QRectF(picture.left() + 12, picture.top() + picture.height() * 0.06, umbrella, umbrella), SkyBlue,
                 DeepBlue);
    QFont name(QStringLiteral("Arial"));
    name.setPixelSize(qMax(14, int(picture.height() * 0.42)));
    name.setBold(true);
    name.setItalic(true);
    p.setFont(name);
    // The umbrella starts 12 pixels in, so the name begins 6 pixels after its square.
    const QRect nameRect = picture.adjusted(int(umbrella) + 18, 0, -10, 0);
    // The translucent white copy, moved by 2 pixels, must come first so that the blue name lies
    // over it.
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(nameRect.translated(2, 2), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ambrell"));
    p.setPen(DeepBlue);
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ambrell"));

    // Bottom strip.
    QLinearGradient sg(strip.topLeft(), strip.topRight());
    sg.setColorAt(0, Orange);
    sg.setColorAt(1, QColor(255, 176, 120));
    p.fillRect(strip, sg);
    // Gives the caller back its clip, font, pen, brush and render hints.
    p.restore();
}

QPixmap tipIcon(int size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QRadialGradient glow(QPointF(s * 0.45, s * 0.35), s * 0.4);
    glow.setColorAt(0, QColor(255, 250, 200));
    glow.setColorAt(1, QColor(255, 200, 40));
    p.setPen(QPen(QColor(200, 140, 20), qMax<qreal>(1, s / 24)));
    p.setBrush(glow);
    p.drawEllipse(QRectF(s * 0.2, s * 0.06, s * 0.6, s * 0.6));
    p.setBrush(QColor(150, 150, 160));
    p.setPen(QPen(QColor(100, 100, 110), qMax<qreal>(1, s / 32)));
    // The socket starts at 64% of the height while the bulb ends at 66%; drawn later, it covers
    // the bulb's lower edge.
    p.drawRoundedRect(QRectF(s * 0.36, s * 0.64, s * 0.28, s * 0.22), s * 0.04, s * 0.04);
    p.drawLine(QPointF(s * 0.36, s * 0.72), QPointF(s * 0.64, s * 0.72));
    p.drawLine(QPointF(s * 0.36, s * 0.79), QPointF(s * 0.64, s * 0.79));
    p.setBrush(QColor(80, 80, 90));
    p.drawEllipse(QRectF(s * 0.43, s * 0.85, s * 0.14, s * 0.1));
    return pm;
}

QPixmap arrow(bool next, int size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(120, 190, 240));
    g.setColorAt(1, QColor(3, 126, 226));
    p.setPen(QPen(QColor(20, 90, 160), 1));
    p.setBrush(g);
    // The half-pixel inset keeps the one-pixel outline inside the pixmap: at size 20 the ellipse
    // spans 0.5 to 19.5 and its pen 0 to 20.
    p.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
    QPolygonF tri;
    // The two triangles mirror each other about the middle: at size 20 the tip is at x = 14.4 for
    // next and 5.6 for previous.
    if (next)
        tri << QPointF(s * 0.38, s * 0.25) << QPointF(s * 0.72, s * 0.5) << QPointF(s * 0.38, s * 0.75);
    else
        tri << QPointF(s * 0.62, s * 0.25) << QPointF(s * 0.28, s * 0.5) << QPointF(s * 0.62, s * 0.75);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(tri);
    return pm;
}

QPixmap importIcon(int size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A database drum.
    const QRectF drum(s * 0.12, s * 0.3, s * 0.56, s * 0.62);
    const qreal cap = drum.height() * 0.25;
    QLinearGradient g(drum.topLeft(), drum.topRight());
    g.setColorAt(0, SkyBlue);
    g.setColorAt(0.5, QColor(150, 205, 235));
    g.setColorAt(1, SkyBlue.darker(120));
    p.setPen(QPen(DeepBlue, qMax<qreal>(1, s / 32)));
    p.setBrush(g);
    QPainterPath body;
    // Starts half a cap below the top, at the side point of the lid's ellipse. The arcs begin and
    // end at such side points, so the sides join them without a step.
    body.moveTo(drum.left(), drum.top() + cap / 2);
    body.lineTo(drum.left(), drum.bottom() - cap / 2);
    body.arcTo(QRectF(drum.left(), drum.bottom() - cap, drum.width(), cap), 180, 180);
    body.lineTo(drum.right(), drum.top() + cap / 2);
    // Sweeps back along the front rim of the lid; the full ellipse drawn afterwards covers this
    // edge.
    body.arcTo(QRectF(drum.left(), drum.top(), drum.width(), cap), 0, -180);
    p.drawPath(body);
    p.setBrush(QColor(190, 225, 245));
    p.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), cap));
    // An arrow coming in.
    QPolygonF a;
    // The outline goes clockwise: a shaft that runs right and turns down, then a head with its
    // point at (0.82, 0.42). drawPolygon() closes it.
    a << QPointF(s * 0.62, s * 0.06) << QPointF(s * 0.92, s * 0.06) << QPointF(s * 0.92, s * 0.22)
      << QPointF(s * 0.98, s * 0.22) << QPointF(s * 0.82, s * 0.42) << QPointF(s * 0.66, s * 0.22)
      << QPointF(s * 0.74, s * 0.22) << QPointF(s * 0.74, s * 0.16) << QPointF(s * 0.62, s * 0.16);
    p.setPen(QPen(Orange.darker(130), qMax<qreal>(1, s / 40)));
    p.setBrush(Orange);
    p.drawPolygon(a);
    return pm;
}

QPixmap envelopeIcon(int size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF body(s * 0.06, s * 0.22, s * 0.88, s * 0.58);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(225, 235, 245));
    p.setPen(QPen(DeepBlue, qMax<qreal>(1, s / 32)));
    p.setBrush(g);
    p.drawRect(body);
    p.drawLine(body.topLeft(), QPointF(body.center().x(), body.top() + body.height() * 0.55));
    p.drawLine(QPointF(body.center().x(), body.top() + body.height() * 0.55), body.topRight());
    p.setPen(Qt::NoPen);
    p.setBrush(Orange);
    // The badge shares the envelope's right and bottom limits, 94% and 80%, and covers that
    // corner. Its centre is (0.79, 0.65), where the two bars of the plus cross.
    p.drawEllipse(QRectF(s * 0.64, s * 0.5, s * 0.3, s * 0.3));
    p.setPen(QPen(Qt::white, qMax<qreal>(1.5, s / 16)));
    p.drawLine(QPointF(s * 0.79, s * 0.57), QPointF(s * 0.79, s * 0.73));
    p.drawLine(QPointF(s * 0.71, s * 0.65), QPointF(s * 0.87, s * 0.65));
    return pm;
}

// The size is in points and so follows the screen's resolution, unlike the pixel sizes
// paintProduct() derives from its area.
QFont arial(int pointSize, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace ShellArtwork
