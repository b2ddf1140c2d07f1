#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// A damaged header may claim up to 65500 x 65500 pixels, whatever the data
// behind it holds, and the decoder works through every block it claims at
// any scale. A gigabyte of pixels is far beyond any camera's picture: a file
// that claims more is refused as damaged when its header is read, before
// anything is allocated.
constexpr qint64 kJpegMaxPixels = qint64(1) << 28;

// libjpeg's own working memory. A progressive or multi-scan file keeps every
// coefficient of the picture at once, at any scale: two bytes a sample, so
// 72 MB for a progressive 24-megapixel photo. The bound takes such photos of
// up to 170 megapixels, or 85 without chroma subsampling; a decode that needs
// more fails like damaged data.
constexpr long kJpegMaxWorkingMemory = 512L << 20;

// Each scan of a progressive or multi-scan file is a pass over the whole
// picture's coefficients, whatever few bytes it takes: a file repeating one
// scan thousands of times costs seconds to decode. libjpeg's progressive
// script writes ten for a colour photo; a file with more than ten times
// that is refused as damaged before any scan is decoded.
constexpr int kJpegMostScans = 100;

// Default is libjpeg's accurate integer IDCT; FastInteger trades a little
// precision for speed, which is invisible in small previews.
enum class DctMethod { Default, FastInteger };

// Reads only the header and returns the picture's full size. On failure
// (a header that does not read, or claims more than kJpegMaxPixels) returns
// nullopt and, if error is given, libjpeg's own message or ours.
std::optional<QSize> readJpegSize(QByteArrayView bytes, QString *error = nullptr);

// The same from a file, reading no more of it than its header takes. A file
// larger than jpegFileBytesBound allows for the size its header claims is
// refused as damaged, as is any that openPictureFile refuses.
std::optional<QSize> readJpegFileSize(const QString &path, QString *error = nullptr);
// The same from a file opened by openPictureFile, left where it was.
std::optional<QSize> readJpegFileSize(QFile &file, QString *error = nullptr);

// Decodes at 1/scaleDenom (1, 2, 4 or 8; anything else means 8) into a
// Format_RGB32 image. Grayscale and CMYK/YCCK pictures come out as RGB.
// A file of more than kJpegMostScans scans fails like damaged data.
// On failure returns nullopt and, if error is given, libjpeg's message.
std::optional<QImage> decodeJpeg(QByteArrayView bytes, int scaleDenom,
    DctMethod dct = DctMethod::Default, QString *error = nullptr);

// Like decodeJpeg, but decodes into target and keeps its buffer when it
// already has the output size and Format_RGB32: fresh large buffers cost
// more in page faults than the decode itself. On failure returns false;
// target then holds a valid image, but its pixels may be anything.
bool decodeJpegInto(
    QByteArrayView bytes, int scaleDenom, DctMethod dct, QImage &target, QString *error = nullptr);

// The same, but a target of another size is replaced by a buffer from
// takeBuffer, asked only once the file has passed every limit and libjpeg
// has set up its own memory. After a failure target may hold that buffer.
// A decode gives up soon after `stop` turns true (libjpeg looks at it for
// every row of blocks it reads or decodes), and fails with the message
// "Decoding stopped".
bool decodeJpegInto(QByteArrayView bytes, int scaleDenom, DctMethod dct, QImage &target,
    const std::function<QImage(QSize)> &takeBuffer, QString *error = nullptr,
    const std::atomic<bool> *stop = nullptr);

// The same, with the pixels placed as an EXIF orientation (1 to 8) shows
// them as they are decoded: target gets the upright size, at the cost of a
// plain decode rather than a decode and a turn. A file whose data ends
// early or breaks off decodes with its missing blocks grey; `partial`, when
// given, says so.
bool decodeJpegUprightInto(QByteArrayView bytes, int scaleDenom, DctMethod dct, int orientation,
    QImage &target, const std::function<QImage(QSize)> &takeBuffer, QString *error = nullptr,
    const std::atomic<bool> *stop = nullptr, bool *partial = nullptr);

// Decodes at one eighth with the fast DCT, as a slide is shown, reading
// only the scans of a progressive file that the eighth needs: the same
// pixels as decodeJpeg(bytes, 8, DctMethod::FastInteger), at a fraction of
// the cost for a progressive file. `partial` and `stop` as for
// decodeJpegUprightInto.
std::optional<QImage> decodeJpegSlide(
    QByteArrayView bytes, bool *partial = nullptr, const std::atomic<bool> *stop = nullptr);

// Encodes as a baseline YCbCr JPEG of the given quality. Any image format is
// accepted; alpha is dropped. Returns nullopt on failure (e.g. null image).
std::optional<QByteArray> encodeJpeg(
    const QImage &image, int quality = 90, QString *error = nullptr);
