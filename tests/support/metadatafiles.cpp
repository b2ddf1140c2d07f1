/*
 * Builds EXIF and ICC marker segments byte by byte and splices them into an existing JPEG. The
 * TIFF block is laid out in order: header, first directory, optional Exif directory, then the
 * optional preview directory and its JPEG. Directories hold offsets counted from the TIFF start,
 * so each is written for a known position, and the size of what precedes it must be settled first.
 */
#include "support/metadatafiles.h"

#include <QList>

namespace {
class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : bigEndian_(bigEndian) { }

    void put(QByteArray &to, quint32 value, int size) const
    {
        for (int i = 0; i < size; ++i) {
            // Big-endian puts the highest byte first: 0x0112 in two bytes uses shifts 8 and 0 and
            // gives 01 12, little-endian 12 01.
            const int shift = 8 * (bigEndian_ ? size - 1 - i : i);
            to.append(char((value >> shift) & 0xff));
        }
    }

private:
    bool bigEndian_;
};

struct Entry {
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray data; // inline when 4 bytes or fewer, else placed after the directory
    quint32 value = 0; // for SHORT and LONG entries
};

// A directory at `at` (from the TIFF start), its entries' long values after it.
QByteArray directory(const TiffWriter &w, quint32 at, const QList<Entry> &entries)
{
    QByteArray head, tail;
    w.put(head, quint32(entries.size()), 2);
    // Entry count, 12 bytes an entry, next pointer: two entries at 8 put the tail at 8 + 2 + 24 +
    // 4 = 38.
    const quint32 tailStart = at + 2 + 12 * quint32(entries.size()) + 4;
    for (const Entry &e : entries) {
        w.put(head, e.tag, 2);
        w.put(head, e.type, 2);
        w.put(head, e.count, 4);
        // A SHORT fills the first two bytes of the four-byte field in either byte order, so the
        // padding comes after it.
        if (e.type == 3) {
            w.put(head, e.value, 2);
            head.append(2, '\0');
        } else if (e.type == 4) {
            w.put(head, e.value, 4);
        } else if (e.data.size() <= 4) {
            head.append(e.data.leftJustified(4, '\0'));
        } else {
            w.put(head, tailStart + quint32(tail.size()), 4);
            tail.append(e.data);
            // Keeps the next long value on an even offset; the entry's count still gives the
            // unpadded length.
            if (tail.size() % 2)
                tail.append('\0');
        }
    }
    w.put(head, 0, 4); // no next directory
    return head + tail;
}

QByteArray ascii(const QByteArray &text)
{
    return text + '\0';
}
} // namespace

QByteArray exifBody(const ExifFields &fields, const CameraPreview &preview)
{
    const TiffWriter w(fields.bigEndian);
    QByteArray tiff = fields.bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    w.put(tiff, 8, 4);
    QList<Entry> ifd0;
    if (!fields.make.isEmpty())
        ifd0 << Entry {0x010f, 2, quint32(ascii(fields.make).size()), ascii(fields.make)};
    if (fields.orientation != 0)
        ifd0 << Entry {0x0112, fields.orientationType, 1, {}, quint32(fields.orientation)};
    const bool exifDirectory = !fields.dateTimeOriginal.isEmpty();
    // Must stay the last entry, as ifd0.last() is filled in below once the directory's size gives
    // the offset.
    if (exifDirectory)
        ifd0 << Entry {0x8769, 4, 1, {}, 0};
    QByteArray first = directory(w, 8, ifd0);
    if (exifDirectory) {
        const quint32 exifAt = 8 + quint32(first.size());
        ifd0.last().value = exifAt;
        // A LONG takes the same room whatever its value, so the second pass has the same size and
        // exifAt still holds.
        first = directory(w, 8, ifd0);
        const QByteArray date = ascii(fields.dateTimeOriginal);
        first += directory(w, exifAt, {Entry {0x9003, 2, quint32(date.size()), date}});
    }
    if (!preview.jpeg.isEmpty()) {
        // IFD0's next pointer leads to IFD1, whose preview follows it.
        const quint32 ifd1At = 8 + quint32(first.size());
        QByteArray pointer;
        w.put(pointer, ifd1At, 4);
        // The next pointer follows the entries of IFD0, which opens `first` even when the Exif
        // directory has been appended.
        first.replace(2 + 12 * ifd0.size(), 4, pointer);
        // IFD1 has two inline entries and no tail, so the preview starts 30 bytes after it.
        const quint32 previewAt = ifd1At + 2 + 2 * 12 + 4;
        const quint32 length = preview.length ? preview.length : quint32(preview.jpeg.size());
        first += directory(w, ifd1At,
            {Entry {0x0201, 4, 1, {}, quint32(qint64(previewAt) + preview.offsetShift)},
                Entry {0x0202, 4, 1, {}, length}});
        first += preview.jpeg;
    }
    return QByteArray("Exif\0\0", 6) + tiff + first;
}

QByteArray jpegMarker(unsigned char code, const QByteArray &body)
{
    QByteArray marker;
    marker.append(char(0xff)).append(char(code));
    // The length counts its own two bytes but not the marker's, so a body can have at most 65533
    // bytes.
    const int length = int(body.size()) + 2;
    marker.append(char(length >> 8)).append(char(length & 0xff));
    return marker + body;
}

QByteArray withMarkers(const QByteArray &jpeg, const QByteArray &markers)
{
    return jpeg.left(2) + markers + jpeg.mid(2);
}

QByteArray withExif(const QByteArray &jpeg, const ExifFields &fields, const CameraPreview &preview)
{
    return withMarkers(jpeg, jpegMarker(0xe1, exifBody(fields, preview)));
}

QByteArray withIccProfile(
    const QByteArray &jpeg, const QByteArray &profile, int chunks, QList<int> order)
{
    if (order.isEmpty()) {
        for (int i = 0; i < chunks; ++i)
            order << i;
    }
    // Rounds up so the last chunk takes what is left: 10 bytes in 3 chunks become 4, 4 and 2.
    const qsizetype part = (profile.size() + chunks - 1) / chunks;
    QByteArray markers;
    for (const int i : order) {
        QByteArray body("ICC_PROFILE\0", 12);
        // The number gives the chunk's place in the profile, not in the file, so shuffled chunks
        // can still be put together.
        body.append(char(i + 1)).append(char(chunks));
        body.append(profile.mid(i * part, part));
        markers += jpegMarker(0xe2, body);
    }
    return withMarkers(jpeg, markers);
}
