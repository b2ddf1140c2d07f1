#pragma once

#include "imaging/slidepicture.h"
#include "imaging/slidethumbnails.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// What every format's slide reader shares: fitting to the slide, the
// memory budget, and the desktop's shared thumbnails.

class MemoryBudget;

// The picture scaled down to the slide, its shape kept; one that already
// fits is left as it is.
QImage fittedToSlide(QImage image, QSize slideSize);
// A ready slide of `image`, fitted to the slide.
SlidePicture readySlide(QImage image, QSize slideSize);
// The budget a reading reserves from.
MemoryBudget &slideMemoryOf(const SlideReading &how);

// The shared thumbnails as one slide uses them: the file as it is now and
// the size class the slide needs.
struct CacheUse {
    SlideThumbnails *thumbnails = nullptr;
    ThumbnailSource source;
    ThumbnailClass sizeClass {};
};
// None when the reading keeps no thumbnails, is not upright, or the slide
// needs no class of them.
std::optional<CacheUse> cacheUse(const QString &path, QSize slideSize, const SlideReading &how);
// The slide made from the file's current thumbnail, when there is one.
std::optional<SlidePicture> fromThumbnail(const CacheUse &use, QSize slideSize);
// Whether a decoded picture may become the file's thumbnail: a thumbnail
// smaller than its class would look blurred wherever it is shown.
bool coversClass(QSize decoded, QSize whole, const ThumbnailClass &sizeClass);
