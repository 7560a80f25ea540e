#pragma once

#include <QByteArray>
#include <QColor>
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

// A PNG whose header claims width x height, with no image data: what layout reads of it.
inline QByteArray headerOnly(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", {});
}

// A GIF (Qt reads GIF but cannot write it) of width x height in one colour, its LZW data written
// with a clear code before every two pixels so that every code keeps three bits.
inline QByteArray flatGif(quint16 width, quint16 height, QRgb colour)
{
    QByteArray out("GIF89a");
    auto le16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    le16(width);
    le16(height);
    out.append(char(0x81)).append(char(0)).append(char(0));   // a table of four colours
    out.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    out.append(QByteArray(9, '\0'));
    out.append(char(0x2c));
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    out.append(char(0));
    out.append(char(2));   // minimum code size: clear 4, end 5
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto code = [&](quint32 c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    const quint64 pixels = quint64(width) * height;
    for (quint64 i = 0; i < pixels; i += 2) {
        code(4);
        code(0);
        if (i + 1 < pixels)
            code(0);
    }
    code(5);
    if (count > 0)
        data.append(char(bits & 0xff));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    out.append(char(0)).append(char(0x3b));
    return out;
}

} // namespace PngFixture
