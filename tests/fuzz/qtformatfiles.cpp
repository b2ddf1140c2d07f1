/*
 * Assembles small picture files in memory, with the sizes in their headers taken from the caller
 * and not from the pixel data that follows. Two helpers append integers in little-endian or
 * big-endian order, and one builder for each format strings headers, lengths and data together on
 * top of them. The lengths and checksums of PNG chunks, and the WebP lengths, are computed from
 * the bytes written.
 */
#include "qtformatfiles.h"

namespace qtfiles {
namespace {
// Appends the low `bytes` bytes, lowest first: 300 in two bytes gives 2c 01. Higher bits are
// dropped without notice, and `bytes` must not pass 4, the width of the value.
void putLittle(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

void putBig(QByteArray &out, quint32 value)
{
    for (int i = 3; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

quint32 crc32Of(QByteArrayView bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the payload alone while the checksum covers type and payload; a reader that
// checks either could otherwise stop before the claimed size matters.
QByteArray pngChunk(const char *type, QByteArrayView payload)
{
    QByteArray chunk;
    putBig(chunk, quint32(payload.size()));
    const QByteArray typed = QByteArray(type) + payload.toByteArray();
    chunk += typed;
    putBig(chunk, crc32Of(typed));
    return chunk;
}
} // namespace

const QRgb kGifColours[4]
    = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(240, 240, 0)};

QByteArray pngClaim(QSize claimed)
{
    QByteArray header;
    putBig(header, quint32(claimed.width()));
    putBig(header, quint32(claimed.height()));
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    header += QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9))
        + pngChunk("IEND", {});
}

QByteArray gifClaim(QSize screen, QSize frame, QByteArrayView indices)
{
    QByteArray out("GIF89a");
    putLittle(out, quint32(screen.width()), 2);
    putLittle(out, quint32(screen.height()), 2);
    out += QByteArray("\xf1\x00\x00", 3); // a global table of four colours
    for (const QRgb colour : kGifColours) {
        out += char(qRed(colour));
        out += char(qGreen(colour));
        out += char(qBlue(colour));
    }
    out += char(0x2c);
    putLittle(out, 0, 4);
    putLittle(out, quint32(frame.width()), 2);
    putLittle(out, quint32(frame.height()), 2);
    out += char(0);
    out += char(2); // the smallest code size: clear is 4, end 5
    QByteArray codes;
    quint32 bits = 0;
    int used = 0;
    // Codes are packed from the low bit up. The indices 1 and 2 give the codes 4, 1, 2, 5, which
    // leave the bytes 8c and 0a.
    const auto put = [&](int code) {
        bits |= quint32(code) << used;
        used += 3;
        while (used >= 8) {
            codes += char(bits & 0xff);
            bits >>= 8;
            used -= 8;
        }
    };
    for (qsizetype i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            put(4);
        put(indices[i] & 3);
    }
    put(5);
    if (used > 0)
        codes += char(bits & 0xff);
    // A block's length is one byte, so 300 bytes of codes go out as blocks of 255 and 45.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    out += char(0x3b);
    return out;
}

QByteArray tiffClaim(QSize claimed, quint32 strips)
{
    QByteArray out("II*\0", 4);
    putLittle(out, 8, 4);
    putLittle(out, 9, 2);
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        putLittle(out, tag, 2);
        putLittle(out, type, 2);
        putLittle(out, count, 4);
        putLittle(out, value, 4);
    };
    const bool one = strips == 1;
    const quint32 far = 0x7fff0000;
    entry(256, 4, 1, quint32(claimed.width())); // width
    entry(257, 4, 1, quint32(claimed.height())); // length
    entry(258, 3, 1, 8); // bits per sample
    entry(259, 3, 1, 1); // no compression
    entry(262, 3, 1, 1); // black is zero
    // The nine entries end at byte 122, so offset 128 falls among the 64 zeros that close the file
    // at byte 186.
    entry(273, 4, strips, one ? 128 : far); // strip offsets
    entry(277, 3, 1, 1); // samples per pixel
    entry(278, 4, 1, one ? quint32(claimed.height()) : 1); // rows per strip
    entry(279, 4, strips, one ? quint32(claimed.width()) : far); // strip byte counts
    putLittle(out, 0, 4);
    out += QByteArray(64, '\0');
    return out;
}

QByteArray webpClaim(QByteArrayView chunk, QSize claimed)
{
    QByteArray payload;
    if (chunk == "VP8L") {
        payload += char(0x2f);
        // Each side is stored less one in 14 bits: 64 by 48 becomes 63 | 47 << 14. A width above
        // 16384 would spill into the height.
        putLittle(payload, quint32(claimed.width() - 1) | (quint32(claimed.height() - 1) << 14), 4);
    } else {
        // A key frame shown, its first partition of ten bytes; the start
        // code and the size.
        putLittle(payload, (1u << 4) | (10u << 5), 3);
        payload += QByteArray("\x9d\x01\x2a", 3);
        putLittle(payload, quint32(claimed.width()), 2);
        putLittle(payload, quint32(claimed.height()), 2);
    }
    payload += QByteArray(16, '\0');
    QByteArray body("WEBP");
    body += chunk.toByteArray();
    putLittle(body, quint32(payload.size()), 4);
    body += payload;
    QByteArray out("RIFF");
    // The size leaves out the eight bytes of "RIFF" and of itself.
    putLittle(out, quint32(body.size()), 4);
    return out + body;
}

} // namespace qtfiles
