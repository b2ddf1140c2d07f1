// The EXIF orientation PNG and WebP files carry in a chunk of their own,
// which Qt's readers leave unread, and a PNG's chunk lengths judged
// against its file. Each walk reads only chunk headers and
// the EXIF block, within a bounded number of chunks.
#include "imaging/formats/qtreader.h"

#include "imaging/exiforientation.h"

#include <QIODevice>
#include <QtEndian>

namespace {
// The TIFF block of an EXIF chunk as the orientation reader takes it: in a
// JPEG's APP1 marker, which is all that reader walks.
int orientationOfTiff(QByteArrayView tiff)
{
    // Some writers put the APP1 marker's own "Exif\0\0" before the block.
    if (tiff.startsWith(QByteArrayView("Exif\0\0", 6)))
        tiff = tiff.sliced(6);
    constexpr qsizetype kMostInMarker = 65535 - 2 - 6;
    if (tiff.size() < 8 || tiff.size() > kMostInMarker)
        return 1;
    QByteArray jpeg("\xFF\xD8\xFF\xE1", 4);
    const quint16 length = quint16(2 + 6 + tiff.size());
    jpeg.append(char(length >> 8)).append(char(length & 0xFF));
    jpeg.append("Exif\0\0", 6).append(tiff.data(), tiff.size()).append("\xFF\xD9", 2);
    return readExifOrientation(jpeg).value;
}

// A chunk's payload when it is small enough to be an EXIF block.
int orientationAt(QIODevice &device, qint64 at, quint32 length)
{
    if (length > 65535 || !device.seek(at))
        return 1;
    return orientationOfTiff(device.read(length));
}

// No file holds more chunks before its EXIF than this; a walk longer than
// that is of a damaged file.
constexpr int kMostChunks = 4096;

// PNG: length, type, data, CRC; an eXIf chunk counts only before IDAT.
int pngOrientation(QIODevice &device)
{
    qint64 at = 8;
    for (int chunk = 0; chunk < kMostChunks && device.seek(at); ++chunk) {
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            return 1;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArrayView type = QByteArrayView(header).sliced(4, 4);
        if (type == "IDAT" || type == "IEND")
            return 1;
        if (type == "eXIf")
            return orientationAt(device, at + 8, length);
        at += 12 + qint64(length);
    }
    return 1;
}

// WebP: a RIFF file whose chunks are type, little-endian length, data
// padded to an even length; the EXIF chunk follows the picture.
int webpOrientation(QIODevice &device)
{
    if (!device.seek(0))
        return 1;
    const QByteArray riff = device.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || QByteArrayView(riff).sliced(8) != "WEBP")
        return 1;
    qint64 at = 12;
    for (int chunk = 0; chunk < kMostChunks && device.seek(at); ++chunk) {
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            return 1;
        const quint32 length = qFromLittleEndian<quint32>(header.constData() + 4);
        if (QByteArrayView(header).first(4) == "EXIF")
            return orientationAt(device, at + 8, length);
        at += 8 + qint64(length) + (length & 1);
    }
    return 1;
}
} // namespace

bool chunksWithinFile(const QByteArray &qtName, QIODevice &device)
{
    if (qtName != "png")
        return true;
    // libpng takes the memory a chunk before the picture data claims
    // before reading it: 80 bytes could ask for a gigabyte.
    const qint64 place = device.pos();
    const qint64 size = device.size();
    bool within = true;
    qint64 at = 8;
    for (int chunk = 0; chunk < kMostChunks && device.seek(at); ++chunk) {
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            break;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        if (at + 12 + qint64(length) > size) {
            within = false;
            break;
        }
        const QByteArrayView type = QByteArrayView(header).sliced(4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        at += 12 + qint64(length);
    }
    device.seek(place);
    return within;
}

int embeddedExifOrientation(const QByteArray &qtName, QIODevice &device)
{
    // From the file's start, the reader's place in it kept.
    const qint64 place = device.pos();
    int orientation = 1;
    if (qtName == "png")
        orientation = pngOrientation(device);
    else if (qtName == "webp")
        orientation = webpOrientation(device);
    device.seek(place);
    return orientation;
}
