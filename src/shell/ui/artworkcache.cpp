#include "shell/ui/artworkcache.h"

#include "shell/settingsstore.h"
#include "shell/ui/shellartwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

namespace ArtworkCache {

namespace {

// What the pixels depend on besides the fonts: the drawing code and Qt's painting.
QByteArray header(QSize pixels, qreal ratio, qsizetype bytes)
{
    return QStringLiteral("Ambrell product artwork 1\n%1 %2\n%3x%4 %5 %6\n")
        .arg(SettingsStore::programVersion(), QString::fromLatin1(qVersion()))
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(ratio)
        .arg(bytes)
        .toUtf8();
}

QByteArray fileBytes(const QImage &image, qreal ratio)
{
    const QByteArrayView pixels(image.constBits(), image.sizeInBytes());
    QByteArray bytes = header(image.size(), ratio, pixels.size());
    bytes += QByteArray::number(qChecksum(pixels)) + '\n';
    bytes += pixels;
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
    const qsizetype bytes = qsizetype(pixels.width()) * pixels.height() * 4;
    const QByteArray expected = header(pixels, ratio, bytes);
    if (in.size() > expected.size() + 16 + bytes || in.read(expected.size()) != expected)
        return {};
    bool ok = false;
    const quint16 checksum = in.readLine(16).trimmed().toUShort(&ok);
    if (!ok)
        return {};
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull() || image.sizeInBytes() != bytes || in.read(reinterpret_cast<char *>(image.bits()), bytes) != bytes
        || !in.atEnd() || qChecksum(QByteArrayView(image.constBits(), bytes)) != checksum)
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
    current.close();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

QString defaultFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/product-artwork");
}

} // namespace ArtworkCache
