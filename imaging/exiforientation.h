#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The EXIF Orientation of a JPEG's bytes, and where its value lies.
struct ExifOrientation {
    int value = 1; // 1 to 8; 1 when absent, damaged or out of range
    // Offset in the bytes of the tag's 2-byte value (of a LONG's low 16 bits,
    // whose high ones are 0, so that setting 2 bytes there in place keeps the
    // value right); -1 when value is not read from a tag.
    qsizetype offset = -1;
    bool bigEndian = false; // the byte order of that value (TIFF "MM")
};

// Our own small reader rather than libexif or exiv2: a lossless save must
// set the tag to 1 in place and keep every other metadata byte, and those
// libraries only rewrite the whole block. It is bounded: only the markers
// before the first scan, only the first APP1 that starts "Exif\0\0", only
// IFD0's entries, every offset checked against that marker's length, and
// the one pointer (to IFD0) followed once, so it cannot loop nor read
// outside the marker. The tag is read as SHORT or LONG, as the common
// readers take it; a directory whose entries and next pointer do not all
// lie within the block is damaged, wherever the tag lies in it.
ExifOrientation readExifOrientation(QByteArrayView jpeg);

// Where the camera's own small preview lies in a JPEG's bytes: the JPEG
// that IFD1 of the Exif block points at (JPEGInterchangeFormat and its
// length, both LONG). Read by the same bounded walk, following IFD0's one
// pointer to IFD1 once, each directory wholly within the block; the preview
// must lie wholly within the Exif marker and start as a JPEG does.
struct ExifPreview {
    qsizetype offset = -1; // in the bytes; -1 when there is none
    qsizetype length = 0;
    // Where a save that turns the photo puts its turned preview: the
    // offsets in the bytes of the length's 4-byte value in IFD1, of IFD0's
    // 4-byte pointer to IFD1, of the Exif marker's 2-byte length and of the
    // first byte past that marker, and the byte order of the values.
    qsizetype lengthValueOffset = -1;
    qsizetype nextDirectoryOffset = -1;
    qsizetype markerLengthOffset = -1;
    qsizetype markerEnd = -1;
    bool bigEndian = false;

    bool found() const { return offset >= 0; }
};
ExifPreview readExifPreview(QByteArrayView jpeg);
