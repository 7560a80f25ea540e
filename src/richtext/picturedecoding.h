#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>

// The one way the program turns picture bytes (a file, a stored document, a contact photo, a
// paste, an import) into an image. Each call carries its own limits: the size is read from the
// header first, large pictures decode scaled, and Qt's process-wide allocation limit is never
// changed, so one caller cannot lift the guard of another.
namespace RichText {

struct PictureLimits
{
    // Pictures whose header claims more pixels are refused without decoding.
    quint64 maxPixels = 64ull * 1024 * 1024;
    // The decoded image fits in this box (aspect kept); an invalid size: no box.
    QSize fitWithin;
    // The decoded image has at most this many pixels; larger pictures decode scaled down to it.
    // Kept below Qt's own allocation limit, which would refuse the full decode otherwise.
    quint64 maxDecodedPixels = 24ull * 1024 * 1024;
};

enum class PictureError {
    None,
    Unreadable, // no picture, an unknown format, damaged or cut short
    TooLarge,   // more pixels than the limit
    Inflated,   // compressed data far beyond what the header's size needs (a decompression bomb)
    Cancelled,
};

struct DecodedPicture
{
    QImage image;       // null unless error is None
    QSize size;         // the picture's own size as shown (orientation applied), from the header
    QByteArray format;  // "png", "jpeg", ... as the reader names it
    PictureError error = PictureError::Unreadable;
    bool ok() const { return error == PictureError::None; }
};

// The picture's size as shown, from its header only; invalid when it is no readable picture.
QSize pictureSize(const QByteArray &bytes);

// Decodes within the limits. `cancel` (may be null) is polled between steps and while the data
// is checked; a set flag ends the call with Cancelled. Safe to run off the GUI thread.
DecodedPicture decodePicture(const QByteArray &bytes, const PictureLimits &limits = {},
                             const std::atomic<bool> *cancel = nullptr);

// For PNG bytes: Inflated when the compressed image data inflates to more than the header's size
// needs, or is itself far larger than that; Unreadable for a damaged stream; Cancelled; else None.
// Other formats give None.
PictureError checkCompressedData(const QByteArray &bytes, const std::atomic<bool> *cancel = nullptr);

} // namespace RichText
