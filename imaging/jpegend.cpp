#include "imaging/jpegend.h"

#include <cstring>

namespace {
constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;

// Markers that stand alone, and the zero that stuffs an FF in coded data.
bool standsAlone(unsigned char code)
{
    return code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

// Markers libjpeg reads with a length: frames, tables, scans, restart
// intervals, application data and comments. Any other stops it.
bool hasLength(unsigned char code)
{
    return (code >= 0xC0 && code <= 0xCF) || (code >= 0xDA && code <= 0xDF)
        || (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
}
} // namespace

JpegEndWalk::Found JpegEndWalk::walkOn(QByteArrayView bytes)
{
    if (endAt >= 0)
        return Found::End;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    if (at == 0) {
        if (size < 2)
            return Found::NotYet;
        if (data[0] != kMarker || data[1] != kStartOfImage)
            return Found::Never;
        at = 2;
    }
    while (at < size) {
        const void *found = std::memchr(data + at, kMarker, std::size_t(size - at));
        if (!found) {
            at = size;
            return Found::NotYet;
        }
        const qsizetype marker = static_cast<const unsigned char *>(found) - data;
        qsizetype code = marker + 1;
        while (code < size && data[code] == kMarker)
            ++code; // fill bytes
        if (code >= size) {
            at = code - 1; // the last FF, looked at again with more bytes
            return Found::NotYet;
        }
        const unsigned char value = data[code];
        if (standsAlone(value)) {
            at = code + 1;
            continue;
        }
        if (value == kEndOfImage) {
            endAt = code + 1;
            return Found::End;
        }
        if (!hasLength(value))
            return Found::Never;
        if (code + 2 >= size) {
            at = code - 1;
            return Found::NotYet;
        }
        const qsizetype length = (qsizetype(data[code + 1]) << 8) | data[code + 2];
        if (length < 2)
            return Found::Never;
        // A scan's coded data follows its header and is walked like any
        // bytes between markers.
        at = code + 1 + length;
    }
    return Found::NotYet;
}

std::optional<qsizetype> jpegPictureEnd(QByteArrayView jpeg)
{
    JpegEndWalk walk;
    if (walk.walkOn(jpeg) != JpegEndWalk::Found::End)
        return std::nullopt;
    return walk.end();
}
