#include "imaging/slidepicture.h"

#include "imaging/bitmapsampling.h"
#include "imaging/exiforientation.h"
#include "imaging/iccprofile.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpeglook.h"
#include "imaging/picturefile.h"
#include "imaging/pictureheaders.h"
#include "imaging/slidethumbnails.h"
#include "system/filenames.h"
#include "system/memorybudget.h"

#include <QFileInfo>

namespace {
QImage fittedToSlide(QImage image, QSize slideSize)
{
    if (slideSize.isEmpty() || image.isNull())
        return image;
    if (image.width() <= slideSize.width() && image.height() <= slideSize.height())
        return image; // drawn stretched; enlarging it here would only cost memory
    // Its shape kept: the slide draws it as large as fits, the panel around it.
    return image.scaled(slideSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// What one slide's reading may hold at its height: the file, libjpeg's
// coefficients (a progressive file keeps them all, some 3 bytes a pixel)
// or the whole bitmap, and the picture made.
qint64 jpegSlideBytes(qint64 fileBytes, QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    return fileBytes + std::min<qint64>(3 * pixels, kJpegMaxWorkingMemory) + pixels / 16;
}

// The same for a camera's preview of `size` in `length` bytes, decoded at
// 1/denominator: a preview claiming a large size in a small marker costs
// its decode's memory all the same.
qint64 previewSlideBytes(qint64 length, QSize size, int denominator)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 decoded = qint64((size.width() + denominator - 1) / denominator)
        * ((size.height() + denominator - 1) / denominator);
    return length + std::min<qint64>(3 * pixels, kJpegMaxWorkingMemory) + 4 * decoded;
}

qint64 bitmapSlideBytes(qint64 pixels, QSize slideSize)
{
    if (pixels > kBitmapSampledAbovePixels)
        return 8 * qint64(slideSize.width()) * slideSize.height();
    return 8 * pixels; // the picture and its smoothly scaled copy on the way
}

SlidePicture ready(QImage image, QSize slideSize)
{
    return {
        SlidePicture::Outcome::Ready, Picture::bitmap(fittedToSlide(std::move(image), slideSize))};
}

// The camera's preview lies in the Exif block, one marker of at most 64 KB
// that cameras write first, after at most a small JFIF marker.
constexpr qint64 kPreviewSearchBytes = (qint64(64) << 10) + 1024;
// No camera's preview is larger; a claim beyond it is not decoded.
constexpr int kMostPreviewSide = 4096;

// The shared thumbnails as one slide uses them: the file as it is now and
// the size class the slide needs.
struct CacheUse {
    SlideThumbnails *thumbnails = nullptr;
    ThumbnailSource source;
    ThumbnailClass sizeClass {};
};

std::optional<CacheUse> cacheUse(const QString &path, QSize slideSize, const SlideReading &how)
{
    if (!how.thumbnails || !how.upright || slideSize.isEmpty())
        return std::nullopt;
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

// The slide made from the file's current thumbnail, when there is one.
std::optional<SlidePicture> fromThumbnail(const CacheUse &use, QSize slideSize)
{
    QImage entry = use.thumbnails->cache().find(use.source, use.sizeClass);
    if (entry.isNull())
        return std::nullopt;
    entry = entry.convertToFormat(
        entry.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QImage slide = fittedToSlide(std::move(entry), slideSize);
    convertToSrgb(slide);
    return SlidePicture {SlidePicture::Outcome::Ready, Picture::bitmap(std::move(slide))};
}

// Whether a decoded picture may become the file's thumbnail: a thumbnail
// smaller than its class would look blurred wherever it is shown.
bool coversClass(QSize decoded, QSize whole, const ThumbnailClass &sizeClass)
{
    return std::max(decoded.width(), decoded.height()) >= sizeClass.side || decoded == whole;
}

// The slide made from the camera's preview in the first bytes of a JPEG
// of size `photo`: only when it covers the slide and has the photo's shape,
// so that it looks as the decoded photo would, and only when it decodes
// whole. Its decode is reserved from `memory` as the photo's would be.
std::optional<QImage> fromCameraPreview(
    QByteArrayView head, QSize photo, const JpegLook &look, QSize slideSize, MemoryBudget &memory)
{
    const ExifPreview where = readExifPreview(head);
    if (!where.found() || slideSize.isEmpty())
        return std::nullopt;
    const QByteArrayView preview = head.sliced(where.offset, where.length);
    const auto size = readJpegSize(preview);
    if (!size || size->width() > kMostPreviewSide || size->height() > kMostPreviewSide)
        return std::nullopt;
    // A preview stands in for its photo: one larger than the photo is no
    // camera's, and would cost more than decoding the photo itself.
    if (size->width() > photo.width() || size->height() > photo.height())
        return std::nullopt;
    // Both as stored: the photo's turn applies to its preview as well.
    const QSize needed = look.shownSize(slideSize);
    if (size->width() < needed.width() || size->height() < needed.height())
        return std::nullopt;
    const qint64 across = qint64(size->width()) * photo.height();
    const qint64 down = qint64(photo.width()) * size->height();
    if (std::abs(across - down) * 50 > down)
        return std::nullopt; // cut to another shape, or with black bands
    int denominator = 8;
    const auto covers = [&](int d) {
        return (size->width() + d - 1) / d >= needed.width()
            && (size->height() + d - 1) / d >= needed.height();
    };
    while (denominator > 1 && !covers(denominator))
        denominator /= 2;
    const auto held = memory.reserve(previewSlideBytes(preview.size(), *size, denominator));
    // A preview cut short, or a stub whose header claims more than its few
    // bytes hold, decodes mostly grey though the photo may be whole: it
    // counts as none.
    QImage image;
    bool partial = false;
    if (!decodeJpegUprightInto(
            preview, denominator, DctMethod::FastInteger, 1, image, {}, nullptr, nullptr, &partial)
        || partial)
        return std::nullopt;
    QImage slide = fittedToSlide(std::move(image), needed);
    QImage spare;
    if (!applyJpegLook(slide, look, spare))
        return std::nullopt;
    convertToSrgb(slide);
    return slide;
}
} // namespace

MemoryBudget &slideMemory()
{
    static MemoryBudget budget(kSlideMemoryBytes);
    return budget;
}

SlidePicture readSlidePicture(const QString &path, QSize slideSize, const SlideReading &how)
{
    using Outcome = SlidePicture::Outcome;
    MemoryBudget &memory = how.memory ? *how.memory : slideMemory();
    const SlideThumbnails::Reading reading(how.upright ? how.thumbnails : nullptr);
    const QString kind = fileKind(QFileInfo(path).fileName());
    if (kind == u"JPG" || kind == u"JPEG") {
        const auto use = cacheUse(path, slideSize, how);
        using Failure = SharedThumbnails::Failure;
        Failure recorded = Failure::None;
        if (use) {
            if (auto slide = fromThumbnail(*use, slideSize))
                return std::move(*slide);
            recorded = use->thumbnails->cache().failure(use->source);
            if (recorded == Failure::Undecodable)
                return {Outcome::Undecodable, {}}; // and unchanged since
        }
        const auto file = openPictureFile(path);
        const auto size = file ? readJpegFileSize(*file) : std::nullopt;
        if (!size)
            return {Outcome::Unreadable, {}};
        {
            const QByteArray head = file->peek(kPreviewSearchBytes);
            const JpegLook look = readJpegLook(head, how.upright);
            if (auto slide = fromCameraPreview(head, *size, look, slideSize, memory))
                return {Outcome::Ready, Picture::bitmap(std::move(*slide))};
        }
        const auto held = memory.reserve(jpegSlideBytes(file->size(), *size));
        // Only the picture: a photo padded after its end costs its own bytes.
        const auto bytes = readPictureToItsEnd(*file, jpegFileBytesBound(*size));
        if (!bytes)
            return {Outcome::Unreadable, {}};
        bool partial = false;
        auto image = decodeJpegSlide(*bytes, &partial, how.stop);
        if (!image) {
            // One given up is no failure of the file's.
            if (use && !(how.stop && how.stop->load()))
                use->thumbnails->storeFailure(use->source);
            return {Outcome::Undecodable, {}};
        }
        const JpegLook look = readJpegLook(*bytes, how.upright);
        if (use && partial) {
            // Shown as far as it goes, but its grey part is no thumbnail
            // for other programs to show as the photo.
            if (recorded != Failure::Partial)
                use->thumbnails->storeFailure(use->source, Failure::Partial);
        } else if (use && coversClass(image->size(), *size, use->sizeClass)) {
            // Scaled here, a fraction of a millisecond, so that what waits
            // for the writer is small; turned and written there.
            const int side = use->sizeClass.side;
            QImage thumbnail
                = image->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            use->thumbnails->store(
                use->source, use->sizeClass, [thumbnail = std::move(thumbnail), look]() mutable {
                    QImage spare;
                    if (!applyJpegLook(thumbnail, look, spare))
                        return QImage();
                    convertToSrgb(thumbnail);
                    return thumbnail;
                });
        }
        // Scaled first, so the turn and the colours cost only the slide's pixels.
        QImage slide = fittedToSlide(std::move(*image), look.shownSize(slideSize));
        QImage spare;
        if (!applyJpegLook(slide, look, spare))
            return {Outcome::Undecodable, {}};
        convertToSrgb(slide);
        return {Outcome::Ready, Picture::bitmap(std::move(slide))};
    }
    if (kind == u"BMP") {
        const auto use = cacheUse(path, slideSize, how);
        if (use) {
            if (auto slide = fromThumbnail(*use, slideSize))
                return std::move(*slide);
        }
        const auto file = openPictureFile(path);
        if (!file)
            return {Outcome::Unreadable, {}};
        const qint64 pixels = bitmapPixels(file->peek(kBitmapHeaderBytes + 20));
        const auto held = memory.reserve(bitmapSlideBytes(pixels, slideSize));
        if (pixels > kBitmapSampledAbovePixels && !slideSize.isEmpty()
            && !bitmapClaimsMoreThanItHolds(file->peek(kBitmapHeaderBytes), file->size())) {
            if (auto image = readBitmapSampled(*file, slideSize))
                return ready(std::move(*image), slideSize);
        }
        // Other layouts (run-length, 16 bits, fewer colours) read whole.
        auto image = readBitmapFile(path);
        if (!image)
            return {Outcome::Unreadable, {}};
        if (use) // the whole picture: the writer scales it to the class
            use->thumbnails->store(use->source, use->sizeClass, [whole = *image] { return whole; });
        return ready(std::move(*image), slideSize);
    }
    if (kind == u"ICO") {
        // An icon is read by the slide itself: one that fails leaves the
        // slide empty rather than a gap. Of its images the one that fits the
        // slide, as the main view chooses; one that fits nowhere is made
        // smaller, keeping its shape, rather than shown cut off. Its file
        // is small next to any budget: not reserved.
        auto icon = readIconFile(path, slideSize);
        if (!icon)
            return {Outcome::Undecodable, {}};
        QImage &image = icon->image;
        if (!slideSize.isEmpty()
            && (image.width() > slideSize.width() || image.height() > slideSize.height()))
            image = image.scaled(slideSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return {Outcome::Ready, std::move(*icon)};
    }
    return {Outcome::NotAPicture, {}};
}
