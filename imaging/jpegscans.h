#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A progressive JPEG decoded at one eighth needs few of its scans: a
// component drawn one pixel per block uses its DC coefficient alone, so the
// scans that carry only AC coefficients of such components can be left out
// and the picture comes out the same, with a fraction of the entropy
// decoding. Returns the file with those scans left out; nullopt when the
// file is to be decoded as it is (not progressive, nothing to leave out,
// markers that do not parse, no end-of-picture marker: cut short, or more
// than kJpegMostScans scans, which the decoder refuses).
std::optional<QByteArray> scansNeededAtEighth(QByteArrayView jpeg);

// The scans of a JPEG up to its end-of-picture marker, counted as libjpeg
// reads its markers, without decoding any: a pass over the bytes, at the
// speed of memchr.
int jpegScanCount(QByteArrayView jpeg);
