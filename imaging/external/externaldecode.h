#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// Decoders of third-party libraries (libheif, LibRaw, libjxl) whose faults
// must not take the window with them: they run in the decoding process, and
// in-process only in their tests and fuzz targets. Values in, values out,
// from a file's bytes; no file system, no window, no global state.

// What a request asks for.
enum class ExternalWant {
    Header, // size and orientation only: no pixel is decoded
    Preview, // the file's own embedded preview or thumbnail image, the largest
    AtLeast, // a picture covering the whole one fitted into `atLeast`, as cheaply as it allows
    Full, // the whole picture
};

struct ExternalRequest {
    ExternalWant want = ExternalWant::Full;
    QSize atLeast; // for AtLeast
};

// What the decoder answers.
struct ExternalPicture {
    QSize size; // of the whole picture, upright
    int orientation = 1; // the EXIF orientation the decoder applied (1 when none)
    QByteArray iccProfile; // the picture's colour profile; empty for sRGB
    QImage image; // upright, RGB32 or ARGB32_Premultiplied; null for Header
};

// No file larger than this is decoded: larger ones are not pictures anyone
// takes, and reading them would only hold the decoding process's memory.
constexpr qint64 kExternalMostFileBytes = qint64(512) << 20;

// No picture larger than this is decoded, whatever its header claims: the
// program's own bound.
constexpr qint64 kExternalMostPixels = qint64(1) << 28;

// What an AtLeast picture must cover: the whole picture (upright) fitted
// into `box`, its shape kept, a pixel short of it on each side for rounding;
// never more than the whole picture.
inline QSize coveringSize(QSize whole, QSize box)
{
    if (box.isEmpty() || whole.isEmpty())
        return box;
    const QSize fitted = whole.scaled(box, Qt::KeepAspectRatio).boundedTo(whole);
    return (fitted - QSize(1, 1)).expandedTo(QSize(1, 1));
}

using ExternalDecoder
    = std::optional<ExternalPicture> (*)(const QByteArray &file, const ExternalRequest &request);
