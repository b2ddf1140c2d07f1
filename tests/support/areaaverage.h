#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// A radial chirp: rings whose frequency grows with the distance from the
// centre up to half a cycle per pixel in the corners, so every coarser
// sampling of it aliases. Grey.
QImage zonePlate(QSize size);

// The exact area average of a grey picture's red channel at `size`: every
// target pixel is the mean of the source area it covers, partly covered
// pixels in part. Row by row.
std::vector<double> boxDownscale(const QImage &source, QSize size);

// `source` averaged down to `size` exactly, every channel: each pixel of the
// result is the mean of the source area it covers, partly covered pixels
// weighed by the share they give, summed in double precision and rounded once.
QImage areaAverage(const QImage &source, QSize size);

// Peak signal-to-noise ratio of every channel of `drawn` against a grey
// reference of its size, in decibels.
double psnr(const QImage &drawn, const std::vector<double> &reference);
