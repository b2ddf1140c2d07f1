#include "imaging/jpegmetadata.h"

#include "imaging/exiforientation.h"

namespace {

constexpr uchar kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kStartOfScan = 0xDA;

int byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<uchar>(bytes[at]);
}

bool startsAsJpeg(QByteArrayView bytes)
{
    return bytes.size() >= 2 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8;
}

// Calls `visit` with each segment from the start marker to the first scan;
// stops where the data no longer reads as segments.
template <typename Visit> void forEachSegment(QByteArrayView jpeg, Visit visit)
{
    if (!startsAsJpeg(jpeg))
        return;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && byteAt(jpeg, at) == 0xFF) {
        const int marker = byteAt(jpeg, at + 1);
        // Fill bytes before a marker are allowed; markers without a length
        // do not come before the first scan.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == kStartOfScan || marker == 0xD8 || marker == 0xD9
            || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x00)
            return;
        const qsizetype length = (byteAt(jpeg, at + 2) << 8) | byteAt(jpeg, at + 3);
        if (length < 2 || at + 2 + length > jpeg.size())
            return;
        visit(marker, jpeg.sliced(at + 4, length - 2), jpeg.sliced(at, 2 + length));
        at += 2 + length;
    }
}

bool bodyStartsWith(QByteArrayView body, QByteArrayView signature)
{
    return body.size() >= signature.size() && body.first(signature.size()) == signature;
}

bool isMetadata(int marker, QByteArrayView body)
{
    if (marker == kApp1)
        return bodyStartsWith(body, QByteArrayView("Exif\0\0", 6))
            || bodyStartsWith(body, QByteArrayView("http://ns.adobe.com/xap/1.0/\0", 29))
            || bodyStartsWith(body, QByteArrayView("http://ns.adobe.com/xmp/extension/\0", 35));
    if (marker == kApp2)
        return bodyStartsWith(body, QByteArrayView("ICC_PROFILE\0", 12));
    return false;
}

} // namespace

QList<QByteArray> metadataSegments(QByteArrayView jpeg)
{
    QList<QByteArray> found;
    forEachSegment(jpeg, [&](int marker, QByteArrayView body, QByteArrayView whole) {
        if (isMetadata(marker, body))
            found << whole.toByteArray();
    });
    return found;
}

QByteArray withSegments(const QByteArray &jpeg, const QList<QByteArray> &segments)
{
    if (!startsAsJpeg(jpeg) || segments.isEmpty())
        return jpeg;
    qsizetype insertAt = 2;
    bool first = true;
    forEachSegment(jpeg, [&](int marker, QByteArrayView body, QByteArrayView whole) {
        if (first && marker == kApp0 && bodyStartsWith(body, QByteArrayView("JFIF\0", 5)))
            insertAt = 2 + whole.size();
        first = false;
    });
    QByteArray out;
    qsizetype total = jpeg.size();
    for (const QByteArray &segment : segments)
        total += segment.size();
    out.reserve(total);
    out += QByteArrayView(jpeg).first(insertAt);
    for (const QByteArray &segment : segments)
        out += segment;
    out += QByteArrayView(jpeg).sliced(insertAt);
    return out;
}

bool setOrientationUpright(QByteArray &jpeg)
{
    const ExifOrientation tag = readExifOrientation(jpeg);
    if (tag.offset < 0 || tag.offset + 2 > jpeg.size())
        return false;
    jpeg[tag.offset] = char(tag.bigEndian ? 0 : 1);
    jpeg[tag.offset + 1] = char(tag.bigEndian ? 1 : 0);
    return true;
}
