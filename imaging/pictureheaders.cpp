#include "imaging/pictureheaders.h"

#include <algorithm>
#include <cstdint>

namespace {
std::uint32_t littleEndian(QByteArrayView bytes, qsizetype at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The layouts the bitmap reader knows by their header size; it reads any
// other size as the oldest one, with 16-bit dimensions.
bool hasFullInfoHeader(std::uint32_t infoSize)
{
    return infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124;
}

constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kRunLength8 = 1;
constexpr std::uint32_t kRunLength4 = 2;
constexpr std::uint32_t kBitFields = 3;

// The most pixels two bytes of run-length codes describe. The reader leaves
// the pixels that jumps and ends of lines pass over as they were in memory,
// so a picture needs codes for all of them.
constexpr qint64 kPixelsPerCode = 255;
} // namespace

bool bitmapClaimsMoreThanItHolds(QByteArrayView header, qint64 fileSize)
{
    constexpr qsizetype kFileHeader = 14;
    constexpr qsizetype kOldHeaderEnd = kFileHeader + 12;
    if (header.size() < kOldHeaderEnd || header[0] != 'B' || header[1] != 'M')
        return false;
    const std::uint32_t infoSize = littleEndian(header, 14, 4);
    qint64 width = 0, height = 0;
    std::uint32_t bits = 0, compression = kUncompressed;
    if (hasFullInfoHeader(infoSize)) {
        if (header.size() < kBitmapHeaderBytes)
            return false;
        width = qint32(littleEndian(header, 18, 4));
        height = qint32(littleEndian(header, 22, 4));
        bits = littleEndian(header, 28, 2);
        compression = littleEndian(header, 30, 4);
    } else {
        width = qint16(littleEndian(header, 18, 2));
        height = qint16(littleEndian(header, 20, 2));
        bits = littleEndian(header, 24, 2);
    }
    const bool runLength
        = (compression == kRunLength8 && bits == 8) || (compression == kRunLength4 && bits == 4);
    if (!runLength && compression != kUncompressed && compression != kBitFields)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    height = qAbs(height); // negative: stored top row first
    if (width <= 0 || height == 0)
        return false;
    const qint64 dataStart = std::clamp<qint64>(
        littleEndian(header, 10, 4), kOldHeaderEnd, qMax(fileSize, kOldHeaderEnd));
    const qint64 available = fileSize - dataStart;
    if (runLength) // at most 2^62 pixels: no overflow
        return (width * height + kPixelsPerCode - 1) / kPixelsPerCode > available / 2;

    // Compared by division: the claimed rows times a claimed row can
    // overflow even 64 bits.
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    const qint64 lastRow = (width * bits + 7) / 8;
    return lastRow > available || height - 1 > (available - lastRow) / rowBytes;
}

bool startsAsIcon(QByteArrayView header)
{
    if (header.size() < kIconHeaderBytes)
        return false;
    const std::uint32_t reserved = littleEndian(header, 0, 2);
    const std::uint32_t type = littleEndian(header, 2, 2);
    const std::uint32_t count = littleEndian(header, 4, 2);
    return reserved == 0 && (type == 1 || type == 2) && count > 0;
}

qint64 jpegFileBytesBound(QSize size)
{
    constexpr qint64 kBytesPerPixel = 16;
    constexpr qint64 kBesidesPixels = qint64(64) << 20;
    return kBytesPerPixel * qMax(size.width(), 0) * qMax(size.height(), 0) + kBesidesPixels;
}

qint64 iconDirectoryBytes(QByteArrayView header)
{
    constexpr qint64 kEntryBytes = 16;
    if (header.size() < kIconHeaderBytes)
        return kIconHeaderBytes;
    return kIconHeaderBytes + kEntryBytes * littleEndian(header, 4, 2);
}

qint64 iconFileBytesBound(QByteArrayView directory)
{
    constexpr qint64 kPadding = 64 << 10;
    const qint64 size = iconDirectoryBytes(directory);
    if (directory.size() < size)
        return 0;
    qint64 end = size;
    for (qsizetype entry = kIconHeaderBytes; entry < size; entry += 16) {
        const qint64 bytes = littleEndian(directory, entry + 8, 4);
        const qint64 offset = littleEndian(directory, entry + 12, 4);
        end = qMax(end, offset + bytes);
    }
    return end + kPadding;
}
