#include "imaging/exiforientation.h"

#include "imaging/jpegmarkers.h"

#include <cstdint>
#include <optional>

namespace {
constexpr unsigned char kApp1 = 0xe1;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kPreviewOffsetTag = 0x0201;
constexpr std::uint16_t kPreviewLengthTag = 0x0202;
constexpr std::uint16_t kShortType = 3;
constexpr std::uint16_t kLongType = 4;
constexpr qsizetype kExifHeader = 6;
constexpr qsizetype kEntryBytes = 12;

unsigned char byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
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

// The number of entries of the directory at `at`, when the whole of it, its
// entries and the pointer to the next directory after them, lies within
// the block; nullopt when it runs past the block, which makes it damaged
// whatever entry is sought and wherever that entry lies.
std::optional<qsizetype> directoryEntries(const TiffBlock &block, qsizetype at)
{
    if (!block.holds(at, 2))
        return std::nullopt;
    const qsizetype entries = block.read(at, 2);
    if (!block.holds(at, 2 + entries * kEntryBytes + 4))
        return std::nullopt;
    return entries;
}

// The byte order of a TIFF block, from its first bytes; nullopt when it
// is no TIFF block.
std::optional<bool> tiffBigEndian(QByteArrayView tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    if (tiff.first(4) == QByteArrayView("MM\0*", 4))
        return true;
    if (tiff.first(4) == QByteArrayView("II*\0", 4))
        return false;
    return std::nullopt;
}

// The orientation in an APP1 body that starts "Exif\0\0"; `base` is where
// that body lies in the file.
ExifOrientation readExifBody(QByteArrayView body, qsizetype base)
{
    const QByteArrayView tiff = body.sliced(kExifHeader);
    const qsizetype tiffBase = base + kExifHeader;
    const auto order = tiffBigEndian(tiff);
    if (!order)
        return {};
    const bool bigEndian = *order;
    const TiffBlock block(tiff, bigEndian);
    const std::uint32_t ifd = block.read(4, 4);
    const auto entries = directoryEntries(block, ifd);
    if (!entries)
        return {};
    for (qsizetype i = 0; i < *entries; ++i) {
        const qsizetype entry = qsizetype(ifd) + 2 + i * kEntryBytes;
        if (block.read(entry, 2) != kOrientationTag)
            continue;
        // SHORT as the standard says, or LONG as a few writers store it and
        // the common readers take it.
        const std::uint32_t type = block.read(entry + 2, 2);
        if ((type != kShortType && type != kLongType) || block.read(entry + 4, 4) != 1)
            return {};
        const int size = type == kShortType ? 2 : 4;
        const std::uint32_t value = block.read(entry + 8, size);
        if (value < 1 || value > 8)
            return {};
        // A LONG's low 16 bits, where setting it in place as a SHORT's
        // 2 bytes keeps it right: its last two bytes in "MM", its first in "II".
        const qsizetype low = entry + 8 + (bigEndian ? size - 2 : 0);
        return {int(value), tiffBase + low, bigEndian};
    }
    return {};
}
// The preview IFD1 points at in an APP1 body that starts "Exif\0\0".
ExifPreview readPreviewBody(QByteArrayView body, qsizetype base)
{
    const QByteArrayView tiff = body.sliced(kExifHeader);
    const auto order = tiffBigEndian(tiff);
    if (!order)
        return {};
    const TiffBlock block(tiff, *order);
    const std::uint32_t ifd0 = block.read(4, 4);
    const auto ifd0Entries = directoryEntries(block, ifd0);
    if (!ifd0Entries)
        return {};
    // IFD0's one pointer to the next directory, after its entries.
    const qsizetype next = qsizetype(ifd0) + 2 + *ifd0Entries * kEntryBytes;
    const std::uint32_t ifd1 = block.read(next, 4);
    if (ifd1 == 0 || ifd1 == ifd0)
        return {};
    const auto entries = directoryEntries(block, ifd1);
    if (!entries)
        return {};
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> length;
    qsizetype lengthEntry = -1;
    for (qsizetype i = 0; i < *entries && !(offset && length); ++i) {
        const qsizetype entry = qsizetype(ifd1) + 2 + i * kEntryBytes;
        const std::uint32_t tag = block.read(entry, 2);
        if (tag != kPreviewOffsetTag && tag != kPreviewLengthTag)
            continue;
        if (block.read(entry + 2, 2) != kLongType || block.read(entry + 4, 4) != 1)
            return {};
        (tag == kPreviewOffsetTag ? offset : length) = block.read(entry + 8, 4);
        if (tag == kPreviewLengthTag)
            lengthEntry = entry;
    }
    if (!offset || !length || *length < 4 || !block.holds(*offset, *length))
        return {};
    const QByteArrayView preview = tiff.sliced(*offset, *length);
    if (!preview.startsWith(QByteArrayView("\xff\xd8", 2)))
        return {};
    const qsizetype tiffBase = base + kExifHeader;
    ExifPreview found;
    found.offset = tiffBase + qsizetype(*offset);
    found.length = qsizetype(*length);
    found.lengthValueOffset = tiffBase + lengthEntry + 8;
    found.nextDirectoryOffset = tiffBase + next;
    found.markerLengthOffset = base - 2;
    found.markerEnd = base + body.size();
    found.bigEndian = *order;
    return found;
}
} // namespace

ExifPreview readExifPreview(QByteArrayView jpeg)
{
    ExifPreview found;
    forEachJpegSegment(jpeg, [&found](unsigned char code, QByteArrayView body, qsizetype at) {
        if (code != kApp1 || !body.startsWith(QByteArrayView("Exif\0\0", 6)))
            return true;
        found = readPreviewBody(body, at);
        return false;
    });
    return found;
}

ExifOrientation readExifOrientation(QByteArrayView jpeg)
{
    ExifOrientation found;
    forEachJpegSegment(jpeg, [&found](unsigned char code, QByteArrayView body, qsizetype at) {
        if (code != kApp1 || !body.startsWith(QByteArrayView("Exif\0\0", 6)))
            return true;
        found = readExifBody(body, at); // only the first Exif block counts
        return false;
    });
    return found;
}
