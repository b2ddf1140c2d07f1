#pragma once

#include <QByteArray>
#include <QImage>

// JPEG files of the kinds cameras and editors write that our encoder never
// does, made through libjpeg directly.
enum class JpegScans {
    Progressive, // libjpeg's usual progressive script
    Sequential, // one full-spectrum scan per component, not interleaved
};

// A quality-90 YCbCr file whose luma is sampled lumaH x lumaV against its
// chroma (2 x 2 is 4:2:0, 1 x 1 is 4:4:4), or a greyscale one.
QByteArray multiScanJpeg(const QImage &picture, JpegScans scans = JpegScans::Progressive,
    int lumaH = 2, int lumaV = 2, bool gray = false);

// A baseline file with a restart marker after every row of blocks.
QByteArray restartedJpeg(const QImage &picture);

// Colour detail down to single pixels, so every coefficient matters.
QImage detailedPicture(QSize size);
