#pragma once

#include "richtext/storeddocument.h"

#include <QByteArray>
#include <QString>

namespace RichText {

// The picture of a file as the PNG bytes the document keeps; empty when the file cannot be read
// as a picture (no reader for its format, damaged or cut short) or the stored form would not keep
// it whole (more pixels or PNG bytes than the limits). The size is checked from the file's
// header before anything is decoded.
QByteArray readPictureFile(const QString &path, const StoredLimits &limits = {});

} // namespace RichText
