#include "richtext/picturefile.h"

#include "platform/regularfile.h"
#include "richtext/picturestore.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace RichText {

QByteArray readPictureFile(const QString &path, const StoredLimits &limits)
{
    QFile file(path);
    if (!isRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    if (quint64(size.width()) * quint64(size.height()) > limits.maxPicturePixels)
        return {};
    // Within the pixel limit every format decodes; Qt's own cap must not refuse it earlier.
    reader.setAllocationLimit(0);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QByteArray png = PictureStore::encodePng(image);
    if (png.isEmpty() || png.size() > limits.maxPictureBytes)
        return {};
    return png;
}

} // namespace RichText
