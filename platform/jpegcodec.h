#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Default is libjpeg's accurate integer IDCT; FastInteger trades a little
// precision for speed, which is invisible in small previews.
enum class DctMethod { Default, FastInteger };

// Reads only the header and returns the picture's full size. On failure
// returns nullopt and, if error is given, libjpeg's own message.
std::optional<QSize> readJpegSize(QByteArrayView bytes, QString *error = nullptr);

// Decodes at 1/scaleDenom (1, 2, 4 or 8; anything else means 8) into a
// Format_RGB32 image. Grayscale and CMYK/YCCK pictures come out as RGB.
// On failure returns nullopt and, if error is given, libjpeg's message.
std::optional<QImage> decodeJpeg(QByteArrayView bytes, int scaleDenom,
    DctMethod dct = DctMethod::Default, QString *error = nullptr);

// Like decodeJpeg, but decodes into target and keeps its buffer when it
// already has the output size and Format_RGB32: fresh large buffers cost
// more in page faults than the decode itself. On failure returns false;
// target then holds a valid image, but its pixels may be anything.
bool decodeJpegInto(
    QByteArrayView bytes, int scaleDenom, DctMethod dct, QImage &target, QString *error = nullptr);

// Decodes at one eighth with the fast DCT, as a slide is shown, reading
// only the scans of a progressive file that the eighth needs: the same
// pixels as decodeJpeg(bytes, 8, DctMethod::FastInteger), at a fraction of
// the cost for a progressive file.
std::optional<QImage> decodeJpegSlide(QByteArrayView bytes);

// Encodes as a baseline YCbCr JPEG of the given quality. Any image format is
// accepted; alpha is dropped. Returns nullopt on failure (e.g. null image).
std::optional<QByteArray> encodeJpeg(
    const QImage &image, int quality = 90, QString *error = nullptr);
