/*
 * Turns pictures into contact photos of one fixed size, and photos into stored bytes and back. A
 * file passes from `load` through `fromBytes`, which decodes it under limits, to `cropToPhoto`,
 * which cuts and scales it. `decodeStored` takes a shorter path without the cut, under a smaller
 * pixel limit. The functions share no state, and a null image is the sign of refusal throughout.
 */
#include "addressbook/contactphoto.h"

#include "platform/regularfile.h"
#include "richtext/picturedecoding.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ContactPhoto {

QRect cropRect(QSize picture)
{
    const qint64 w = std::max(picture.width(), 1);
    const qint64 h = std::max(picture.height(), 1);
    const qint64 boxW = Size.width(), boxH = Size.height();
    // Cross-multiplying compares the proportions without rounding. A 200 x 100 picture gives 7900
    // against 18600, so it is too wide: the width kept is 79 * 100 / 93 = 84 and the cut starts at
    // x = 58.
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
    // The cut already has the box's proportions but for whole-pixel rounding, so ignoring the
    // aspect ratio distorts next to nothing and gives exactly the box's size.
    return picture.copy(cropRect(picture.size()))
        .scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

Loaded load(const QString &path)
{
    // A pipe or device would block the read for good.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxFileBytes)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.read(MaxFileBytes));
}

Loaded fromBytes(const QByteArray &bytes)
{
    if (bytes.size() > MaxFileBytes)
        return {};
    RichText::PictureLimits limits;
    limits.maxPixels = MaxPixels;
    // Far more than the box needs, so the cut and the final scaling keep their quality.
    limits.fitWithin = QSize(1600, 1600);
    const RichText::DecodedPicture picture = RichText::decodePicture(bytes, limits);
    if (!picture.ok())
        return {};
    return {cropToPhoto(picture.image)};
}

QImage decodeStored(const QByteArray &bytes, QSize fitWithin)
{
    RichText::PictureLimits limits;
    limits.maxPixels = MaxStoredPixels;
    limits.fitWithin = fitWithin;
    return RichText::decodePicture(bytes, limits).image;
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
