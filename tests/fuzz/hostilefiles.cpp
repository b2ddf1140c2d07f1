/*
 * Builds JPEG, PNG, bitmap, zlib and ICC data by appending fields in each format's byte order. The
 * JPEG builders either join segments, whose marker and length jpegSegment adds, or patch and
 * repeat parts of a finished file. The two zlib builders make streams of the kind a PNG's IDAT
 * chunk holds. The functions share no state, and each returns a new array.
 */
#include "hostilefiles.h"

#include "imaging/jpegcodec.h"

#include <QImage>

#include <zlib.h>

namespace hostile {
namespace {
void appendBigEndian16(QByteArray &out, int value)
{
    out.append(char((value >> 8) & 0xff));
    out.append(char(value & 0xff));
}

void appendLittleEndian(QByteArray &out, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

QByteArray soi()
{
    return QByteArray("\xff\xd8", 2);
}

QByteArray eoi()
{
    return QByteArray("\xff\xd9", 2);
}

// One quantisation table of ones.
QByteArray flatQuantisation()
{
    return jpegSegment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'));
}

// A Huffman table with a single one-bit code for `symbol`: category 0 for
// DC, end of block for AC.
QByteArray oneCodeTable(int tableClass, char symbol)
{
    // The class fills the high four bits and table number 0 the low ones. Sixteen counts follow,
    // one for each code length. The single code is a 0 bit, so zero-filled scan data decodes as
    // `symbol` over and over.
    QByteArray payload(1, char(tableClass << 4));
    payload += QByteArray(1, '\1') + QByteArray(15, '\0');
    payload += symbol;
    return jpegSegment(0xc4, payload);
}

// Writes 8-bit precision, then height before width, then three components that share quantisation
// table 0. Quarter gives luma 2x2 blocks against chroma's 1x1. Each side must fit 16 bits, as the
// higher bits are dropped.
QByteArray frame(int marker, QSize claimed, Sampling sampling)
{
    QByteArray payload(1, '\x08');
    appendBigEndian16(payload, claimed.height());
    appendBigEndian16(payload, claimed.width());
    payload += '\x03';
    payload += QByteArray("\x01", 1) + (sampling == Sampling::Quarter ? '\x22' : '\x11') + '\0';
    payload += QByteArray("\x02\x11\x00\x03\x11\x00", 6);
    return jpegSegment(marker, payload);
}

// Every component uses Huffman tables 0. Coefficients run from 0 to `spectralEnd`: 0 takes the DC
// alone, 63 the whole block.
QByteArray scanHeader(QByteArrayView components, int spectralEnd)
{
    QByteArray payload(1, char(components.size()));
    for (const char id : components)
        payload += QByteArray(1, id) + '\0';
    payload += '\0';
    payload += char(spectralEnd);
    payload += '\0';
    return jpegSegment(0xda, payload);
}
} // namespace

QByteArray jpegSegment(int marker, QByteArrayView payload)
{
    QByteArray out("\xff", 1);
    out.append(char(marker));
    // The length counts its own two bytes but not the marker: 65 bytes of payload give 67, written
    // 00 43. A payload may hold 65533 bytes at most.
    appendBigEndian16(out, int(payload.size()) + 2);
    out.append(payload);
    return out;
}

QByteArray progressiveJpeg(QSize claimed, Sampling sampling)
{
    // A DC scan needs no AC table. Each zero bit codes one block's unchanged DC value, so the 16
    // bytes serve 128 blocks.
    return soi() + flatQuantisation() + frame(0xc2, claimed, sampling) + oneCodeTable(0, '\0')
        + scanHeader(QByteArray("\x01\x02\x03", 3), 0) + QByteArray(16, '\0') + eoi();
}

QByteArray multiScanJpeg(QSize claimed)
{
    return soi() + flatQuantisation() + frame(0xc0, claimed, Sampling::Full) + oneCodeTable(0, '\0')
        + oneCodeTable(1, '\0') + scanHeader(QByteArray("\x01", 1), 63) + QByteArray(16, '\0')
        + eoi();
}

QByteArray baselineJpeg(QSize claimed)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg = encodeJpeg(image).value_or(QByteArray());
    const qsizetype at = jpeg.indexOf("\xff\xc0");
    // A failed encode leaves `jpeg` empty, so it ends here too.
    if (at < 0)
        return {};
    QByteArray size;
    appendBigEndian16(size, claimed.height());
    appendBigEndian16(size, claimed.width());
    // Skips the marker, the length and the precision byte: 2 + 2 + 1. Four bytes replace four, so
    // the segment's length stays right.
    return jpeg.replace(at + 5, 4, size);
}

QByteArray scansRepeated(QByteArrayView jpeg, int scans)
{
    // No FF DA lies inside entropy-coded data, and the last scan runs up
    // to the end marker.
    const qsizetype last = jpeg.lastIndexOf(QByteArrayView("\xff\xda", 2));
    if (last < 0 || !jpeg.endsWith(QByteArrayView("\xff\xd9", 2)))
        return {};
    // From the last scan's header up to the end marker. With 10 scans present and 1000 asked for,
    // 990 copies follow; asking for fewer than 10 changes nothing.
    const QByteArrayView scan = jpeg.sliced(last, jpeg.size() - 2 - last);
    const int had = int(jpeg.count(QByteArrayView("\xff\xda", 2)));
    QByteArray out = jpeg.chopped(2).toByteArray();
    for (int i = had; i < scans; ++i)
        out += scan;
    return out + eoi();
}

QByteArray pngWithImageData(QByteArrayView png, QByteArrayView data)
{
    const auto put32 = [](QByteArray &out, quint32 value) {
        appendBigEndian16(out, int(value >> 16));
        appendBigEndian16(out, int(value & 0xffff));
    };
    QByteArray out = png.first(8).toByteArray();
    bool placed = false;
    // A chunk is 12 bytes besides its data: length, type and checksum. `png` must be well formed,
    // as the stated lengths are used to slice it. The new IDAT takes the first one's place and
    // later ones are dropped.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(png[at + i])); };
        const qsizetype length = qsizetype(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
        if (png.sliced(at + 4, 4) != "IDAT") {
            out += png.sliced(at, 12 + length);
        } else if (!placed) {
            // The checksum covers type and data but not the length, so those two are joined first.
            const QByteArray chunk = "IDAT" + data.toByteArray();
            put32(out, quint32(data.size()));
            out += chunk;
            put32(out,
                quint32(crc32(
                    0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()))));
            placed = true;
        }
        at += 12 + length;
    }
    return out;
}

QByteArray deflatedZeros(qint64 size)
{
    z_stream stream {};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    // Feeds the same 1 MiB block repeatedly, so the input needs no more memory as `size` grows.
    // For 2.5 MiB the passes take 1, 1 and 0.5 MiB, and the last one finishes the stream.
    for (qint64 left = size;; left -= zeros.size()) {
        const bool last = left <= zeros.size();
        stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
        stream.avail_in = uInt(last ? left : zeros.size());
        // A full output buffer may mean more is pending, so deflate runs until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&stream);
    return out;
}

// `raw` needs at least one byte, because the block of its last byte carries the end flag. "A"
// becomes 78 01, then 01 01 00 fe ff 41, then the checksum 00 42 00 42, high byte first.
QByteArray storedByteByByte(QByteArrayView raw)
{
    QByteArray out("\x78\x01", 2);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        out += char(i + 1 == raw.size() ? 1 : 0); // the last block ends the stream
        out += QByteArray("\x01\x00\xfe\xff", 4); // one byte, and its complement
        out += raw[i];
    }
    const auto check
        = quint32(adler32(1, reinterpret_cast<const Bytef *>(raw.data()), uInt(raw.size())));
    appendBigEndian16(out, int(check >> 16));
    appendBigEndian16(out, int(check & 0xffff));
    return out;
}

QByteArray bitmapClaim(QSize claimed, int bitsPerPixel, int dataBytes, Coding coding)
{
    QByteArray palette;
    // An even ramp from black to white in four-byte entries: at 4 bits, entry i is grey 17 * i.
    // Depths above 8 get no palette.
    for (int i = 0; bitsPerPixel <= 8 && i < (1 << bitsPerPixel); ++i)
        palette += QByteArray(3, char(i * 255 / ((1 << bitsPerPixel) - 1))) + '\0';
    // Pixels start after both headers and the palette: at 4 bits, 14 + 40 + 64 = 118.
    const int offset = 14 + 40 + int(palette.size());
    QByteArray out("BM");
    appendLittleEndian(out, quint32(offset + dataBytes), 4);
    appendLittleEndian(out, 0, 4);
    appendLittleEndian(out, quint32(offset), 4);
    appendLittleEndian(out, 40, 4);
    appendLittleEndian(out, quint32(claimed.width()), 4);
    appendLittleEndian(out, quint32(claimed.height()), 4);
    appendLittleEndian(out, 1, 2);
    appendLittleEndian(out, quint32(bitsPerPixel), 2);
    appendLittleEndian(out, quint32(coding), 4);
    // Among these zeros is the count of colours used, where 0 means the full palette for the
    // depth.
    out += QByteArray(4 * 5, '\0');
    return out + palette + QByteArray(dataBytes, '\0');
}

QByteArray greyIccProfile()
{
    const auto put32 = [](QByteArray &out, quint32 value) {
        appendBigEndian16(out, int(value >> 16));
        appendBigEndian16(out, int(value & 0xffff));
    };
    // Signed 16.16 fixed point, rounded by the added half: 1.0 gives 65536 and 0.9642 gives 63190.
    const auto fixed = [](double value) { return quint32(qint32(value * 65536.0 + 0.5)); };
    QByteArray white("XYZ \0\0\0\0", 8);
    for (const double d50 : {0.9642, 1.0, 0.8249})
        put32(white, fixed(d50));
    QByteArray curve("curv\0\0\0\0", 8);
    put32(curve, 1);
    appendBigEndian16(curve, 0x01cd); // gamma 1.8 as u8Fixed8
    // Offsets count from the start of the profile: header, tag count and two 12-byte entries put
    // the white point at 156. It takes 20 bytes, so the curve starts at 176.
    const quint32 tags = 128 + 4 + 2 * 12;
    QByteArray table;
    put32(table, 2);
    table += "wtpt";
    put32(table, tags);
    put32(table, quint32(white.size()));
    table += "kTRC";
    put32(table, tags + quint32(white.size()));
    put32(table, quint32(curve.size()));
    const QByteArray body = table + white + curve;
    QByteArray header;
    put32(header, 128 + quint32(body.size()));
    put32(header, 0); // no preferred CMM
    put32(header, 0x04300000); // version 4.3
    header += "mntrGRAYXYZ ";
    header += QByteArray(12, '\0'); // date
    header += "acsp";
    header += QByteArray(24, '\0'); // platform, flags, maker, model, attributes
    put32(header, 0); // perceptual
    for (const double d50 : {0.9642, 1.0, 0.8249})
        put32(header, fixed(d50));
    // The fields so far take 80 bytes. The tag offsets hold only if the header is exactly 128.
    header += QByteArray(128 - header.size(), '\0');
    return header + body;
}

} // namespace hostile
