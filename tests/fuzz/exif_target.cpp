// The EXIF Orientation reader: any bytes give a value from 1 to 8; a value
// read from a tag lies, in the byte order said, at the offset given, within
// the bytes, and setting it there in place reads back. The camera's preview
// it finds lies within the bytes and starts as a JPEG does, and turning it
// as a save does changes only the Exif marker and leaves a preview that
// still lies within the bytes, or none. The look read with them takes the
// same orientation, and an embedded profile only when it describes the
// picture's colour model. The XMP orientation a save sets with the tag
// changes only its one-digit values, within the XMP segment.
#include "fuzzcheck.h"

#include "imaging/exiforientation.h"
#include "imaging/iccprofile.h"
#include "imaging/jpeglook.h"
#include "imaging/jpegmarkers.h"
#include "imaging/jpegmetadata.h"
#include "imaging/previewturn.h"

#include <QByteArray>

namespace {
// The components of the first frame header, read on its own.
int frameComponents(QByteArrayView bytes)
{
    int components = 0;
    forEachJpegSegment(bytes, [&](unsigned char code, QByteArrayView body, qsizetype) {
        if (code < 0xc0 || code > 0xcf || code == 0xc4 || code == 0xc8 || code == 0xcc)
            return true;
        components = body.size() >= 6 ? int(static_cast<unsigned char>(body[5])) : 0;
        return false;
    });
    return components;
}

// Where the body of the first XMP segment lies: [first, second).
std::pair<qsizetype, qsizetype> xmpSegment(QByteArrayView bytes)
{
    std::pair<qsizetype, qsizetype> found {-1, -1};
    forEachJpegSegment(bytes, [&](unsigned char code, QByteArrayView body, qsizetype offset) {
        if (code != 0xe1 || !body.startsWith(QByteArrayView("http://ns.adobe.com/xap/1.0/\0", 29)))
            return true;
        found = {offset, offset + body.size()};
        return false;
    });
    return found;
}

void checkXmpOrientation(const QByteArray &bytes)
{
    QByteArray set = bytes;
    const bool found = setXmpOrientation(set, 8);
    noteOutcome(found ? "xmp orientation" : "no xmp orientation");
    require(set.size() == bytes.size(), "the XMP orientation changed a length");
    const auto [first, end] = xmpSegment(bytes);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (set[i] == bytes[i])
            continue;
        require(i >= first && i < end, "the XMP orientation changed a byte outside its segment");
        require(bytes[i] >= '1' && bytes[i] <= '7' && set[i] == '8',
            "the XMP orientation changed more than a value");
    }
    require(found || set == bytes, "no XMP orientation, yet bytes changed");
    QByteArray again = set;
    require(setXmpOrientation(again, 8) == found && again == set, "set twice, it changed again");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ExifPreview preview = readExifPreview(bytes);
    if (preview.found()) {
        noteOutcome("preview");
        require(preview.length >= 4 && preview.offset <= bytes.size()
                && preview.length <= bytes.size() - preview.offset,
            "the preview lies outside the bytes");
        require(bytes.sliced(preview.offset).startsWith("\xff\xd8"),
            "the preview does not start as a JPEG");
        QByteArray turned = bytes;
        turnCameraPreview(turned, JpegTransform::Rotate90);
        require(turned.first(preview.markerLengthOffset) == bytes.first(preview.markerLengthOffset),
            "the turn changed bytes before the Exif marker");
        const qsizetype after = bytes.size() - preview.markerEnd;
        require(after <= turned.size() && turned.last(after) == bytes.last(after),
            "the turn changed bytes after the Exif marker");
        const ExifPreview again = readExifPreview(turned);
        require(!again.found()
                || (again.offset <= turned.size() && again.length <= turned.size() - again.offset),
            "the turned preview lies outside the bytes");
    } else {
        require(preview.offset == -1, "no preview, yet an offset");
    }
    checkXmpOrientation(bytes);
    const ExifOrientation read = readExifOrientation(bytes);
    const JpegLook look = readJpegLook(bytes, true);
    require(look.orientation == read.value, "the look takes another orientation");
    if (look.colorSpace.isValid()) {
        const QByteArray model = readIccProfile(bytes).mid(16, 4);
        noteOutcome("profile " + model);
        const int components = frameComponents(bytes);
        require((model == "RGB " && components == 3) || (model == "GRAY" && components == 1),
            "a profile applied to a picture of another colour model");
    }
    noteOutcome(QByteArray::number(read.value)
        + (read.offset < 0       ? "-"
                : read.bigEndian ? "M"
                                 : "I"));
    require(read.value >= 1 && read.value <= 8, "a value out of range");
    if (read.offset < 0) {
        require(read.value == 1, "a value other than 1 without a tag");
        return 0;
    }
    require(read.offset + 2 <= bytes.size(), "the value lies outside the bytes");
    const qsizetype high = read.bigEndian ? read.offset : read.offset + 1;
    const qsizetype low = read.bigEndian ? read.offset + 1 : read.offset;
    require(bytes[high] == 0 && int(static_cast<unsigned char>(bytes[low])) == read.value,
        "the bytes at the offset hold another value");
    // A lossless save sets the value to 1 where it lies, nothing else.
    for (const int value : {1, 8}) {
        bytes[low] = char(value);
        const ExifOrientation again = readExifOrientation(bytes);
        require(again.value == value && again.offset == read.offset
                && again.bigEndian == read.bigEndian,
            "a value set in place reads otherwise");
    }
    return 0;
}
