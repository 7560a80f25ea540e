#include "richtext/picturehandler.h"

#include "richtext/picturestore.h"
#include "richtext/storeddocument.h"

#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

QImage resourceImage(QTextDocument *document, const QString &name)
{
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.userType() == QMetaType::QImage)
        return resource.value<QImage>();
    if (resource.userType() == QMetaType::QPixmap)
        return resource.value<QPixmap>().toImage();
    if (resource.userType() == QMetaType::QByteArray)
        return QImage::fromData(resource.toByteArray());
    return {};
}

// The format's width and height where set, the other side kept in proportion to `own`.
QSizeF sizeOf(const QTextImageFormat &image, QSizeF own)
{
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    QSizeF size = own;
    if (hasWidth && hasHeight)
        return QSizeF(image.width(), image.height());
    if (hasWidth) {
        size = QSizeF(image.width(), own.width() > 0 ? own.height() * image.width() / own.width() : own.height());
    } else if (hasHeight) {
        size = QSizeF(own.height() > 0 ? own.width() * image.height() / own.height() : own.width(), image.height());
    }
    return size;
}

// The size a picture is laid out at, kept within the pixels a stored picture may have to be shown
// and within the sides a stored size may have: the layout of a picture millions of pixels tall
// never ends.
QSizeF bounded(QSizeF size)
{
    constexpr double maxSide = 100000;
    const double maxArea = double(RichText::StoredLimits().maxPicturePixels);
    if (!(size.width() > 0) || !(size.height() > 0))
        return size.width() > maxSide || size.height() > maxSide ? size.boundedTo(QSizeF(maxSide, maxSide)) : size;
    double factor = std::min({1.0, maxSide / size.width(), maxSide / size.height()});
    const double area = size.width() * size.height() * factor * factor;
    if (area > maxArea)
        factor *= std::sqrt(maxArea / area);
    return factor < 1 ? size * factor : size;
}

// A picture that is not decoded (damaged, or beyond the document's decoding budget) keeps its
// place as a light box crossed from corner to corner.
void drawPlaceholder(QPainter *painter, const QRectF &rect)
{
    painter->save();
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter->fillRect(rect, QColor(240, 240, 240));
    painter->setPen(QPen(QColor(160, 160, 160), 1));
    painter->drawRect(box);
    painter->drawLine(box.topLeft(), box.bottomRight());
    painter->drawLine(box.bottomLeft(), box.topRight());
    painter->restore();
}

} // namespace

QSizeF PictureHandler::intrinsicSize(QTextDocument *document, int, const QTextFormat &format)
{
    const QTextImageFormat image = format.toImageFormat();
    const PictureStore *store = PictureStore::find(document);
    QSize own = store ? store->pictureSize(image.name()) : QSize();
    QSizeF size;
    if (!own.isValid() && image.hasProperty(QTextFormat::ImageWidth) && image.hasProperty(QTextFormat::ImageHeight)) {
        size = sizeOf(image, {});
    } else {
        if (!own.isValid()) {
            const QImage other = resourceImage(document, image.name());
            // Qt shows a missing picture as a small box.
            own = other.isNull() ? QSize(16, 16) : other.deviceIndependentSize().toSize();
        }
        size = sizeOf(image, QSizeF(own));
    }
    size = bounded(size);
    if (m_maxWidth > 0 && size.width() > m_maxWidth) {
        size.setHeight(size.height() * m_maxWidth / size.width());
        size.setWidth(m_maxWidth);
    }
    return QSizeF(size.width() * m_scale.width(), size.height() * m_scale.height());
}

void PictureHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                                const QTextFormat &format)
{
    const QTextImageFormat image = format.toImageFormat();
    const PictureStore *store = PictureStore::find(document);
    QImage shown;
    if (store && store->pictureSize(image.name()).isValid()) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize pixels(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio)));
        shown = store->imageForSize(image.name(), pixels);
    } else {
        shown = resourceImage(document, image.name());
    }
    if (shown.isNull()) {
        drawPlaceholder(painter, rect);
        return;
    }
    painter->drawImage(rect, shown);
}
