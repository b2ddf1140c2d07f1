#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Camera RAW files written byte by byte: small DNGs, as a camera lays them
// out, for the tests' fixtures and the fuzzers' seeds.
namespace rawfiles {

struct Dng {
    QSize rawSize {64, 48}; // the sensor's 16-bit RGGB data
    int orientation = 1; // EXIF, in the first directory
    QByteArray preview; // a JPEG, in the first directory; empty: none
    qint64 previewShift = 0; // added to the preview's offset, to lie about it
};

// The raw data is dark but for the top left quadrant, which is bright, so
// a wrong turn of the developed picture shows at once.
QByteArray dng(const Dng &options);

// Four quadrants, red, green, blue and white from the top left clockwise.
QImage quadrants(QSize size);
// The same as a JPEG, for a preview.
QByteArray quadrantsJpeg(QSize size);

} // namespace rawfiles
