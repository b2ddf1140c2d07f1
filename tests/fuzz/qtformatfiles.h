#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QRgb>
#include <QSize>

// Files of the formats read through Qt's readers, made byte by byte where
// Qt writes none (GIF) or where their headers claim more than they hold:
// seeds and bombs of the fuzzers' corpora and the tests' fixtures.
namespace qtfiles {

// A PNG of 8-bit RGBA whose header claims `claimed`, with a few bytes of
// image data.
QByteArray pngClaim(QSize claimed);

// The four colours of gifClaim's table.
extern const QRgb kGifColours[4];

// A GIF whose logical screen and one frame claim the given sizes, its
// pixels `indices` (each 0 to 3) into kGifColours, coded with a clear code
// before every two so the codes stay three bits wide.
QByteArray gifClaim(QSize screen, QSize frame, QByteArrayView indices);

// A little-endian TIFF of 8-bit grey claiming `claimed`: one strip of a
// few bytes, or `strips` strips whose offsets and counts lie beyond the file.
QByteArray tiffClaim(QSize claimed, quint32 strips);

// A WebP of one chunk, "VP8L" or "VP8 ", whose header claims `claimed`
// over a few zeros.
QByteArray webpClaim(QByteArrayView chunk, QSize claimed);

} // namespace qtfiles
