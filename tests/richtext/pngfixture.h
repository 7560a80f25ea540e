#pragma once

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

// Hand-made PNG files for the hostile cases: a header claiming any size, and image data built by
// repeating one row compressed on its own, so a picture of gigabytes of rows costs kilobytes and
// no time to make.
namespace PngFixture {

inline QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out;
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    out.append(length, 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    char crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))), crc);
    out.append(crc, 4);
    return out;
}

// An 8-bit RGB PNG of width x height whose image data is `rows` rows of zeros (filter byte and
// 3 x width samples each); rows != height makes data that does not fit its header.
inline QByteArray zeroRows(quint32 width, quint32 height, quint32 rows)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    // One row deflated with a full flush: the block stands alone and can be repeated.
    const QByteArray row(1 + 3 * qsizetype(width), '\0');
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray block(qsizetype(deflateBound(&s, uLong(row.size()))) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
    s.avail_in = uInt(row.size());
    s.next_out = reinterpret_cast<Bytef *>(block.data());
    s.avail_out = uInt(block.size());
    deflate(&s, Z_FULL_FLUSH);
    block.truncate(block.size() - s.avail_out);
    deflateEnd(&s);

    QByteArray stream("\x78\xda", 2);
    stream.reserve(2 + block.size() * rows + 6);
    uLong adler = adler32(0, nullptr, 0);
    const uLong rowAdler = adler32(adler, reinterpret_cast<const Bytef *>(row.constData()), uInt(row.size()));
    for (quint32 i = 0; i < rows; ++i) {
        stream.append(block);
        adler = adler32_combine(adler, rowAdler, z_off_t(row.size()));
    }
    stream.append("\x03\x00", 2); // the final, empty block
    char sum[4];
    qToBigEndian<quint32>(quint32(adler), sum);
    stream.append(sum, 4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", stream) + chunk("IEND", {});
}

} // namespace PngFixture
