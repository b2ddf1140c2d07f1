/*
 * Shrinks an uncompressed Windows bitmap while reading it, holding one stored row and the small
 * result at a time. Both entry points rest on one header parser that refuses all but a few plain
 * layouts. The sampler then derives a single step for both axes, loads the palette for 8-bit files
 * and copies one pixel in every step from one row in every step. It seeks before each read, so the
 * file's position on entry does not matter.
 */
#include "imaging/bitmapsampling.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
constexpr qint64 kFileHeader = 14;
constexpr qint64 kInfoHeader = 40; // the oldest full layout; later ones extend it
constexpr std::uint32_t kUncompressed = 0;

// Goes from the highest byte down, so 28 00 00 00 (hex) gives 40. The caller must know that at +
// size lies within the bytes.
std::uint32_t littleEndian(QByteArrayView bytes, qsizetype at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct Layout {
    qint64 width = 0;
    qint64 height = 0; // negative: stored top row first
    int bits = 0;
    qint64 dataStart = 0;
    qint64 paletteStart = 0;
    int colours = 0;
};

std::optional<Layout> layoutOf(QByteArrayView header)
{
    // The 54 bytes demanded here cover every fixed offset read below, the last being 46 to 49.
    if (header.size() < kFileHeader + kInfoHeader || header[0] != 'B' || header[1] != 'M')
        return std::nullopt;
    const std::uint32_t infoSize = littleEndian(header, 14, 4);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124)
        return std::nullopt;
    Layout layout;
    layout.width = qint32(littleEndian(header, 18, 4));
    // Read as signed: 0xFFFFFF9C becomes -100, a hundred rows with the top one first.
    layout.height = qint32(littleEndian(header, 22, 4));
    layout.bits = int(littleEndian(header, 28, 2));
    layout.dataStart = littleEndian(header, 10, 4);
    layout.paletteStart = kFileHeader + infoSize;
    const std::uint32_t used = littleEndian(header, 46, 4);
    // The cap keeps the palette loop within its 256 entries.
    layout.colours = used == 0 || used > 256 ? 256 : int(used);
    if (littleEndian(header, 30, 4) != kUncompressed || layout.width <= 0 || layout.height == 0
        || layout.height == std::numeric_limits<qint32>::min()
        || (layout.bits != 8 && layout.bits != 24 && layout.bits != 32))
        return std::nullopt;
    return layout;
}
} // namespace

qint64 bitmapPixels(QByteArrayView header)
{
    const auto layout = layoutOf(header);
    return layout ? layout->width * qAbs(layout->height) : 0;
}

std::optional<QImage> readBitmapSampled(QFile &file, QSize atLeast)
{
    if (!file.seek(0))
        return std::nullopt;
    const auto layout = layoutOf(file.peek(kFileHeader + kInfoHeader));
    if (!layout)
        return std::nullopt;
    const qint64 height = qAbs(layout->height);
    // The smaller ratio wins, so neither side falls below the request: 15000 x 10000 for 1000 x
    // 1000 gives min(15, 10) = 10 and a 1500 x 1000 picture. The inner max avoids dividing by zero
    // for an empty size.
    const qint64 step = std::max<qint64>(1,
        std::min(
            layout->width / std::max(atLeast.width(), 1), height / std::max(atLeast.height(), 1)));
    // Rounded up: width 10 at step 3 takes columns 0, 3, 6 and 9, so 4 pixels, the last still
    // inside the row.
    const int outWidth = int((layout->width + step - 1) / step);
    const int outHeight = int((height + step - 1) / step);

    QList<QRgb> palette(256, qRgb(0, 0, 0));
    if (layout->bits == 8) {
        if (!file.seek(layout->paletteStart))
            return std::nullopt;
        // Entries are blue, green, red and a spare byte. A short read leaves the remaining colours
        // black.
        const QByteArray entries = file.read(qint64(layout->colours) * 4);
        for (int i = 0; i * 4 + 3 < entries.size(); ++i)
            palette[i]
                = qRgb(uchar(entries[i * 4 + 2]), uchar(entries[i * 4 + 1]), uchar(entries[i * 4]));
    }

    QImage image(outWidth, outHeight, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
    const qint64 rowBytes = (layout->width * layout->bits + 31) / 32 * 4;
    const int pixelBytes = layout->bits / 8;
    QByteArray row(rowBytes, Qt::Uninitialized);
    for (int y = 0; y < outHeight; ++y) {
        const qint64 picked = qint64(y) * step;
        // With bottom-up storage the top row is the last one: of 100 rows, output row 0 reads
        // stored row 99.
        const qint64 stored = layout->height > 0 ? height - 1 - picked : picked;
        // The last row may lack its padding.
        const qint64 wanted = std::min(rowBytes, (layout->width * layout->bits + 7) / 8);
        if (!file.seek(layout->dataStart + stored * rowBytes)
            || file.read(row.data(), wanted) != wanted)
            return std::nullopt;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *in = reinterpret_cast<const uchar *>(row.constData());
        for (int x = 0; x < outWidth; ++x) {
            const uchar *p = in + qint64(x) * step * pixelBytes;
            out[x] = pixelBytes == 1 ? palette[p[0]] : qRgb(p[2], p[1], p[0]);
        }
    }
    return image;
}
