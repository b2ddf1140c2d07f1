#pragma once

#include <QImage>
#include <QSize>

// Pictures for the decoders' tests: what a lossy codec keeps well, and a
// way to compare what comes back.

// Four quadrants of flat colour, so a wrong turn or mirror shows at once and
// lossy coding keeps each colour; with `transparent`, the lower half is
// half transparent.
QImage quadrantPicture(QSize size, bool transparent);

// The mean difference of each channel, premultiplied, of pictures of one size.
double meanDifference(const QImage &a, const QImage &b);
