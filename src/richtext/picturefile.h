#pragma once

#include "richtext/picturedecoding.h"
#include "richtext/storeddocument.h"

#include <QByteArray>
#include <QString>

#include <atomic>

namespace RichText {

// The picture of a file as the PNG bytes the document keeps; empty when the file is no regular
// file, cannot be read as a picture (no reader for its format, damaged or cut short, compressed
// data beyond what its size needs) or the stored form would not keep it whole (more pixels or
// PNG bytes than the limits). Everything goes through decodePicture, so the size is checked from
// the header before anything is decoded. `cancel` and `error` may be null; safe off the GUI thread.
QByteArray readPictureFile(const QString &path, const StoredLimits &limits = {},
                           const std::atomic<bool> *cancel = nullptr, PictureError *error = nullptr);

} // namespace RichText
