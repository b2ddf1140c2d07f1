// JPEG pictures: decoded by libjpeg at full size or at 1/2, 1/4 or 1/8 of
// it, upright by their EXIF Orientation, in their embedded colour profile;
// turned and saved without loss from their own compressed data.
#include "imaging/formats/formats.h"

#include "imaging/exiforientation.h"
#include "imaging/iccprofile.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpeglook.h"
#include "imaging/jpegmetadata.h"
#include "imaging/losslessturn.h"
#include "imaging/orientation.h"
#include "imaging/picturefile.h"
#include "imaging/pictureheaders.h"
#include "imaging/previewturn.h"
#include "imaging/slidereading.h"
#include "system/memorybudget.h"

#include <algorithm>

namespace {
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

// The camera's preview lies in the Exif block, one marker of at most 64 KB
// that cameras write first, after at most a small JFIF marker.
constexpr qint64 kPreviewSearchBytes = (qint64(64) << 10) + 1024;
// No camera's preview is larger; a claim beyond it is not decoded.
constexpr int kMostPreviewSide = 4096;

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

SlidePicture readJpegSlide(const QString &path, QSize slideSize, const SlideReading &how)
{
    using Outcome = SlidePicture::Outcome;
    MemoryBudget &memory = slideMemoryOf(how);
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
        QImage thumbnail = image->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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

std::optional<PictureHeader> readJpegHeader(const QString &path, bool upright)
{
    const auto size = readJpegFileSize(path);
    if (!size)
        return std::nullopt;
    return PictureHeader {*size, upright ? readJpegFileOrientation(path) : 1};
}

std::optional<ViewPicture> decodeJpegView(const QString &path, const ViewDecode &request)
{
    // Taken as the file is opened, before reading, so a change made while
    // it is read shows as a change. Only the picture is read and held, not
    // what a file may hold after it.
    FileIdentity identity;
    auto bytes = readJpegPictureBytes(path, &identity);
    const auto size = bytes ? readJpegSize(*bytes) : std::nullopt;
    if (!size)
        return std::nullopt;
    const JpegLook look = readJpegLook(*bytes, request.upright);
    QImage own;
    QImage &decoded = request.into ? *request.into : own;
    // Placed upright as it is decoded, at the scale shown.
    bool partial = false;
    if (!decodeJpegUprightInto(*bytes, request.denominator, DctMethod::Default, look.orientation,
            decoded, request.take, nullptr, request.stop, &partial))
        return std::nullopt;
    markColorSpace(decoded, look);
    return ViewPicture {Picture {Picture::Kind::Jpeg, std::move(*bytes), std::move(decoded)},
        look.shownSize(*size), partial, identity};
}

// Decoded at the smallest of the decoder's scales that still fills the
// box: a camera photo's preview costs a fraction of its full decode.
// Fitted first, so the turn and the colours cost only the preview's pixels.
std::optional<QImage> readJpegPreview(const QString &path, QSize box, bool upright)
{
    const auto bytes = readJpegPictureBytes(path);
    const auto size = bytes ? readJpegSize(*bytes) : std::nullopt;
    if (!size || box.isEmpty())
        return std::nullopt;
    const JpegLook look = readJpegLook(*bytes, upright);
    // The box as the stored picture lies in it: a photo stored on its side
    // fills the box once it stands up.
    const QSize stored = look.shownSize(box);
    const double shrink = std::max(
        double(size->width()) / stored.width(), double(size->height()) / stored.height());
    int denominator = 8;
    while (denominator > 1 && denominator > shrink)
        denominator /= 2;
    const auto decoded = decodeJpeg(*bytes, denominator, DctMethod::FastInteger);
    if (!decoded || decoded->isNull())
        return std::nullopt;
    QImage preview = decoded->scaled(stored, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage spare;
    if (!applyJpegLook(preview, look, spare))
        return std::nullopt;
    convertToSrgb(preview);
    return preview;
}

// The tag's turn and the user's make one placement of the pixels, as the
// photo is decoded.
std::optional<QImage> decodeJpegTurned(
    const QString &path, int degrees, bool upright, const std::function<QImage(QSize)> &take)
{
    const auto bytes = readJpegPictureBytes(path);
    if (!bytes)
        return std::nullopt;
    const JpegLook look = readJpegLook(*bytes, upright);
    const int placed = orientationOf(turnedSteps(look.orientation, degrees));
    QImage turned;
    if (!decodeJpegUprightInto(*bytes, 1, DctMethod::Default, placed, turned, take))
        return std::nullopt;
    markColorSpace(turned, look);
    return turned;
}

// The file's own bytes have their compressed blocks moved without loss by
// the lay the user saw it in (its Orientation `orientation`, 1 when the
// view did not apply it, then turned clockwise by `degrees`) and keep every
// marker; the camera's preview is turned with it, and the Orientation
// becomes 1, as the file now stands as it was seen. A size whose edge
// blocks that lay would move cannot be moved without loss: when `mayTag`
// (the view obeys the tag) the lay is written into the Orientation instead,
// the file otherwise as it was (an Exif block of that tag added to a file
// with none); where no tag can be written, or not `mayTag`, `seen`, the
// picture as the user saw it, is encoded anew at quality 90 with the
// original's EXIF, XMP and ICC segments. nullopt when the original does
// not decode or the encoder fails.
std::optional<QByteArray> turnedJpegFileData(
    const QByteArray &original, int orientation, int degrees, const QImage &seen, bool mayTag)
{
    const JpegTransform transform = transformFor(orientation, degrees);
    const LosslessTurn turn = transformLosslessly(original, transform);
    QByteArray data;
    switch (turn.status) {
    case LosslessTurn::Status::Done:
        data = turn.jpeg;
        break;
    case LosslessTurn::Status::NotLossless: {
        // The turn goes into the tag instead, the pixels untouched: nothing
        // is lost, and every current viewer shows the photo as seen here.
        // Its data must still decode, as the view read it.
        if (mayTag && decodeJpeg(original, 8, DctMethod::FastInteger)) {
            const int lay = orientationOf(turnedSteps(orientation, degrees));
            if (auto tagged = withOrientation(original, lay))
                return tagged;
        }
        const auto encoded = encodeJpeg(seen, 90);
        if (!encoded)
            return std::nullopt;
        data = withSegments(*encoded, metadataSegments(original));
        break;
    }
    case LosslessTurn::Status::Damaged:
        return std::nullopt;
    }
    turnCameraPreview(data, transform);
    setOrientationUpright(data);
    return data;
}

// Read afresh, only from the file that was shown, never from another put in
// its place: as stored, byte for byte, when it was not turned (the view
// holds the picture alone, and a phone writes its motion video after it),
// and from its own compressed data when it was, so nothing of the photo is
// lost.
std::optional<QByteArray> rewriteJpeg(const QString &path, const FileIdentity &identity,
    int degrees, const QImage &seen, bool upright)
{
    const auto original = readJpegFileBytesOf(path, identity);
    if (!original || degrees == 0)
        return original;
    const int orientation = upright ? readExifOrientation(*original).value : 1;
    return turnedJpegFileData(*original, orientation, degrees, seen, upright);
}

// A JPEG picture's data as held, up to the end of its picture (whatever
// scale it is shown at), or any other photo encoded anew, baseline,
// quality 90.
std::optional<QByteArray> writeJpeg(const Picture &shown)
{
    if (shown.kind == Picture::Kind::Jpeg)
        return shown.fileBytes;
    return encodeJpeg(opaqueOverWhite(shown.image), 90);
}

std::optional<Picture> decodeJpegBytes(const QByteArray &bytes, QString *error)
{
    auto picture = decodeJpeg(bytes, 1, DctMethod::Default, error);
    if (!picture)
        return std::nullopt;
    return Picture {Picture::Kind::Jpeg, bytes, std::move(*picture)};
}
} // namespace

const PictureFormat &jpegFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f;
        f.kinds = {QStringLiteral("JPG"), QStringLiteral("JPEG")};
        f.filterEntries = {0, 2, 4};
        f.name = QStringLiteral("JPEG");
        f.messageName = QStringLiteral("jpg(jpeg)");
        f.family = PictureFamily::Photo;
        f.panorama = PanoramaPlacing::ByHeader;
        f.readHeader = readJpegHeader;
        f.fileBytesBound = jpegFileBytesBound;
        f.decode = decodeJpegView;
        f.readSlide = readJpegSlide;
        f.scaledDecoding = true;
        f.readsAhead = true;
        f.readPreview = readJpegPreview;
        f.decodeTurned = decodeJpegTurned;
        f.rewrite = rewriteJpeg;
        f.written = {{QStringLiteral("JPG"), QStringLiteral("JPG Image File (*.jpg)|*.jpg")},
            {QStringLiteral("JPEG"), QStringLiteral("JPEG Image File (*.jpeg)|*.jpeg")}};
        f.write = writeJpeg;
        f.decodeBytes = decodeJpegBytes;
        return f;
    }();
    return format;
}
