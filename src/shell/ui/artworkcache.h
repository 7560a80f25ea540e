#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The product artwork kept as drawn pixels in a file of the cache folder, so that the splash
// shows it without laying out its large texts in fonts of their own. The file names what it was
// drawn for (program and Qt versions, the installed font families, size and ratio) and carries
// a checksum: one that does not fit or is damaged is ignored, the artwork drawn instead and the
// file written again after the start (`refresh`).
namespace ArtworkCache {

// The artwork as ShellArtwork::paintProduct draws it on an area of `size` at `ratio`.
QImage draw(QSize size, qreal ratio);
// The kept artwork for `size` and `ratio`, or a null image when the file holds none that fits.
QImage load(const QString &file, QSize size, qreal ratio);
// Draws the artwork and writes it when the file is missing or holds something else; true when
// it wrote.
bool refresh(const QString &file, QSize size, qreal ratio);

} // namespace ArtworkCache
