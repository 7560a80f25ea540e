#include "richtext/picturefile.h"

#include "platform/regularfile.h"
#include "richtext/picturestore.h"

#include <QFile>
#include <QFileInfo>

namespace RichText {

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
    const QByteArray bytes = file.read(limits.maxPictureBytes + 1);
    if (bytes.size() > limits.maxPictureBytes) {
        why = PictureError::TooLarge;
        return {};
    }
    PictureLimits pictureLimits;
    pictureLimits.maxPixels = limits.maxPicturePixels;
    const DecodedPicture picture = decodePicture(bytes, pictureLimits, cancel);
    why = picture.error;
    if (!picture.ok())
        return {};
    const QByteArray png = PictureStore::encodePng(picture.image);
    if (png.isEmpty() || png.size() > limits.maxPictureBytes) {
        why = png.isEmpty() ? PictureError::Unreadable : PictureError::TooLarge;
        return {};
    }
    why = PictureError::None;
    return png;
}

} // namespace RichText
