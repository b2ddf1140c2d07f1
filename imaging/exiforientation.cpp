#include "imaging/exiforientation.h"

#include <cstdint>

namespace {
constexpr unsigned char kMarker = 0xff;
constexpr unsigned char kStartOfImage = 0xd8;
constexpr unsigned char kEndOfImage = 0xd9;
constexpr unsigned char kStartOfScan = 0xda;
constexpr unsigned char kApp1 = 0xe1;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr qsizetype kEntryBytes = 12;

unsigned char byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
}

// Markers that stand alone, without a length.
bool standsAlone(unsigned char code)
{
    return code == 0x01 || (code >= 0xd0 && code <= 0xd7);
}

// The body of a TIFF block (as an APP1 holds it after "Exif\0\0"), read
// within its own bounds.
class TiffBlock {
public:
    TiffBlock(QByteArrayView bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) { }

    bool holds(qsizetype at, qsizetype size) const
    {
        return at >= 0 && size >= 0 && at <= bytes_.size() && size <= bytes_.size() - at;
    }
    std::uint32_t read(qsizetype at, int size) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint32_t byte = byteAt(bytes_, at + (bigEndian_ ? i : size - 1 - i));
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    QByteArrayView bytes_;
    bool bigEndian_;
};

// The orientation in an APP1 body that starts "Exif\0\0"; `base` is where
// that body lies in the file.
ExifOrientation readExifBody(QByteArrayView body, qsizetype base)
{
    constexpr qsizetype kExifHeader = 6;
    const QByteArrayView tiff = body.sliced(kExifHeader);
    const qsizetype tiffBase = base + kExifHeader;
    if (tiff.size() < 8)
        return {};
    bool bigEndian = false;
    if (tiff.first(4) == QByteArrayView("MM\0*", 4))
        bigEndian = true;
    else if (tiff.first(4) != QByteArrayView("II*\0", 4))
        return {};
    const TiffBlock block(tiff, bigEndian);
    const std::uint32_t ifd = block.read(4, 4);
    if (!block.holds(ifd, 2))
        return {};
    const qsizetype entries = block.read(ifd, 2);
    for (qsizetype i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(ifd) + 2 + i * kEntryBytes;
        if (!block.holds(entry, kEntryBytes))
            return {}; // a truncated directory: the rest is not there
        if (block.read(entry, 2) != kOrientationTag)
            continue;
        if (block.read(entry + 2, 2) != kShortType || block.read(entry + 4, 4) != 1)
            return {};
        const int value = int(block.read(entry + 8, 2));
        if (value < 1 || value > 8)
            return {};
        return {value, tiffBase + entry + 8, bigEndian};
    }
    return {};
}
} // namespace

ExifOrientation readExifOrientation(QByteArrayView jpeg)
{
    if (jpeg.size() < 4 || byteAt(jpeg, 0) != kMarker || byteAt(jpeg, 1) != kStartOfImage)
        return {};
    qsizetype at = 2;
    while (at + 1 < jpeg.size()) {
        if (byteAt(jpeg, at) != kMarker)
            return {}; // damaged between markers
        const unsigned char code = byteAt(jpeg, at + 1);
        if (code == kMarker) { // fill byte
            ++at;
            continue;
        }
        if (code == kStartOfScan || code == kEndOfImage)
            return {};
        if (standsAlone(code)) {
            at += 2;
            continue;
        }
        if (at + 4 > jpeg.size())
            return {};
        const qsizetype length = (byteAt(jpeg, at + 2) << 8) | byteAt(jpeg, at + 3);
        if (length < 2 || length > jpeg.size() - at - 2)
            return {};
        const qsizetype bodyStart = at + 4;
        const QByteArrayView body = jpeg.sliced(bodyStart, length - 2);
        if (code == kApp1 && body.startsWith(QByteArrayView("Exif\0\0", 6)))
            return readExifBody(body, bodyStart);
        at += 2 + length;
    }
    return {};
}
