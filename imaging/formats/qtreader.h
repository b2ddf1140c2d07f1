#pragma once

#include "imaging/picturefile.h"
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <optional>

// Pictures read through Qt's image readers (PNG, GIF, WebP, TIFF), with the
// reader forced to the format the name says: a file of another kind under
// that name is refused like a damaged one.

// No picture of these formats larger than this is decoded: the same bound
// as a JPEG's, judged on the header before any pixel is allocated.
constexpr qint64 kQtReadMostPixels = qint64(1) << 28;

// Whether a picture of `size` is within kQtReadMostPixels.
bool withinQtBound(QSize size);
// Set up before anything is read: no orientation applied by Qt (the
// program applies it, once, where asked), and no allocation beyond what
// kQtReadMostPixels allows.
void prepareQtReader(QImageReader &reader);
// The orientation of the picture `reader` reads, as EXIF numbers it.
int qtOrientation(const QImageReader &reader);
// A frame as read, in the form the program shows (premultiplied when it has
// transparency); null when it is null or beyond the bound.
QImage asQtFrame(QImage image);
// The EXIF orientation of a file of Qt's reader `qtName` open on `device`,
// for formats whose EXIF chunk that reader leaves unread (PNG's eXIf,
// WebP's EXIF); 1 when there is none or it cannot be read. The device's
// place is kept.
int embeddedExifOrientation(const QByteArray &qtName, QIODevice &device);
// Whether every chunk before a PNG's picture data lies within its file
// (always so for other formats); the device's place is kept.
bool chunksWithinFile(const QByteArray &qtName, QIODevice &device);
// Made upright; a picture with transparency keeps it (the exact quarter
// turns work on opaque pixels).
bool makeQtUpright(QImage &image, int orientation);

// The header `reader` reads: its size within kQtReadMostPixels and within
// what the file's bytes can hold, and its orientation when `upright`. The
// reader is prepared, and may then allocate no more than that size needs.
std::optional<PictureHeader> qtHeaderOf(QImageReader &reader, bool upright);
// The header: its size within kQtReadMostPixels, and the orientation its
// EXIF data gives when `upright`.
std::optional<PictureHeader> readQtHeader(
    const QString &path, const QByteArray &qtName, bool upright);
// The first frame or page, upright when asked, in its own colour space.
std::optional<ViewPicture> decodeQtView(
    const QString &path, const QByteArray &qtName, const ViewDecode &request);
// One slide: from the shared thumbnails when they hold it, else decoded
// within the slide budget and scaled down.
SlidePicture readQtSlide(
    const QString &path, const QByteArray &qtName, QSize slideSize, const SlideReading &how);

// A row read through Qt's reader of `QtName`: everything but its names,
// filter entries and writing.
template <const char *QtName> PictureFormat qtReadFormat()
{
    PictureFormat f;
    f.family = PictureFamily::Photo;
    f.panorama = PanoramaPlacing::ByHeader;
    f.readHeader
        = [](const QString &path, bool upright) { return readQtHeader(path, QtName, upright); };
    f.fileBytesBound = [](QSize) { return kMaxPictureFileBytes; };
    f.decode = [](const QString &path, const ViewDecode &request) {
        return decodeQtView(path, QtName, request);
    };
    f.readSlide = [](const QString &path, QSize slideSize, const SlideReading &how) {
        return readQtSlide(path, QtName, slideSize, how);
    };
    f.readsAhead = true;
    return f;
}
