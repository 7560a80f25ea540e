/*
 * Keeps the drawn artwork in a file made of a text header, a checksum line and the raw pixels.
 * `load()` builds the header it expects and takes the file only when everything matches, while
 * `refresh()` draws the artwork afresh and rewrites the file when its bytes differ. Both sides
 * share `header()`, so a change to its format makes older files fail to match.
 */
#include "shell/ui/artworkcache.h"

#include "platform/atomicfile.h"
#include "shell/settingsstore.h"
#include "shell/ui/shellartwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>

namespace ArtworkCache {

namespace {

// What the pixels depend on: the drawing code, Qt's painting and the fonts there are (a font
// installed or removed changes what the artwork's family falls back to).
QByteArray header(QSize pixels, qreal ratio, qsizetype bytes)
{
    return QStringLiteral("Ambrell product artwork 1\n%1 %2 %3\n%4x%5 %6 %7\n")
        .arg(SettingsStore::programVersion(), QString::fromLatin1(qVersion()))
        .arg(qHash(QFontDatabase::families(), 0))
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(ratio)
        .arg(bytes)
        .toUtf8();
}

// The fixed seed of 0 keeps the sum comparable from one run to the next.
size_t checksum(const QImage &image) { return qHashBits(image.constBits(), size_t(image.sizeInBytes()), 0); }

QByteArray fileBytes(const QImage &image, qreal ratio)
{
    QByteArray bytes = header(image.size(), ratio, image.sizeInBytes());
    bytes += QByteArray::number(quint64(checksum(image))) + '\n';
    bytes += QByteArrayView(image.constBits(), image.sizeInBytes());
    return bytes;
}

} // namespace

QImage draw(QSize size, qreal ratio)
{
    // Opaque, as the window's own surface: the antialiased edges blend the same way.
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    // The painter works in logical units because of the device pixel ratio, so the area is `size`
    // and not the pixel size.
    ShellArtwork::paintProduct(p, QRect(QPoint(0, 0), size));
    p.end();
    return image;
}

QImage load(const QString &file, QSize size, qreal ratio)
{
    QFile in(file);
    if (size.isEmpty() || !in.open(QIODevice::ReadOnly))
        return {};
    const QSize pixels = size * ratio;
    // RGB32 takes 4 bytes a pixel with no padding between rows: 100x50 at ratio 1.5 is 150x75
    // pixels, or 45000 bytes.
    const qsizetype bytes = qsizetype(pixels.width()) * pixels.height() * 4;
    const QByteArray expected = header(pixels, ratio, bytes);
    // The 24 leaves room for the checksum line, at most 20 digits and a newline. An oversized file
    // is refused before anything is read.
    if (in.size() > expected.size() + 24 + bytes || in.read(expected.size()) != expected)
        return {};
    bool ok = false;
    const quint64 kept = in.readLine(24).trimmed().toULongLong(&ok);
    if (!ok)
        return {};
    QImage image(pixels, QImage::Format_RGB32);
    // The order matters: the pixels must be read into the image before the end of the file and the
    // checksum can be tested.
    if (image.isNull() || image.sizeInBytes() != bytes || in.read(reinterpret_cast<char *>(image.bits()), bytes) != bytes
        || !in.atEnd() || quint64(checksum(image)) != kept)
        return {};
    image.setDevicePixelRatio(ratio);
    return image;
}

bool refresh(const QString &file, QSize size, qreal ratio)
{
    if (file.isEmpty() || size.isEmpty())
        return false;
    const QByteArray bytes = fileBytes(draw(size, ratio), ratio);
    QFile current(file);
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() && current.readAll() == bytes)
        return false;
    // Closed before the same path is written, as Windows can refuse to replace a file that is
    // still open.
    current.close();
    QDir().mkpath(QFileInfo(file).absolutePath());
    AtomicFile out(file);
    // False covers a failed write as well as a file that was already right.
    return out.open() && out.write(bytes) && out.commit();
}

} // namespace ArtworkCache
