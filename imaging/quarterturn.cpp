/*
 * Turns a picture clockwise by copying each source pixel to its computed place in a second image.
 * quarterTurn passes an empty target to quarterTurnInto, which checks the angle, brings the source
 * to RGB32, readies the target and picks the tile loop compiled for that angle, so no pixel
 * branches on it.
 */
#include "imaging/quarterturn.h"

namespace {
// Square tiles keep both the rows read and the rows written in the cache;
// a plain loop over a 24-megapixel picture is several times slower.
constexpr int kTile = 64;

// Destination of source pixel (x, y) for a clockwise turn of a w x h picture.
template <int Degrees> inline QPoint turned(int x, int y, int w, int h)
{
    // In a 3 x 2 picture, pixel (0, 0) goes to (1, 0) for 90, (2, 1) for 180 and (0, 2) for 270.
    if constexpr (Degrees == 90)
        return {h - 1 - y, x};
    else if constexpr (Degrees == 180)
        return {w - 1 - x, h - 1 - y};
    else
        return {y, w - 1 - x};
}

template <int Degrees> void turnTiles(const QImage &source, QImage &target)
{
    const int w = source.width();
    const int h = source.height();
    const auto *src = reinterpret_cast<const QRgb *>(source.constBits());
    auto *dst = reinterpret_cast<QRgb *>(target.bits());
    // Strides count pixels, not bytes: both images must be RGB32, four bytes a pixel.
    const qsizetype srcStride = source.bytesPerLine() / 4;
    const qsizetype dstStride = target.bytesPerLine() / 4;
    for (int ty = 0; ty < h; ty += kTile) {
        // Edge tiles are cut short: a height of 100 gives rows 0-63 and 64-99.
        const int yEnd = std::min(ty + kTile, h);
        for (int tx = 0; tx < w; tx += kTile) {
            const int xEnd = std::min(tx + kTile, w);
            for (int y = ty; y < yEnd; ++y) {
                const QRgb *row = src + y * srcStride;
                for (int x = tx; x < xEnd; ++x) {
                    const QPoint to = turned<Degrees>(x, y, w, h);
                    dst[to.y() * dstStride + to.x()] = row[x];
                }
            }
        }
    }
}
} // namespace

bool quarterTurnInto(const QImage &picture, int degrees, QImage &target)
{
    if (degrees != 90 && degrees != 180 && degrees != 270)
        return false;
    const QImage source = picture.format() == QImage::Format_RGB32
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        return false;
    const QSize size = degrees == 180 ? source.size() : source.size().transposed();
    if (target.size() != size || target.format() != QImage::Format_RGB32)
        target = QImage(size, QImage::Format_RGB32);
    // bits() detaches a target that shares its pixels, even with source, so the turn never
    // overwrites what it still reads; it gives null when that copy cannot be allocated.
    if (target.isNull() || !target.bits())
        return false;
    if (degrees == 90)
        turnTiles<90>(source, target);
    else if (degrees == 180)
        turnTiles<180>(source, target);
    else
        turnTiles<270>(source, target);
    return true;
}

QImage quarterTurn(const QImage &picture, int degrees)
{
    QImage target;
    return quarterTurnInto(picture, degrees, target) ? target : QImage();
}
