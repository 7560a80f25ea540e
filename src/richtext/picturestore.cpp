/*
 * Holds a document's encoded pictures by name and decodes them on demand within a pixel budget.
 * Adding or inserting records bytes and header size without decoding. A request for an image opens
 * a showing, tries the cache, charges the budget and only then decodes. The charges and the cache
 * have to change together: m_spent is the sum of the charges, and dropping a picture's charge also
 * drops its decoded copies.
 */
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

// The document is the parent and so deletes the store. The provider asks for the picture at its
// own size, which counts against the budget like a drawn one.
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

// Unlike of(), this creates nothing, so the result is null for a document without a store.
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
    // 33 bytes are the signature (8) plus a whole IHDR chunk: length 4, type 4, data 13 and
    // checksum 4. That puts the type at offset 12, the width at 16 and the height at 20.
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

QByteArray PictureStore::encodeJpeg(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    // JPEG has no alpha channel, so the image is made opaque before it is written.
    if (!writer.write(image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image))
        return {};
    return bytes;
}

QByteArray PictureStore::keptFormat(const QByteArray &bytes)
{
    if (isPng(bytes))
        return QByteArrayLiteral("png");
    if (bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF)
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (bytes.size() > 26 && bytes.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return {};
}

QByteArray PictureStore::inFormat(const QByteArray &bytes, const QList<QByteArray> &accepted, QByteArray *format,
                                  bool turnedAccepted)
{
    const QByteArray own = keptFormat(bytes);
    bool keep = !own.isEmpty() && accepted.contains(own);
    // The orientation is read without decoding the pixels. A turned JPEG falls through to the PNG
    // path below.
    if (keep && own == "jpeg" && !turnedAccepted) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(true);
        keep = reader.transformation() == QImageIOHandler::TransformationNone;
    }
    if (keep) {
        if (format)
            *format = own;
        return bytes;
    }
    RichText::PictureLimits limits;
    // The default would scale large pictures down: 6000 by 5000 is 30,000,000 pixels, above the
    // default 25,165,824 but within maxPixels.
    limits.maxDecodedPixels = limits.maxPixels;
    const QByteArray png = encodePng(RichText::decodePicture(bytes, limits).image);
    if (format)
        *format = png.isEmpty() ? QByteArray() : QByteArrayLiteral("png");
    return png;
}

QString PictureStore::add(const QByteArray &bytes)
{
    if (const auto known = m_names.constFind(bytes); known != m_names.constEnd())
        return *known;
    QString name;
    // insert() may already have brought in a name of this form with copied content, so taken
    // numbers are skipped.
    do
        name = pictureScheme + QString::number(m_next++);
    while (m_bytes.contains(name));
    insert(name, bytes);
    return name;
}

void PictureStore::insert(const QString &name, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const auto kept = m_bytes.constFind(name);
    if (kept != m_bytes.constEnd()) {
        if (*kept == bytes)
            return;   // decoded pictures of it stay good
        // The name is about to stand for other bytes. Left in place, this entry would make add()
        // return the name for the old bytes.
        if (const auto owner = m_names.constFind(*kept); owner != m_names.constEnd() && *owner == name)
            m_names.erase(owner);
    }
    release(name);
    m_bytes.insert(name, bytes);
    if (!m_names.contains(bytes))
        m_names.insert(bytes, name);
    quint32 width = 0, height = 0;
    QSize size;
    if (pngSize(bytes, &width, &height)) {
        // A PNG side beyond int leaves the size invalid, and imageForSize() then gives null for
        // the picture.
        if (width <= INT_MAX && height <= INT_MAX)
            size = QSize(int(width), int(height));
    } else {
        size = RichText::pictureSize(bytes);
    }
    m_sizes.insert(name, size);
}

QImage PictureStore::image(const QString &name) const
{
    return imageForSize(name, QSize());
}

QSize PictureStore::pictureSize(const QString &name) const
{
    return m_sizes.value(name);
}

void PictureStore::noteShowing() const
{
    if (m_showingOpen)
        return;
    // Everything drawn until the event loop runs again belongs to one showing.
    m_showingOpen = true;
    ++m_showing;
    // The queued call runs once control is back in the event loop and closes the showing. Until
    // then, further requests share the same number.
    QMetaObject::invokeMethod(const_cast<PictureStore *>(this), [this] { m_showingOpen = false; }, Qt::QueuedConnection);
}

void PictureStore::release(const QString &name) const
{
    const auto it = m_charges.constFind(name);
    if (it == m_charges.constEnd())
        return;
    m_spent -= it->pixels;
    m_charges.erase(it);
    // Scaled copies are cached as name, '@' and size. Matching with the '@' keeps a name ending in
    // 1 from also dropping the copies of one ending in 10.
    const QString sized = name + QLatin1Char('@');
    const QList<QString> keys = m_decoded.keys();
    for (const QString &key : keys)
        if (key == name || key.startsWith(sized))
            m_decoded.remove(key);
}

bool PictureStore::admit(const QString &name, quint64 pixels) const
{
    // A picture's own charge goes first, so that asking for it at another size replaces the charge
    // instead of adding to it. It stays released even if the call then fails.
    release(name);
    while (m_spent + pixels > m_budget) {
        // The least recently shown picture outside this showing gives its share up.
        QString oldest;
        // Starting from the current showing means only charges from earlier showings qualify. With
        // a budget of 64, 60 spent and 10 wanted, releasing an older 20 leaves 40 and the new
        // picture fits; if all 60 belong to this showing, the answer is false.
        quint64 oldestShowing = m_showing;
        for (auto it = m_charges.constBegin(); it != m_charges.constEnd(); ++it) {
            if (it->showing < oldestShowing) {
                oldestShowing = it->showing;
                oldest = it.key();
            }
        }
        if (oldest.isNull())
            return false;
        release(oldest);
    }
    m_charges.insert(name, Charge{pixels, m_showing});
    m_spent += pixels;
    return true;
}

QImage PictureStore::imageForSize(const QString &name, QSize pixels) const
{
    const QSize own = pictureSize(name);
    if (!own.isValid())
        return {};
    noteShowing();
    // Drawn larger than it is: decoded at its own size and scaled by the painter.
    const bool whole = !pixels.isValid() || pixels.width() >= own.width() || pixels.height() >= own.height();
    const QString key = whole ? name : name + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x')
                                           + QString::number(pixels.height());
    // A hit renews the charge's showing, which protects the picture from being released for others
    // drawn in the same showing.
    if (const QImage *cached = m_decoded.object(key)) {
        if (auto it = m_charges.find(name); it != m_charges.end())
            it->showing = m_showing;
        m_refused.remove(name);
        return *cached;
    }
    const quint64 ownPixels = quint64(own.width()) * quint64(own.height());
    if (ownPixels > m_maxDecodedPixels)
        return {};
    // What the decode produces: a JPEG decodes at the drawn size, other formats whole.
    quint64 produced = ownPixels;
    const QByteArray &bytes = *m_bytes.constFind(name);
    if (!whole && keptFormat(bytes) == "jpeg") {
        // A 4000 by 3000 JPEG drawn into 800 by 800 becomes 800 by 600, so 480,000 pixels are
        // charged instead of 12,000,000.
        const QSize drawn = own.scaled(pixels, Qt::KeepAspectRatio);
        produced = std::min(ownPixels, quint64(std::max(drawn.width(), 1)) * quint64(std::max(drawn.height(), 1)));
    }
    // The decode below runs with this same default cap, so a larger picture is charged no more
    // than it can produce.
    produced = std::min(produced, quint64(RichText::PictureLimits().maxDecodedPixels));
    if (!admit(name, produced)) {
        m_refused.insert(name, true);
        return {};
    }
    m_refused.remove(name);
    RichText::PictureLimits limits;
    limits.maxPixels = m_maxDecodedPixels;
    if (!whole)
        limits.fitWithin = pixels;
    RichText::DecodedPicture picture = RichText::decodePicture(bytes, limits);
    ++m_decodes;
    // Only the image is moved out; picture.size is still needed below. A picture 4000 wide decoded
    // at 1000 gets a ratio of 0.25 and so still measures 4000 in layout units.
    QImage decoded = std::move(picture.image);
    // A picture decoded scaled down keeps the size it was inserted with in the layout.
    if (!decoded.isNull() && decoded.width() < picture.size.width())
        decoded.setDevicePixelRatio(double(decoded.width()) / picture.size.width());
    // Costs are in KiB like the cache's maximum, and at least 1. A failed decode is cached as a
    // null image too, so it is not repeated at every paint. The cache owns the new object and may
    // delete it at once, hence the return of the local copy.
    m_decoded.insert(key, new QImage(decoded), int(std::max<qint64>(1, decoded.sizeInBytes() / 1024)));
    return decoded;
}

void PictureStore::setMaxDecodedPixels(quint64 pixels)
{
    if (pixels == m_maxDecodedPixels)
        return;
    // The cache is consulted before this limit, so pictures decoded under the old one would still
    // be served if they stayed.
    m_maxDecodedPixels = pixels;
    m_decoded.clear();
    m_charges.clear();
    m_refused.clear();
    m_spent = 0;
}

void PictureStore::clear()
{
    m_bytes.clear();
    m_names.clear();
    m_sizes.clear();
    m_decoded.clear();
    m_charges.clear();
    m_refused.clear();
    m_spent = 0;
    // Numbering starts over, so a name handed out before the clear can later stand for a different
    // picture.
    m_next = 0;
}
