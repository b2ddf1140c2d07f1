#pragma once

#include <QFile>
#include <QImage>
#include <QSize>

#include <optional>

// Above this many pixels a bitmap's slide is read by sampling rather than
// whole: 16 megapixels are 64 MB as a picture.
constexpr qint64 kBitmapSampledAbovePixels = qint64(16) << 20;

// An uncompressed 8-, 24- or 32-bit bitmap, read a row and a column in
// every few, so that the picture is no smaller than `atLeast` and the whole
// is never held: a 15000 x 15000 bitmap costs a few megabytes instead of
// nearly a gigabyte. Opaque, like readBitmapFile. nullopt when the file is
// not such a bitmap (the caller reads it whole) or cannot be read.
std::optional<QImage> readBitmapSampled(QFile &file, QSize atLeast);

// The pixels a bitmap's header claims, 0 when it does not read as one.
qint64 bitmapPixels(QByteArrayView header);
