#include "addressbook/contactphoto.h"

#include "platform/regularfile.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace ContactPhoto {

QRect cropRect(QSize picture)
{
    const qint64 w = std::max(picture.width(), 1);
    const qint64 h = std::max(picture.height(), 1);
    const qint64 boxW = Size.width(), boxH = Size.height();
    if (h * boxW > w * boxH) {
        const qint64 a = std::clamp<qint64>(boxH * w / boxW, 1, h);
        return QRect(0, int((h - a) / 2), int(w), int(a));
    }
    const qint64 a = std::clamp<qint64>(boxW * h / boxH, 1, w);
    return QRect(int((w - a) / 2), 0, int(a), int(h));
}

QImage cropToPhoto(const QImage &picture)
{
    if (picture.isNull())
        return {};
    return picture.copy(cropRect(picture.size()))
        .scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

Loaded load(const QString &path)
{
    if (!isRegularFile(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPixels)
        return {};
    reader.setAllocationLimit(int(MaxPixels * 8 / (1024 * 1024)) + 1);
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    return {cropToPhoto(picture)};
}

QByteArray toBytes(const QImage &photo)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    return bytes;
}

} // namespace ContactPhoto
