/*
 * Turns encoded pictures, from memory or from a file, into the bytes a document stores. The file
 * reader bounds how much it reads and passes the bytes on to the in-memory function, which picks
 * from header and signature between handing the input back and encoding it anew. Both choices need
 * a successful decode first.
 */
#include "richtext/picturefile.h"

#include "platform/regularfile.h"
#include "richtext/picturestore.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace RichText {

QByteArray pictureForDocument(const QByteArray &encoded, const StoredLimits &limits, const std::atomic<bool> *cancel,
                              PictureError *error)
{
    PictureError unused;
    // Binding to a local when the caller passes null lets each exit set the reason without a
    // check.
    PictureError &why = error ? *error : unused;
    why = PictureError::Unreadable;
    if (encoded.size() > limits.maxPictureBytes) {
        why = PictureError::TooLarge;
        return {};
    }
    const QSize size = pictureSize(encoded);
    const QByteArray format = PictureStore::keptFormat(encoded);
    const bool keep = !format.isEmpty() && size.isValid()
        && quint64(size.width()) * quint64(size.height()) <= limits.maxInsertedPixels;
    PictureLimits pictureLimits;
    pictureLimits.maxPixels = limits.maxPicturePixels;
    pictureLimits.maxDecodedPixels = limits.maxInsertedPixels;
    // Bytes kept as they are still decode once, so that nothing unreadable is stored; small,
    // where the reader scales while decoding.
    if (keep)
        pictureLimits.fitWithin = QSize(256, 256);
    DecodedPicture picture = decodePicture(encoded, pictureLimits, cancel);
    if (!keep && picture.error == PictureError::TooLarge && size.isValid()
        && quint64(size.width()) * quint64(size.height()) <= limits.maxPicturePixels) {
        // A reader that cannot scale while decoding: decoded whole here, off the GUI thread,
        // and scaled after.
        pictureLimits.maxDecodedPixels = limits.maxPicturePixels;
        picture = decodePicture(encoded, pictureLimits, cancel);
        if (picture.ok()) {
            // The area ratio is spread over both sides, hence the square root: with a limit of
            // 1,000,000 pixels, 4000 by 1000 gives a factor of 0.5 and a target of 2000 by 500.
            // The floor of 1 keeps a very thin picture from losing a side.
            const double factor = std::sqrt(double(limits.maxInsertedPixels) / (double(size.width()) * size.height()));
            const QSize target(std::max(1, int(picture.image.width() * factor)),
                               std::max(1, int(picture.image.height() * factor)));
            picture.image = picture.image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    why = picture.error;
    if (!picture.ok())
        return {};
    if (keep) {
        why = PictureError::None;
        return encoded;
    }
    // The encoders take no cancel flag, so this is the last point where cancelling saves work.
    if (cancel && cancel->load()) {
        why = PictureError::Cancelled;
        return {};
    }
    const QByteArray bytes =
        format == "jpeg" ? PictureStore::encodeJpeg(picture.image) : PictureStore::encodePng(picture.image);
    picture.image = QImage();
    // Encoding can yield more bytes than came in, so the byte limit applies again here.
    if (bytes.isEmpty() || bytes.size() > limits.maxPictureBytes) {
        why = bytes.isEmpty() ? PictureError::Unreadable : PictureError::TooLarge;
        return {};
    }
    why = PictureError::None;
    return bytes;
}

QByteArray readPictureFile(const QString &path, const StoredLimits &limits, const std::atomic<bool> *cancel,
                           PictureError *error)
{
    PictureError unused;
    PictureError &why = error ? *error : unused;
    why = PictureError::Unreadable;
    // A pipe or device would block the read for good.
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    if (info.size() > limits.maxPictureBytes) {
        why = PictureError::TooLarge;
        return {};
    }
    QFile file(path);
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return {};
    // Asking for one byte past the limit makes a file that grew since the size check come out as
    // TooLarge, not as a picture cut off at the limit.
    const QByteArray bytes = file.read(limits.maxPictureBytes + 1);
    return pictureForDocument(bytes, limits, cancel, &why);
}

} // namespace RichText
