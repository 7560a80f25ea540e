#include "richtext/picturestore.h"

#include "richtext/picturedecoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTextDocument>
#include <QUrl>

namespace {
const char storeName[] = "ambrell-picture-store";
const QLatin1String pictureScheme("ambrell-picture:");
}

PictureStore::PictureStore(QTextDocument *document)
    : QObject(document)
{
    setObjectName(QLatin1String(storeName));
    document->setResourceProvider([this](const QUrl &url) -> QVariant {
        const QImage decoded = image(url.toString());
        return decoded.isNull() ? QVariant() : QVariant(decoded);
    });
}

PictureStore *PictureStore::of(QTextDocument *document)
{
    if (auto *store = document->findChild<PictureStore *>(QLatin1String(storeName), Qt::FindDirectChildrenOnly))
        return store;
    return new PictureStore(document);
}

const PictureStore *PictureStore::find(const QTextDocument *document)
{
    return document->findChild<PictureStore *>(QLatin1String(storeName), Qt::FindDirectChildrenOnly);
}

bool PictureStore::isPng(const QByteArray &bytes)
{
    quint32 w = 0, h = 0;
    return pngSize(bytes, &w, &h);
}

bool PictureStore::pngSize(const QByteArray &bytes, quint32 *width, quint32 *height)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 33 || !bytes.startsWith(QByteArray::fromRawData(signature, 8)))
        return false;
    if (bytes.mid(12, 4) != "IHDR")
        return false;
    auto be32 = [&bytes](int at) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    };
    *width = be32(16);
    *height = be32(20);
    return *width > 0 && *height > 0;
}

QByteArray PictureStore::encodePng(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return bytes;
}

QString PictureStore::add(const QByteArray &png)
{
    QString name;
    do
        name = pictureScheme + QString::number(m_next++);
    while (m_png.contains(name));
    m_png.insert(name, png);
    return name;
}

void PictureStore::insert(const QString &name, const QByteArray &png)
{
    if (png.isEmpty())
        return;
    m_png.insert(name, png);
    m_decoded.clear();
}

QImage PictureStore::image(const QString &name) const
{
    return imageForSize(name, QSize());
}

QSize PictureStore::pictureSize(const QString &name) const
{
    quint32 width = 0, height = 0;
    const auto it = m_png.constFind(name);
    if (it == m_png.constEnd() || !pngSize(*it, &width, &height) || width > INT_MAX || height > INT_MAX)
        return {};
    return QSize(int(width), int(height));
}

QImage PictureStore::imageForSize(const QString &name, QSize pixels) const
{
    const QSize own = pictureSize(name);
    if (!own.isValid())
        return {};
    // Drawn larger than it is: decoded at its own size and scaled by the painter.
    const bool whole = !pixels.isValid() || pixels.width() >= own.width() || pixels.height() >= own.height();
    const QString key = whole ? name : name + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x')
                                           + QString::number(pixels.height());
    if (const QImage *cached = m_decoded.object(key))
        return *cached;
    RichText::PictureLimits limits;
    limits.maxPixels = m_maxDecodedPixels;
    if (!whole)
        limits.fitWithin = pixels;
    RichText::DecodedPicture picture = RichText::decodePicture(m_png.value(name), limits);
    ++m_decodes;
    QImage decoded = std::move(picture.image);
    // A picture decoded scaled down keeps the size it was inserted with in the layout.
    if (!decoded.isNull() && decoded.width() < picture.size.width())
        decoded.setDevicePixelRatio(double(decoded.width()) / picture.size.width());
    m_decoded.insert(key, new QImage(decoded), int(std::max<qint64>(1, decoded.sizeInBytes() / 1024)));
    return decoded;
}

void PictureStore::setMaxDecodedPixels(quint64 pixels)
{
    if (pixels == m_maxDecodedPixels)
        return;
    m_maxDecodedPixels = pixels;
    m_decoded.clear();
}

void PictureStore::clear()
{
    m_png.clear();
    m_decoded.clear();
    m_next = 0;
}
