#pragma once

#include "system/fileattributes.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <optional>

// What a picture control shows, and what saving and copying work on: a JPEG
// picture keeps its file's bytes up to the end of its picture beside the
// bitmap decoded at the scale in use; an icon keeps its file's bytes; a
// bitmap is just that.
struct Picture {
    enum class Kind { None, Jpeg, Bitmap, Icon };
    Kind kind = Kind::None;
    // Jpeg: the file as read up to its end-of-picture marker (what follows
    // it, a phone's motion video or mere padding, is not held; a save that
    // writes the file reads it again whole); Icon: the file as read.
    QByteArray fileBytes;
    QImage image; // what is drawn

    bool isEmpty() const { return image.isNull(); }
    static Picture bitmap(QImage image) { return {Kind::Bitmap, {}, std::move(image)}; }
};

// Reads a whole picture file, opened by openPictureFile; nullopt when it is
// missing, not a regular file, larger than kMaxPictureFileBytes or cannot
// be read.
std::optional<QByteArray> readFileBytes(const QString &path);

// Reads a JPEG file whole only once its header, read first, is one the
// decoder takes and the file is no larger than jpegFileBytesBound allows
// for the size it claims: a large file that is no picture costs a few bytes
// of reading before it is refused. `identity`, when given, gets the
// identity of the file read, taken as it was opened, before reading: a
// change made while it is read shows as a change.
std::optional<QByteArray> readJpegFileBytes(const QString &path, FileIdentity *identity = nullptr);
// The picture of a JPEG file, read as readJpegFileBytes reads it but only up
// to its end-of-picture marker (jpegend.h), in pieces, so what follows it is
// neither held nor, but for the last piece, read: a photo padded to the
// file bound costs its own bytes. A file without the marker (cut short), or
// whose markers that walk cannot follow, is read whole. `identity` as for
// readJpegFileBytes.
std::optional<QByteArray> readJpegPictureBytes(
    const QString &path, FileIdentity *identity = nullptr);
// The same from a JPEG file opened by openPictureFile, from its start, within
// `limit` as readPictureBytes judges it; read in growing pieces, each walked
// on for the end marker, so little past it is ever read.
std::optional<QByteArray> readPictureToItsEnd(QFile &file, qint64 limit);
// The same, only while `path` leads to the file `expected` names and that
// file stays unchanged while it is read: nullopt when it is another file
// now (replaced, or a link put in its place) or was changed meanwhile.
std::optional<QByteArray> readJpegFileBytesOf(const QString &path, const FileIdentity &expected);

// Windows bitmap and icon files, read with the format forced, so a file of
// another kind is refused rather than guessed. A bitmap that claims more
// pixels than its file holds is refused too, and an icon file is read whole
// only when it starts as one and its size is within what its directory
// says (iconFileBytesBound). Each file is opened by openPictureFile.
// A bitmap is read opaque, its colours as stored: it looks the same shown,
// turned, saved or copied, none of which keeps transparency. `identity`,
// when given, gets the file's as readJpegFileBytes gives it.
std::optional<QImage> readBitmapFile(const QString &path, FileIdentity *identity = nullptr);
// Of an icon file's images, the largest that fits `box`, or the smallest
// when none does; with an empty box the first, as the reader gives it.
std::optional<Picture> readIconFile(
    const QString &path, QSize box = QSize(), FileIdentity *identity = nullptr);
