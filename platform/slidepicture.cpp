#include "platform/slidepicture.h"

#include "platform/filenames.h"
#include "platform/jpegcodec.h"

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

SlidePicture ready(QImage image, QSize slideSize)
{
    return {
        SlidePicture::Outcome::Ready, Picture::bitmap(fittedToSlide(std::move(image), slideSize))};
}
} // namespace

SlidePicture readSlidePicture(const QString &path, QSize slideSize)
{
    using Outcome = SlidePicture::Outcome;
    const QString kind = fileKind(QFileInfo(path).fileName());
    if (kind == u"JPG" || kind == u"JPEG") {
        const auto bytes = readJpegFileBytes(path);
        if (!bytes)
            return {Outcome::Unreadable, {}};
        auto image = decodeJpegSlide(*bytes);
        if (!image)
            return {Outcome::Undecodable, {}};
        return ready(std::move(*image), slideSize);
    }
    if (kind == u"BMP") {
        auto image = readBitmapFile(path);
        if (!image)
            return {Outcome::Unreadable, {}};
        return ready(std::move(*image), slideSize);
    }
    if (kind == u"ICO") {
        // An icon is read by the slide itself: one that fails leaves the
        // slide empty rather than a gap. Of its images the one that fits the
        // slide, as the main view chooses; one that fits nowhere is made
        // smaller, keeping its shape, rather than shown cut off.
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
