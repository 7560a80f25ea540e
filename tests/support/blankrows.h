#pragma once

#include <QImage>
#include <QPoint>

#include <algorithm>

// The first pixel of `image` from row `from` down that is not `colour`, row by row; (-1, -1) when
// there is none. Page-sized pictures at printer resolutions have tens of millions of pixels: a
// check (and its message) per pixel made such tests take minutes.
inline QPoint firstPixelNotOf(const QImage &image, int from, QRgb colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = colour | 0xff000000u;
    for (int y = std::max(from, 0); y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (line[x] != wanted)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}
