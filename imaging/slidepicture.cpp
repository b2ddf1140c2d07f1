#include "imaging/slidepicture.h"

#include "imaging/bitmapsampling.h"
#include "imaging/iccprofile.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpeglook.h"
#include "imaging/picturefile.h"
#include "imaging/pictureheaders.h"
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
    return image.scaled(slideSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// What one slide's reading may hold at its height: the file, libjpeg's
// coefficients (a progressive file keeps them all, some 3 bytes a pixel)
// or the whole bitmap, and the picture made.
qint64 jpegSlideBytes(qint64 fileBytes, QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    return fileBytes + std::min<qint64>(3 * pixels, kJpegMaxWorkingMemory) + pixels / 16;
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
} // namespace

MemoryBudget &slideMemory()
{
    static MemoryBudget budget(kSlideMemoryBytes);
    return budget;
}

SlidePicture readSlidePicture(const QString &path, QSize slideSize, bool upright)
{
    using Outcome = SlidePicture::Outcome;
    const QString kind = fileKind(QFileInfo(path).fileName());
    if (kind == u"JPG" || kind == u"JPEG") {
        const auto file = openPictureFile(path);
        const auto size = file ? readJpegFileSize(*file) : std::nullopt;
        if (!size)
            return {Outcome::Unreadable, {}};
        const auto held = slideMemory().reserve(jpegSlideBytes(file->size(), *size));
        const auto bytes = readPictureBytes(*file, jpegFileBytesBound(*size));
        if (!bytes)
            return {Outcome::Unreadable, {}};
        auto image = decodeJpegSlide(*bytes);
        if (!image)
            return {Outcome::Undecodable, {}};
        // Scaled first, so the turn and the colours cost only the slide's pixels.
        const JpegLook look = readJpegLook(*bytes, upright);
        QImage slide = fittedToSlide(std::move(*image), look.shownSize(slideSize));
        QImage spare;
        if (!applyJpegLook(slide, look, spare))
            return {Outcome::Undecodable, {}};
        convertToSrgb(slide);
        return {Outcome::Ready, Picture::bitmap(std::move(slide))};
    }
    if (kind == u"BMP") {
        const auto file = openPictureFile(path);
        if (!file)
            return {Outcome::Unreadable, {}};
        const qint64 pixels = bitmapPixels(file->peek(kBitmapHeaderBytes + 20));
        const auto held = slideMemory().reserve(bitmapSlideBytes(pixels, slideSize));
        if (pixels > kBitmapSampledAbovePixels && !slideSize.isEmpty()
            && !bitmapClaimsMoreThanItHolds(file->peek(kBitmapHeaderBytes), file->size())) {
            if (auto image = readBitmapSampled(*file, slideSize))
                return ready(std::move(*image), slideSize);
        }
        // Other layouts (run-length, 16 bits, fewer colours) read whole.
        auto image = readBitmapFile(path);
        if (!image)
            return {Outcome::Unreadable, {}};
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
