// Windows bitmaps: read by Qt's reader with the format forced, a large one
// sampled for its slide, shown opaque with its colours as stored.
#include "imaging/formats/formats.h"

#include "imaging/bitmapsampling.h"
#include "imaging/bitmapwriter.h"
#include "imaging/iccprofile.h"
#include "imaging/picturefile.h"
#include "imaging/pictureheaders.h"
#include "imaging/slidereading.h"
#include "system/memorybudget.h"

#include <QImageReader>

namespace {
qint64 bitmapSlideBytes(qint64 pixels, QSize slideSize)
{
    if (pixels > kBitmapSampledAbovePixels)
        return 8 * qint64(slideSize.width()) * slideSize.height();
    return 8 * pixels; // the picture and its smoothly scaled copy on the way
}

SlidePicture readBitmapSlide(const QString &path, QSize slideSize, const SlideReading &how)
{
    using Outcome = SlidePicture::Outcome;
    MemoryBudget &memory = slideMemoryOf(how);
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
            return readySlide(std::move(*image), slideSize);
    }
    // Other layouts (run-length, 16 bits, fewer colours) read whole.
    auto image = readBitmapFile(path);
    if (!image)
        return {Outcome::Unreadable, {}};
    if (use) // the whole picture: the writer scales it to the class
        use->thumbnails->store(use->source, use->sizeClass, [whole = *image] { return whole; });
    return readySlide(std::move(*image), slideSize);
}

std::optional<PictureHeader> readBitmapHeader(const QString &path, bool)
{
    const auto file = openPictureFile(path);
    if (!file || bitmapClaimsMoreThanItHolds(file->peek(kBitmapHeaderBytes), file->size()))
        return std::nullopt;
    QImageReader reader(file.get(), "bmp");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return PictureHeader {size, 1};
}

qint64 bitmapFileBytesBound(QSize)
{
    return kMaxPictureFileBytes; // its header's claim is judged against the file instead
}

std::optional<ViewPicture> decodeBitmapView(const QString &path, const ViewDecode &)
{
    FileIdentity identity;
    auto image = readBitmapFile(path, &identity);
    if (!image)
        return std::nullopt;
    const QSize size = image->size();
    return ViewPicture {Picture::bitmap(std::move(*image)), size, false, identity};
}

// What is drawn, at 24 bits per pixel; a bitmap carries no profile.
std::optional<QByteArray> writeBitmap(const Picture &shown)
{
    return encodeBitmap24(inSrgb(opaqueOverWhite(shown.image)));
}
} // namespace

const PictureFormat &bitmapFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f;
        f.kinds = {QStringLiteral("BMP")};
        f.filterEntries = {0, 1, 4};
        f.name = QStringLiteral("BMP");
        f.messageName = QStringLiteral("bmp");
        f.family = PictureFamily::Photo;
        f.panorama = PanoramaPlacing::Unplaced;
        f.readHeader = readBitmapHeader;
        f.fileBytesBound = bitmapFileBytesBound;
        f.decode = decodeBitmapView;
        f.readSlide = readBitmapSlide;
        f.written = {{QStringLiteral("BMP"), QStringLiteral("BMP Image File (*.bmp)|*.bmp"), true}};
        f.write = writeBitmap;
        return f;
    }();
    return format;
}
