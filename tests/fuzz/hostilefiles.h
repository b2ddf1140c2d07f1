#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

// Small files whose headers claim far more than their data holds, made
// byte by byte: the bombs of the regression corpus and the tests' fixtures.
namespace hostile {

// One marker segment: FF, the marker, the length, the payload.
QByteArray jpegSegment(int marker, QByteArrayView payload);

// Luma sampling of a three-component frame; chroma is always 1x1.
enum class Sampling { Full, Quarter }; // 4:4:4 and 4:2:0

// A progressive frame of the claimed size with one DC scan of a few bytes:
// the decoder keeps every coefficient the frame claims, at any scale.
QByteArray progressiveJpeg(QSize claimed, Sampling sampling);

// A sequential frame of three components whose first scan carries only the
// luma: a file of several scans, which needs the same whole-picture buffers.
QByteArray multiScanJpeg(QSize claimed);

// Our encoder's small picture with its frame claiming another size: the
// decoder works through every claimed block, with no data behind them.
QByteArray baselineJpeg(QSize claimed);

// A multi-scan JPEG with its last scan (in libjpeg's progressive script the
// luma's last refinement) repeated until the file holds `scans` scans: a
// few bytes each, every one a pass over the whole picture.
QByteArray scansRepeated(QByteArrayView jpeg, int scans);

// A bitmap file of the claimed size and depth holding only `dataBytes` bytes
// of pixels (zeros, which run-length coding reads as ends of lines), after a
// grey palette when the depth needs one.
enum class Coding { None = 0, RunLength8 = 1, RunLength4 = 2 };
QByteArray bitmapClaim(
    QSize claimed, int bitsPerPixel, int dataBytes, Coding coding = Coding::None);

// A PNG with its image data replaced by one IDAT chunk of `data`.
QByteArray pngWithImageData(QByteArrayView png, QByteArrayView data);

// A zlib stream of `size` zero bytes, deflated at zlib's best: a thousand
// to one.
QByteArray deflatedZeros(qint64 size);

// `raw` as a zlib stream of stored blocks of one byte each: six bytes a byte.
QByteArray storedByteByByte(QByteArrayView raw);

// A small, valid ICC profile of a grey colour space (gamma 1.8, D50 white):
// right for a greyscale picture, a shift of every colour if applied to a
// colour one.
QByteArray greyIccProfile();

} // namespace hostile
