/*
 * Picks the reader for a slide from its file's name and holds the steps that readers share:
 * fitting, the memory budget and the shared thumbnails. cacheUse supplies the identity and size
 * class that fromThumbnail looks up; without them there is no cache to ask. All state kept between
 * calls lies in the budget and in the thumbnails the caller lends.
 */
#include "imaging/slidepicture.h"

#include "imaging/iccprofile.h"
#include "imaging/pictureformat.h"
#include "imaging/slidereading.h"
#include "system/memorybudget.h"

#include <QFileInfo>

QImage fittedToSlide(QImage image, QSize slideSize)
{
    // With no slide size there is nothing to fit to, so the picture passes through at its own
    // size.
    if (slideSize.isEmpty() || image.isNull())
        return image;
    // Both sides must fit: 4000 x 3000 on a 400 x 400 slide goes on to be scaled, and becomes 400
    // x 300.
    if (image.width() <= slideSize.width() && image.height() <= slideSize.height())
        return image; // drawn stretched; enlarging it here would only cost memory
    // Its shape kept: the slide draws it as large as fits, the panel around it.
    return image.scaled(slideSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

SlidePicture readySlide(QImage image, QSize slideSize)
{
    return {
        SlidePicture::Outcome::Ready, Picture::bitmap(fittedToSlide(std::move(image), slideSize))};
}

MemoryBudget &slideMemory()
{
    static MemoryBudget budget(kSlideMemoryBytes);
    return budget;
}

MemoryBudget &slideMemoryOf(const SlideReading &how)
{
    return how.memory ? *how.memory : slideMemory();
}

std::optional<CacheUse> cacheUse(const QString &path, QSize slideSize, const SlideReading &how)
{
    if (!how.thumbnails || !how.upright || slideSize.isEmpty())
        return std::nullopt;
    // The longer side decides, so a 150 x 200 slide needs a class covering 200.
    const auto sizeClass = thumbnailClassFor(std::max(slideSize.width(), slideSize.height()));
    if (!sizeClass)
        return std::nullopt;
    // Taken before anything is decoded: a file changed meanwhile is stamped
    // with its old time and so read again next time.
    auto source = how.thumbnails->cache().sourceOf(path);
    if (!source)
        return std::nullopt;
    return CacheUse {how.thumbnails, std::move(*source), *sizeClass};
}

std::optional<SlidePicture> fromThumbnail(const CacheUse &use, QSize slideSize)
{
    QImage entry = use.thumbnails->cache().find(use.source, use.sizeClass);
    if (entry.isNull())
        return std::nullopt;
    entry = entry.convertToFormat(
        entry.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Fitted before the colours are converted, so only the pixels that are kept need converting.
    QImage slide = fittedToSlide(std::move(entry), slideSize);
    convertToSrgb(slide);
    return SlidePicture {SlidePicture::Outcome::Ready, Picture::bitmap(std::move(slide))};
}

bool coversClass(QSize decoded, QSize whole, const ThumbnailClass &sizeClass)
{
    // For a class of side 256, 250 x 188 decoded from 2000 x 1500 is refused, but a picture of 100
    // x 80 decoded whole passes, as it has no more detail to give.
    return std::max(decoded.width(), decoded.height()) >= sizeClass.side || decoded == whole;
}

SlidePicture readSlidePicture(const QString &path, QSize slideSize, const SlideReading &how)
{
    const PictureFormat *format = formatOfFile(QFileInfo(path).fileName());
    if (!format)
        return {SlidePicture::Outcome::NotAPicture, {}};
    // Named so that it lasts until readSlide has returned: queued thumbnail writes hold back that
    // long. With null it does nothing.
    const SlideThumbnails::Reading reading(how.upright ? how.thumbnails : nullptr);
    return format->readSlide(path, slideSize, how);
}
