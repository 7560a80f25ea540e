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
    m_decoded.remove(name);
}

QImage PictureStore::image(const QString &name) const
{
    auto cached = m_decoded.constFind(name);
    if (cached != m_decoded.constEnd())
        return *cached;
    const QByteArray bytes = m_png.value(name);
    QImage decoded;
    if (isPng(bytes)) {
        RichText::PictureLimits limits;
        limits.maxPixels = m_maxDecodedPixels;
        RichText::DecodedPicture picture = RichText::decodePicture(bytes, limits);
        decoded = std::move(picture.image);
        // A picture decoded scaled down keeps the size it was inserted with in the layout.
        if (!decoded.isNull() && decoded.width() < picture.size.width())
            decoded.setDevicePixelRatio(double(decoded.width()) / picture.size.width());
    }
    m_decoded.insert(name, decoded);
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
