/*
 * Finds the size of a picture from its bytes and decodes it within limits on pixels and
 * dimensions. decodePicture works from cheap to costly: it reads the size, tests the pixel count,
 * has checkCompressedData inflate a PNG's data on trial, chooses the decoded size, and only then
 * lets QImageReader produce the image. Long work can be stopped through the cancel flag, which is
 * looked at before the trial and for each buffer of it.
 */
#include "richtext/picturedecoding.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace RichText {

namespace {

// Relaxed order is enough, as no other data is handed over with the flag. A null pointer means the
// work cannot be cancelled.
bool cancelled(const std::atomic<bool> *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// PNG numbers are big-endian. The casts come before the shifts so that a high top byte is not
// shifted into the sign of an int.
quint32 be32(const uchar *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }

// Bytes of filtered image data a PNG of that header needs: each row one filter byte and its
// samples; interlaced pictures as their seven passes.
std::optional<quint64> pngRawSize(quint32 width, quint32 height, int bitDepth, int colourType, int interlace)
{
    int channels = 0;
    switch (colourType) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return std::nullopt;
    }
    if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
        return std::nullopt;
    const quint64 bitsPerPixel = quint64(channels) * quint64(bitDepth);
    // A row's bits are rounded up to whole bytes: 10 pixels of 24 bits take 1 + 30 = 31 bytes, 10
    // pixels of 1 bit take 1 + 2 = 3. An empty pass has no rows and so no filter bytes.
    auto rows = [bitsPerPixel](quint64 w, quint64 h) -> quint64 {
        if (w == 0 || h == 0)
            return 0;
        return h * (1 + (w * bitsPerPixel + 7) / 8);
    };
    if (interlace == 0)
        return rows(width, height);
    // Adam7: start and step of each pass in x and y.
    static const int pass[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                   {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    quint64 total = 0;
    for (const auto &p : pass) {
        // The distance from the pass's start is divided by its step, rounded up: for start 4 and
        // step 8, a width of 5 gives one column and a width of 4 none.
        const quint64 w = width > quint32(p[0]) ? (width - p[0] + p[1] - 1) / p[1] : 0;
        const quint64 h = height > quint32(p[2]) ? (height - p[2] + p[3] - 1) / p[3] : 0;
        total += rows(w, h);
    }
    return total;
}

} // namespace

PictureError checkCompressedData(const QByteArray &bytes, const std::atomic<bool> *cancel)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // Other formats pass unchecked.
    if (!bytes.startsWith(QByteArray::fromRawData(signature, 8)))
        return PictureError::None;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk, so the fixed offsets read
    // below, up to 28, lie within the data.
    if (size < 33 || bytes.mid(12, 4) != "IHDR")
        return PictureError::Unreadable;
    const std::optional<quint64> needed = pngRawSize(be32(data + 16), be32(data + 20), data[24], data[25], data[28]);
    if (!needed)
        return PictureError::Unreadable;

    // The IDAT chunks hold one zlib stream between them.
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    // Compared with the needed size before anything is inflated: for 800,000 bytes of rows the
    // limit is 800,000 + 100,000 + 65,536 = 965,536.
    quint64 compressed = 0;
    // A chunk has 12 bytes besides its data: length, type and checksum. The length is checked
    // against what remains, so the step forward cannot pass the end.
    for (qsizetype at = 8; at + 12 <= size;) {
        const quint32 length = be32(data + at);
        if (quint64(length) > quint64(size - at - 12))
            break; // cut short: the reader says what it can read
        if (bytes.mid(at + 4, 4) == "IDAT") {
            parts.emplace_back(at + 8, qsizetype(length));
            compressed += length;
        } else if (bytes.mid(at + 4, 4) == "IEND") {
            break;
        }
        at += 12 + qsizetype(length);
    }
    // Deflate never makes data much larger than it was: data far above what the rows need holds
    // something other than this picture.
    if (compressed > *needed + *needed / 8 + 64 * 1024)
        return PictureError::Inflated;

    // Zeroed fields make zlib use its default allocator; inflateInit reads them.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return PictureError::Unreadable;
    // The output is counted and then overwritten, so the trial needs the same memory whatever the
    // data expands to.
    std::vector<uchar> scratch(256 * 1024);
    quint64 produced = 0;
    PictureError result = PictureError::None;
    bool ended = false;
    // One stream runs through all the parts, since a chunk boundary can fall anywhere in the
    // compressed data.
    for (const auto &[offset, length] : parts) {
        stream.next_in = const_cast<uchar *>(data + offset);
        stream.avail_in = uInt(length);
        while (stream.avail_in > 0 && !ended) {
            if (cancelled(cancel)) {
                // This return skips the common inflateEnd below, so it frees the stream itself.
                inflateEnd(&stream);
                return PictureError::Cancelled;
            }
            stream.next_out = scratch.data();
            stream.avail_out = uInt(scratch.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            produced += scratch.size() - stream.avail_out;
            // Tested after each buffer, so inflating stops at most one buffer beyond the size the
            // header calls for.
            if (produced > *needed) {
                result = PictureError::Inflated;
                ended = true;
            } else if (status == Z_STREAM_END) {
                ended = true;
            } else if (status != Z_OK && status != Z_BUF_ERROR) {
                // A damaged stream: the reader refuses it or decodes what it can.
                ended = true;
            }
        }
        if (ended)
            break;
    }
    inflateEnd(&stream);
    return result;
}

QSize pictureSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // The reader reports the size as stored, before turning. The bit is set for a quarter turn
    // either way, mirrored or not, so a stored 4000 x 3000 becomes 3000 x 4000.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return size;
}

DecodedPicture decodePicture(const QByteArray &bytes, const PictureLimits &limits, const std::atomic<bool> *cancel)
{
    DecodedPicture result;
    if (bytes.isEmpty())
        return result;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize raw = reader.size();
    if (!raw.isValid() || raw.isEmpty())
        return result;
    // Format and size are filled in before the limits are tested, so a picture refused as too
    // large still reports both.
    result.format = reader.format();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    result.size = turned ? raw.transposed() : raw;
    const quint64 pixels = quint64(raw.width()) * quint64(raw.height());
    if (pixels > limits.maxPixels) {
        result.error = PictureError::TooLarge;
        return result;
    }
    if (cancelled(cancel)) {
        result.error = PictureError::Cancelled;
        return result;
    }
    if (const PictureError check = checkCompressedData(bytes, cancel); check != PictureError::None) {
        result.error = check;
        return result;
    }

    // The decoded size: within the box and the pixel budget, in the picture's own orientation.
    QSize target = raw;
    if (limits.fitWithin.isValid() && !limits.fitWithin.isEmpty()) {
        // Scaling happens before turning, so the box is turned instead: a stored 4000 x 3000 shown
        // upright in a box of 600 x 800 is fitted into 800 x 600.
        const QSize box = turned ? limits.fitWithin.transposed() : limits.fitWithin;
        if (target.width() > box.width() || target.height() > box.height())
            target = target.scaled(box, Qt::KeepAspectRatio);
    }
    const quint64 budget = std::max<quint64>(limits.maxDecodedPixels, 1);
    if (quint64(target.width()) * quint64(target.height()) > budget) {
        // The square root spreads the reduction over both sides: 2000 x 1000 with a budget of
        // 500,000 gives a factor of 0.5, hence 1000 x 500.
        const double factor = std::sqrt(double(budget) / (double(target.width()) * double(target.height())));
        target = QSize(std::max(1, int(target.width() * factor)), std::max(1, int(target.height() * factor)));
    }
    // Fitting a very thin picture can round a side to 0, as 10000 x 1 in a box of 100 x 100 does.
    target = target.expandedTo(QSize(1, 1));
    if (target != raw) {
        // A reader that cannot scale while decoding would allocate the whole picture first.
        if (!reader.supportsOption(QImageIOHandler::ScaledSize) && pixels > budget) {
            result.error = PictureError::TooLarge;
            return result;
        }
        // A reader that cannot scale by itself also gets here when the full picture is within the
        // budget; QImageReader then scales after decoding.
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = PictureError::Unreadable;
        return result;
    }
    // The image may be smaller than result.size, which keeps the picture's full dimensions.
    result.image = std::move(image);
    result.error = PictureError::None;
    return result;
}

} // namespace RichText
