#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// The desktop's shared cache of small previews, the freedesktop Thumbnail
// Managing Standard: file managers and viewers read and write the same PNG
// files, so a folder seen anywhere before needs no decoding here.
//
// Everything read from the cache is outside input: an entry is read only
// when it is a regular file (never through a link, nor from a folder of the
// cache that is one), no larger than kMaxThumbnailFileBytes and no larger
// than its size class, with no more image data than its pixels need, and
// only when it names the file and that file's time and size. Writing never
// follows a link out of the cache: a new entry is written under a temporary
// name in its size class's folder and renamed into place, which replaces a
// link rather than writing where it leads. Only the cache's own folder may
// be a link, one the user made. Values in, values out: safe on any thread.

// No cache entry is read past this: the largest class's picture as PNG is
// a few hundred kilobytes.
constexpr qint64 kMaxThumbnailFileBytes = qint64(4) << 20;

// Whether every chunk of a PNG lies within its bytes, up to its end chunk,
// and no compressed text or profile chunk is larger than a thumbnail's keys
// need. libpng takes a chunk's length on trust and allocates it before
// reading, so a few bytes claiming gigabytes would be a bomb; and such a
// compressed chunk may unpack to a thousand times its size. An entry is
// given to the PNG reader only when this holds.
bool pngChunksHeld(QByteArrayView png);

// Whether a PNG's header claims a picture no wider or higher than maxSide,
// and its image data (its IDAT chunks) is no more than those pixels need,
// both compressed and inflated. A few megabytes of zeros inflate to
// gigabytes, which libpng works through to the end after the last row: its
// data is measured before the PNG reader sees it, and inflated here only up
// to what the pixels need.
bool pngImageDataHeld(QByteArrayView png, int maxSide);

// One size class of the standard: its folder and the longest side of a
// thumbnail in it.
struct ThumbnailClass {
    const char *folder;
    int side;
};

// The smallest class whose side covers `longestSide`; nullopt when even the
// largest (1024) does not.
std::optional<ThumbnailClass> thumbnailClassFor(int longestSide);

// What identifies one file's thumbnails, taken from the file before it is
// decoded, so a file changed meanwhile is not stamped with its old picture.
struct ThumbnailSource {
    QByteArray uri; // file:// and the canonical path, escaped as the desktop does
    qint64 mtime = 0; // seconds since the epoch
    qint64 size = 0;
};

class SharedThumbnails {
public:
    // `root` is the cache's folder; by default $XDG_CACHE_HOME/thumbnails,
    // or ~/.cache/thumbnails when that is unset or empty.
    explicit SharedThumbnails(QString root = defaultRoot());
    static QString defaultRoot();

    const QString &root() const { return root_; }

    // The identity of the regular file at `path`; nullopt when it is no
    // regular file, or lies inside the cache itself (a thumbnail is never
    // made of a thumbnail).
    std::optional<ThumbnailSource> sourceOf(const QString &path) const;

    // The entry's file name within a class folder: the MD5 of the URI.
    static QString entryName(const QByteArray &uri);

    // The file's thumbnail of `sizeClass`, when there is a current one;
    // a null image otherwise (none, stale, damaged, oversized or hostile).
    QImage find(const ThumbnailSource &source, const ThumbnailClass &sizeClass) const;

    // Makes `picture` (the file's whole picture, already decoded at any
    // scale) into the file's thumbnail of `sizeClass`: scaled down to fit
    // the class's side, never up. False when it could not be written.
    bool store(const ThumbnailSource &source, const ThumbnailClass &sizeClass,
        const QImage &picture) const;

    // Records that the file could not be read, so it is not tried again
    // until it changes; and asks whether that is recorded for it as it is.
    // A picture that decodes only in part is recorded so too, for other
    // programs, but marked, so that it is still shown here as far as it goes.
    enum class Failure { None, Undecodable, Partial };
    bool storeFailure(const ThumbnailSource &source, Failure kind = Failure::Undecodable) const;
    Failure failure(const ThumbnailSource &source) const;
    bool failed(const ThumbnailSource &source) const { return failure(source) != Failure::None; }

private:
    // `folder` is relative to the cache's, "large" or "fail/brindlewick".
    int openEntry(const QString &folder, const QByteArray &uri) const;
    QImage readEntry(const QString &folder, const ThumbnailSource &source, int maxSide) const;
    bool writeEntry(
        const QString &folder, const ThumbnailSource &source, const QImage &picture) const;

    QString root_;
};
