/*
 * Hands a callback views of the segments between a JPEG's start marker and its first scan, copying
 * nothing. Fill bytes and markers without a length are stepped over unreported. Damage ends the
 * walk silently, just as a normal end does, so a caller cannot tell the two apart.
 */
#include "imaging/jpegmarkers.h"

namespace {
constexpr unsigned char kMarker = 0xff;
constexpr unsigned char kStartOfImage = 0xd8;
constexpr unsigned char kEndOfImage = 0xd9;
constexpr unsigned char kStartOfScan = 0xda;

unsigned char byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// Markers that stand alone, without a length.
bool standsAlone(unsigned char code)
{
    return code == 0x01 || (code >= 0xd0 && code <= 0xd7);
}
} // namespace

void forEachJpegSegment(QByteArrayView jpeg,
    const std::function<bool(unsigned char code, QByteArrayView body, qsizetype bodyOffset)> &visit)
{
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != kMarker || byteAt(jpeg, 1) != kStartOfImage)
        return;
    qsizetype at = 2;
    while (at + 1 < jpeg.size()) {
        if (byteAt(jpeg, at) != kMarker)
            return; // damaged between segments
        const unsigned char code = byteAt(jpeg, at + 1);
        if (code == kMarker) { // a fill byte
            ++at;
            continue;
        }
        if (code == kStartOfScan || code == kEndOfImage)
            return;
        if (standsAlone(code)) {
            at += 2;
            continue;
        }
        if (at + 4 > jpeg.size())
            return;
        const qsizetype length = (byteAt(jpeg, at + 2) << 8) | byteAt(jpeg, at + 3);
        if (length < 2 || length > jpeg.size() - at - 2)
            return;
        if (!visit(code, jpeg.sliced(at + 4, length - 2), at + 4))
            return;
        // The length counts its own two bytes but not the marker: at 2 with length 16, the body is
        // the 14 bytes from 6, and the next marker is at 20.
        at += 2 + length;
    }
}
