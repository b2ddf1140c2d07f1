/*
 * Copies descriptive segments out of a JPEG, splices segments into one, and rewrites the
 * orientation its EXIF and XMP data give. Finding segments rests on the shared walk, so nothing
 * from the first scan on is searched for them. Values that exist are overwritten byte for byte,
 * which keeps every segment length and offset valid; a new array is assembled when segments are
 * put in, as when a file without an Exif block gets one.
 */
#include "imaging/jpegmetadata.h"

#include "imaging/exiforientation.h"
#include "imaging/jpegmarkers.h"

namespace {

constexpr uchar kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2;
constexpr QByteArrayView kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

int byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<uchar>(bytes[at]);
}

bool startsAsJpeg(QByteArrayView bytes)
{
    return bytes.size() >= 2 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8;
}

// Calls `visit` with each segment before the first scan: its code, body
// and the whole segment, marker and length included.
template <typename Visit> void forEachSegment(QByteArrayView jpeg, Visit visit)
{
    forEachJpegSegment(jpeg, [&](unsigned char code, QByteArrayView body, qsizetype bodyOffset) {
        // The body starts four bytes into its segment, after two of marker and two of length, so
        // stepping back four gives the whole.
        visit(int(code), body, jpeg.sliced(bodyOffset - 4, body.size() + 4));
        return true;
    });
}

bool bodyStartsWith(QByteArrayView body, QByteArrayView signature)
{
    return body.size() >= signature.size() && body.first(signature.size()) == signature;
}

// The marker code alone does not decide, since different kinds of data share APP1 and APP2; the
// signature opening the body does, its closing zeros included.
bool isMetadata(int marker, QByteArrayView body)
{
    if (marker == kApp1)
        return bodyStartsWith(body, QByteArrayView("Exif\0\0", 6))
            || bodyStartsWith(body, kXmpSignature)
            || bodyStartsWith(body, QByteArrayView("http://ns.adobe.com/xmp/extension/\0", 35));
    if (marker == kApp2)
        return bodyStartsWith(body, QByteArrayView("ICC_PROFILE\0", 12));
    return false;
}

bool hasExifBlock(QByteArrayView jpeg)
{
    bool found = false;
    forEachSegment(jpeg, [&](int marker, QByteArrayView body, QByteArrayView) {
        found = found || (marker == kApp1 && bodyStartsWith(body, QByteArrayView("Exif\0\0", 6)));
    });
    return found;
}

// Sets the EXIF Orientation's value in place; false when there is no tag.
bool setOrientation(QByteArray &jpeg, int orientation)
{
    const ExifOrientation tag = readExifOrientation(jpeg);
    // A negative offset means no tag was found; the second test keeps both bytes written below
    // inside the array.
    if (tag.offset < 0 || tag.offset + 2 > jpeg.size())
        return false;
    // The value takes two bytes in the block's own byte order: 6 becomes 00 06 when big-endian, 06
    // 00 otherwise.
    jpeg[tag.offset] = char(tag.bigEndian ? 0 : orientation);
    jpeg[tag.offset + 1] = char(tag.bigEndian ? orientation : 0);
    return true;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns the text's size when only spaces are left, so the result must be checked before it is
// used as an index.
qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isXmlSpace(text[at]))
        ++at;
    return at;
}

bool isOrientationDigit(char c)
{
    return c >= '1' && c <= '8';
}

// Where the one-digit value of the tiff:Orientation whose name starts at
// `name` in `packet` lies, or -1: after `="` or `='` and before the same
// quote, or between <tiff:Orientation> and </tiff:Orientation>, spaces
// allowed where XML allows them.
qsizetype orientationValueAt(QByteArrayView packet, qsizetype name, qsizetype nameLength)
{
    const char before = name > 0 ? packet[name - 1] : '\0';
    qsizetype at = skipSpace(packet, name + nameLength);
    if (at >= packet.size())
        return -1;
    if (before == '<') {
        if (packet[at] != '>')
            return -1;
        const qsizetype value = skipSpace(packet, at + 1);
        if (value >= packet.size() || !isOrientationDigit(packet[value]))
            return -1;
        const QByteArrayView close("</tiff:Orientation");
        const qsizetype end = skipSpace(packet, value + 1);
        // Demanding the closing tag right after the digit refuses longer values: in "16" the 1
        // passes, but a 6 follows it. `end` may equal the packet's size, which leaves an empty
        // view and gives -1.
        return packet.sliced(end).startsWith(close) ? value : -1;
    }
    // The name inside a closing tag follows a slash and is refused here, as is a name at the very
    // start of the packet, where `before` is zero.
    if (!isXmlSpace(before) || packet[at] != '=')
        return -1;
    at = skipSpace(packet, at + 1);
    // Three bytes must remain: quote, digit and the same quote again. For "6" in quotes, `at` is
    // the opening quote and the result is the digit's place, one further.
    if (at + 2 >= packet.size() || (packet[at] != '"' && packet[at] != '\''))
        return -1;
    return isOrientationDigit(packet[at + 1]) && packet[at + 2] == packet[at] ? at + 1 : -1;
}

} // namespace

QList<QByteArray> metadataSegments(QByteArrayView jpeg)
{
    QList<QByteArray> found;
    forEachSegment(jpeg, [&](int marker, QByteArrayView body, QByteArrayView whole) {
        // Copied, so the list does not depend on the bytes `jpeg` views.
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
        // Only a JFIF segment that is the first one moves the insertion point: with a length field
        // of 16 it takes 18 bytes, so the new segments go in at 20 instead of 2.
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

bool setXmpOrientation(QByteArray &jpeg, int orientation)
{
    if (orientation < 1 || orientation > 8)
        return false;
    // Where the packet of the first XMP segment lies in the bytes.
    qsizetype packetAt = -1;
    qsizetype packetSize = 0;
    forEachJpegSegment(jpeg, [&](unsigned char code, QByteArrayView body, qsizetype bodyOffset) {
        if (code != kApp1 || !bodyStartsWith(body, kXmpSignature))
            return true;
        packetAt = bodyOffset + kXmpSignature.size();
        packetSize = body.size() - kXmpSignature.size();
        // Stops the walk, so later XMP segments are left as they are.
        return false;
    });
    if (packetAt < 0)
        return false;
    const QByteArrayView packet = QByteArrayView(jpeg).sliced(packetAt, packetSize);
    const QByteArrayView name("tiff:Orientation");
    // Places are gathered first and written afterwards because `packet` views the array's bytes:
    // writing to a QByteArray that shares its data moves it to a buffer of its own, which the view
    // would not follow. A packet may give the orientation more than once, and each value found is
    // set.
    QList<qsizetype> values;
    for (qsizetype at = packet.indexOf(name); at >= 0; at = packet.indexOf(name, at + 1)) {
        const qsizetype value = orientationValueAt(packet, at, name.size());
        if (value >= 0)
            values << packetAt + value;
    }
    for (const qsizetype value : values)
        jpeg[value] = char('0' + orientation);
    return !values.isEmpty();
}

bool setOrientationUpright(QByteArray &jpeg)
{
    // Both calls are made before the results are joined; with || directly between them, a file
    // with an EXIF tag would keep its old XMP value.
    const bool exif = setOrientation(jpeg, 1);
    const bool xmp = setXmpOrientation(jpeg, 1);
    return exif || xmp;
}

std::optional<QByteArray> withOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray tagged = jpeg;
    if (setOrientation(tagged, orientation)) {
        // The result is ignored, since a file without an XMP orientation is fully tagged by EXIF
        // alone.
        setXmpOrientation(tagged, orientation);
        return tagged;
    }
    if (!startsAsJpeg(jpeg) || hasExifBlock(jpeg))
        return std::nullopt;
    // "II", IFD0 right after the header with the one entry, no IFD1.
    QByteArray body("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    body.append(char(orientation));
    body.append(7, '\0'); // the value's high byte, two of padding, no next directory
    // The length field counts itself: 24 bytes, the value's low byte and 7 zeros make a body of
    // 32, so it holds 34, written 00 22 with the high byte first, whatever the byte order inside
    // the block.
    const int length = int(body.size()) + 2;
    const QByteArray segment
        = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
    tagged = withSegments(jpeg, {segment});
    setXmpOrientation(tagged, orientation);
    return tagged;
}
