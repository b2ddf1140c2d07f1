/*
 * Writes small DNG files and the pictures that serve as their previews. Tag helpers turn values
 * into entries, `directory` serialises a list of entries for a given file offset, and `dng` joins
 * directories, preview and sensor data. As entries hold absolute offsets, `dng` builds directories
 * once with zeros just to learn their lengths and again with the real positions, which works
 * because an offset's value never changes a directory's length.
 */
#include "rawfiles.h"

#include "imaging/jpegcodec.h"

#include <QList>

namespace rawfiles {
namespace {
enum Type : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SRational = 10 };

struct Entry {
    quint16 tag;
    Type type;
    // Counts values, not bytes: three shorts have a count of 3 and six bytes of value.
    quint32 count;
    QByteArray value; // little-endian, as it is stored
};

void put(QByteArray &out, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

Entry shorts(quint16 tag, std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (const quint32 v : values)
        put(bytes, v, 2);
    return {tag, Short, quint32(values.size()), bytes};
}

Entry longs(quint16 tag, std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (const quint32 v : values)
        put(bytes, v, 4);
    return {tag, Long, quint32(values.size()), bytes};
}

Entry bytes(quint16 tag, std::initializer_list<quint32> values)
{
    QByteArray out;
    for (const quint32 v : values)
        out.append(char(v));
    return {tag, Byte, quint32(values.size()), out};
}

Entry text(quint16 tag, const QByteArray &value)
{
    // TIFF counts the closing zero as part of the text, hence the one more.
    return {tag, Ascii, quint32(value.size() + 1), value + '\0'};
}

// Numerators over 10000.
Entry rationals(quint16 tag, Type type, std::initializer_list<qint32> numerators)
{
    QByteArray out;
    for (const qint32 n : numerators) {
        put(out, quint32(n), 4);
        put(out, 10000, 4);
    }
    return {tag, type, quint32(numerators.size()), out};
}

// A directory placed at `offset`: its entries, the next directory's offset
// (none) and the values longer than four bytes after it.
QByteArray directory(QList<Entry> entries, quint32 offset)
{
    // TIFF wants tags in ascending order, and callers join lists whose tags interleave, such as
    // 50706 from the camera and 50711 from the raw data.
    std::sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
    QByteArray head;
    QByteArray values;
    // Two bytes of count, twelve for each entry and four for the next offset: two entries at
    // offset 8 put the first value at 38.
    const quint32 valuesAt = offset + 2 + 12 * quint32(entries.size()) + 4;
    put(head, quint32(entries.size()), 2);
    for (const Entry &entry : entries) {
        put(head, entry.tag, 2);
        put(head, entry.type, 2);
        put(head, entry.count, 4);
        // A value of four bytes or fewer sits in the entry itself, filled up with zeros; a longer
        // one leaves its offset there.
        if (entry.value.size() <= 4) {
            head += entry.value + QByteArray(4 - entry.value.size(), '\0');
        } else {
            put(head, valuesAt + quint32(values.size()), 4);
            values += entry.value;
            // Keeps the next value on an even offset, as long as the directory starts on one.
            if (values.size() % 2)
                values += '\0';
        }
    }
    put(head, 0, 4);
    return head + values;
}

// The tags that make a DNG of the raw data, whichever directory holds it.
QList<Entry> rawEntries(QSize size, quint32 dataAt)
{
    const quint32 dataBytes = quint32(size.width() * size.height() * 2);
    return {longs(254, {0}), longs(256, {quint32(size.width())}),
        longs(257, {quint32(size.height())}), shorts(258, {16}), shorts(259, {1}),
        shorts(262, {32803}), longs(273, {dataAt}), shorts(277, {1}),
        longs(278, {quint32(size.height())}), longs(279, {dataBytes}), shorts(33421, {2, 2}),
        bytes(33422, {0, 1, 1, 2}), shorts(50711, {1}), longs(50717, {65535})};
}

// The tags of the camera, in the first directory.
QList<Entry> cameraEntries(int orientation)
{
    // XYZ to linear sRGB, as if the sensor saw sRGB's primaries.
    return {text(271, "Brindlewick"), text(272, "Test Camera"), shorts(274, {quint32(orientation)}),
        bytes(50706, {1, 4, 0, 0}), text(50708, "Brindlewick Test Camera"),
        rationals(50721, SRational, {32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570}),
        rationals(50728, Rational, {10000, 10000, 10000}), shorts(50778, {21})};
}

QByteArray rawData(QSize size)
{
    QByteArray out;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool bright = x < size.width() / 2 && y < size.height() / 2;
            put(out, bright ? 50000 : 3000, 2);
        }
    }
    return out;
}
} // namespace

QByteArray dng(const Dng &options)
{
    QByteArray file("II*\0\x08\0\0\0", 8);
    const QByteArray data = rawData(options.rawSize);
    if (options.preview.isEmpty()) {
        QList<Entry> entries = rawEntries(options.rawSize, 0) + cameraEntries(options.orientation);
        // The 22 entries make a table of 270 bytes with 144 of longer values behind it, so after
        // the 8 of the header the data starts at 422.
        const quint32 dataAt = 8 + quint32(directory(entries, 8).size());
        entries = rawEntries(options.rawSize, dataAt) + cameraEntries(options.orientation);
        return file + directory(entries, 8) + data;
    }
    // The first directory is the preview, the raw data a directory below it.
    const std::optional<QSize> shown = readJpegSize(options.preview);
    // A preview whose size cannot be read still gets a directory, claiming 1 by 1, so broken
    // previews can be written too.
    const QSize previewSize = shown.value_or(QSize(1, 1));
    const auto first = [&](quint32 subAt, quint32 previewAt) {
        return QList<Entry> {longs(254, {1}), longs(256, {quint32(previewSize.width())}),
                   longs(257, {quint32(previewSize.height())}), shorts(258, {8, 8, 8}),
                   shorts(259, {7}), shorts(262, {6}), longs(273, {previewAt}), shorts(277, {3}),
                   longs(278, {quint32(previewSize.height())}),
                   longs(279, {quint32(options.preview.size())}), longs(330, {subAt})}
        + cameraEntries(options.orientation);
    };
    const quint32 subAt = 8 + quint32(directory(first(0, 0), 8).size());
    const quint32 previewAt
        = subAt + quint32(directory(rawEntries(options.rawSize, 0), subAt).size());
    const quint32 dataAt = previewAt + quint32(options.preview.size());
    // Only the stored offset takes the shift. The preview's bytes and the raw data after it stay
    // where they were computed.
    return file + directory(first(subAt, quint32(previewAt + options.previewShift)), 8)
        + directory(rawEntries(options.rawSize, dataAt), subAt) + options.preview + data;
}

QImage quadrants(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // With an odd size the right and lower halves take the spare line: a width of 5 splits into 2
    // and 3.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    image.fill(Qt::white);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb colour = y < h ? (x < w ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                      : (x < w ? qRgb(255, 255, 255) : qRgb(0, 0, 255));
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

QByteArray quadrantsJpeg(QSize size)
{
    // A failed encoding gives an empty array, which `dng` takes as no preview at all.
    return encodeJpeg(quadrants(size), 95).value_or(QByteArray());
}

} // namespace rawfiles
