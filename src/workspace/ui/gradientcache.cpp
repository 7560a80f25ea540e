/*
 * Paints two-colour gradients by looking up a ready pixmap under its size, colours and direction,
 * rendering it only on a miss and then copying it to the rectangle's top left corner.
 */
#include "workspace/ui/gradientcache.h"

#include <QLinearGradient>
#include <QPainter>

void GradientCache::draw(QPainter &painter, const QRect &rect, QColor from, QColor to, bool horizontal)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const Key key{rect.width(), rect.height(), from.rgb(), to.rgb(), horizontal};
    auto it = m_pixmaps.constFind(key);
    if (it == m_pixmaps.constEnd()) {
        // Emptying the hash invalidates `it`; the insert below sets it again before it is read.
        if (m_pixmaps.size() >= Limit)
            m_pixmaps.clear();
        QPixmap pixmap(rect.size());
        QPainter p(&pixmap);
        // From the first pixel's centre to the last one's, so that both show their colour exactly.
        const qreal w = rect.width(), h = rect.height();
        // A vertical gradient 20 pixels high runs from y 0.5 to 19.5.
        QLinearGradient gradient(0.5, 0.5, horizontal ? w - 0.5 : 0.5, horizontal ? 0.5 : h - 0.5);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        p.fillRect(pixmap.rect(), gradient);
        p.end();
        ++m_renders;
        it = m_pixmaps.insert(key, pixmap);
    }
    painter.drawPixmap(rect.topLeft(), *it);
}
