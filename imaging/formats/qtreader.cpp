#include "imaging/formats/qtreader.h"

#include "imaging/iccprofile.h"
#include "imaging/orientation.h"
#include "imaging/picturefile.h"
#include "imaging/slidereading.h"
#include "system/memorybudget.h"

#include <algorithm>

#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

namespace {
// Qt's reader refuses to allocate more than this many megabytes: raised
// from its default to what the pixel bound allows at four bytes a pixel,
// no further.
constexpr int kAllocationLimitMegabytes = int((kQtReadMostPixels * 4) >> 20);

// The EXIF orientation a reader's transformation stands for.
int orientationOf(QImageIOHandler::Transformations transformation)
{
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}
} // namespace

bool withinQtBound(QSize size)
{
    return size.isValid() && !size.isEmpty()
        && qint64(size.width()) * size.height() <= kQtReadMostPixels;
}

void prepareQtReader(QImageReader &reader)
{
    // The orientation is applied by the program, once, where it is asked.
    reader.setAutoTransform(false);
    reader.setAllocationLimit(kAllocationLimitMegabytes);
}

bool makeQtUpright(QImage &image, int orientation)
{
    if (orientation == 1)
        return true;
    if (!image.hasAlphaChannel()) {
        QImage spare;
        return orientInPlace(image, orientation, spare);
    }
    const OrientationSteps steps = orientationSteps(orientation);
    QImage turned = image.transformed(QTransform().rotate(steps.degrees));
    if (steps.mirrored)
        turned.mirror(true, false);
    if (turned.isNull())
        return false;
    image = std::move(turned);
    return true;
}

QImage asQtFrame(QImage image)
{
    // A frame larger than the header said is no picture of this file.
    if (image.isNull() || !withinQtBound(image.size()))
        return {};
    return image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

int qtOrientation(const QImageReader &reader)
{
    return orientationOf(reader.transformation());
}

namespace {
// Qt's readers allocate the whole picture from its header before reading
// any data: a file of a few bytes claiming 16000 x 16000 would cost a
// gigabyte. However well these formats compress, a picture is allowed no
// more pixels a byte of its file than this, beyond a floor any file may
// claim; a blank scanned page compresses to about a tenth of it.
constexpr qint64 kPixelsPerFileByte = qint64(1) << 17;
constexpr qint64 kPixelsAnyFileMayClaim = qint64(1) << 24;

bool heldByFile(QSize size, qint64 fileBytes)
{
    return qint64(size.width()) * size.height()
        <= std::max(kPixelsAnyFileMayClaim, fileBytes * kPixelsPerFileByte);
}

// Some readers allocate more than their header says (a GIF its logical
// screen, however small its frame): no more is allocated than the header's
// pixels need at the widest Qt reads them, 16 bytes each.
void limitToHeader(QImageReader &reader, QSize size)
{
    const qint64 megabytes = (qint64(size.width()) * size.height() * 16 + (1 << 20) - 1) >> 20;
    reader.setAllocationLimit(int(std::clamp<qint64>(megabytes, 1, kAllocationLimitMegabytes)));
}

} // namespace

std::optional<PictureHeader> qtHeaderOf(QImageReader &reader, bool upright)
{
    prepareQtReader(reader);
    if (!chunksWithinFile(reader.format(), *reader.device()))
        return std::nullopt;
    const QSize size = reader.size();
    if (!withinQtBound(size) || !heldByFile(size, reader.device()->size()))
        return std::nullopt;
    limitToHeader(reader, size);
    int orientation = 1;
    if (upright) {
        orientation = qtOrientation(reader);
        if (orientation == 1)
            orientation = embeddedExifOrientation(reader.format(), *reader.device());
    }
    return PictureHeader {size, orientation};
}

namespace {

// The first frame or page of a file, as stored, with its header.
struct Read {
    QImage image;
    PictureHeader header;
    FileIdentity identity;
};

std::optional<Read> readFirstImage(const QString &path, const QByteArray &qtName, bool upright)
{
    const auto file = openPictureFile(path);
    if (!file)
        return std::nullopt;
    const auto identity = openFileIdentity(file->handle());
    QImageReader reader(file.get(), qtName);
    const auto header = identity ? qtHeaderOf(reader, upright) : std::nullopt;
    if (!header)
        return std::nullopt;
    QImage image = asQtFrame(reader.read());
    // A picture of another size than its header said is no picture of
    // this file: its place, slide and turn were all judged by the header.
    if (image.isNull() || image.size() != header->size)
        return std::nullopt;
    return Read {std::move(image), *header, *identity};
}
} // namespace

std::optional<PictureHeader> readQtHeader(
    const QString &path, const QByteArray &qtName, bool upright)
{
    const auto file = openPictureFile(path);
    if (!file)
        return std::nullopt;
    QImageReader reader(file.get(), qtName);
    return qtHeaderOf(reader, upright);
}

std::optional<ViewPicture> decodeQtView(
    const QString &path, const QByteArray &qtName, const ViewDecode &request)
{
    auto read = readFirstImage(path, qtName, request.upright);
    if (!read || (request.stop && request.stop->load())
        || !makeQtUpright(read->image, read->header.orientation))
        return std::nullopt;
    const QSize upright = read->image.size();
    return ViewPicture {Picture::bitmap(std::move(read->image)), upright, false, read->identity};
}

SlidePicture readQtSlide(
    const QString &path, const QByteArray &qtName, QSize slideSize, const SlideReading &how)
{
    using Outcome = SlidePicture::Outcome;
    const auto use = cacheUse(path, slideSize, how);
    if (use) {
        if (auto slide = fromThumbnail(*use, slideSize))
            return std::move(*slide);
    }
    const auto header = readQtHeader(path, qtName, how.upright);
    if (!header)
        return {Outcome::Unreadable, {}};
    // The whole picture and its smoothly scaled copy on the way.
    const qint64 pixels = qint64(header->size.width()) * header->size.height();
    const auto held = slideMemoryOf(how).reserve(8 * pixels);
    auto read = readFirstImage(path, qtName, how.upright);
    if (!read || (how.stop && how.stop->load()))
        return {Outcome::Undecodable, {}};
    const int orientation = read->header.orientation;
    if (use) {
        // Scaled here, turned and written by the writer.
        const int side = use->sizeClass.side;
        QImage thumbnail
            = read->image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        use->thumbnails->store(
            use->source, use->sizeClass, [thumbnail = std::move(thumbnail), orientation]() mutable {
                if (!makeQtUpright(thumbnail, orientation))
                    return QImage();
                convertToSrgb(thumbnail);
                return thumbnail;
            });
    }
    // Scaled first, so the turn and the colours cost only the slide's pixels.
    QImage slide = fittedToSlide(std::move(read->image), orientedSize(slideSize, orientation));
    if (!makeQtUpright(slide, orientation))
        return {Outcome::Undecodable, {}};
    convertToSrgb(slide);
    return {Outcome::Ready, Picture::bitmap(std::move(slide))};
}
