#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The photo of a contact: pictures are cut to the photo box's proportions and scaled to it.
namespace ContactPhoto {

inline constexpr QSize Size(79, 93);
// Larger pictures are refused before they are decoded.
inline constexpr qint64 MaxPixels = 64LL * 1000 * 1000;
inline constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
// A stored photo is made 79 x 93; one with more pixels came from elsewhere and is not shown.
inline constexpr qint64 MaxStoredPixels = 4LL * 1024 * 1024;

// The centred part of a W x H picture with the box's proportions (whole-number arithmetic); at
// least 1 x 1, so a picture one pixel high or wide still gives a photo.
QRect cropRect(QSize picture);
// That part, scaled to the box's size.
QImage cropToPhoto(const QImage &picture);

struct Loaded
{
    QImage photo;   // null when refused
    bool ok() const { return !photo.isNull(); }
};
// Reads a picture file and makes the photo of it; null for a file that is no picture, is
// damaged, or claims more than `MaxPixels` pixels.
Loaded load(const QString &path);
// The same for a picture held in memory (a photo brought by an import).
Loaded fromBytes(const QByteArray &bytes);

// A stored photo as an image, decoded within `MaxStoredPixels` and scaled to fit `fitWithin`;
// null when damaged or larger.
QImage decodeStored(const QByteArray &bytes, QSize fitWithin = Size);

// The bytes stored for a photo (PNG).
QByteArray toBytes(const QImage &photo);

} // namespace ContactPhoto
