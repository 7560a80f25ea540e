#pragma once

#include "richtext/picturedecoding.h"
#include "richtext/storeddocument.h"

#include <QByteArray>
#include <QString>

#include <atomic>

namespace RichText {

// Encoded picture bytes as a document keeps them: PNG, JPEG, GIF and BMP as they are, other
// formats as PNG; a picture with more pixels than `limits.maxInsertedPixels` scaled down to them
// (a JPEG again as JPEG, anything else as PNG). Empty when the bytes cannot be read as a picture
// (no reader for the format, damaged or cut short, compressed data beyond what the size needs)
// or the stored form would not keep it whole (more pixels or bytes than the limits). The size is
// checked from the header before anything is decoded. `cancel` and `error` may be null; safe
// off the GUI thread.
QByteArray pictureForDocument(const QByteArray &encoded, const StoredLimits &limits = {},
                              const std::atomic<bool> *cancel = nullptr, PictureError *error = nullptr);

// The picture of a file as pictureForDocument() keeps it; empty also when the path is no regular
// file or cannot be read.
QByteArray readPictureFile(const QString &path, const StoredLimits &limits = {},
                           const std::atomic<bool> *cancel = nullptr, PictureError *error = nullptr);

} // namespace RichText
