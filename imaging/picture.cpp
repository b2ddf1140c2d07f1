#include "imaging/picture.h"

#include "imaging/jpegcodec.h"
#include "imaging/jpegend.h"
#include "imaging/picturefile.h"
#include "imaging/pictureheaders.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace {
void forceFormat(QImageReader &reader)
{
    reader.setDecideFormatFromContent(false);
    // Otherwise a file the forced reader refuses is handed to whichever
    // reader knows its content: a GIF named .bmp would come out as a
    // picture far larger than its file.
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    // As large as the JPEG decoder takes: a gigabyte of pixels.
    reader.setAllocationLimit(1024);
}

std::optional<QImage> readImage(QImageReader &reader)
{
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> readForced(QIODevice *device, const char *format)
{
    QImageReader reader(device, format);
    forceFormat(reader);
    return readImage(reader);
}

// Whether `candidate` suits a box better than `chosen`: the larger of two
// that fit, or the smaller of two that do not; one that fits beats one that
// does not.
bool suitsBetter(QSize candidate, QSize chosen, QSize box)
{
    const auto fits = [box](QSize size) {
        return size.width() <= box.width() && size.height() <= box.height();
    };
    const qint64 area = qint64(candidate.width()) * candidate.height();
    const qint64 chosenArea = qint64(chosen.width()) * chosen.height();
    if (fits(candidate) != fits(chosen))
        return fits(candidate);
    return fits(candidate) ? area > chosenArea : area < chosenArea;
}

std::optional<QImage> readIconImage(QIODevice *device, QSize box)
{
    QImageReader reader(device, "ico");
    forceFormat(reader);
    if (box.isEmpty() || reader.imageCount() <= 1)
        return readImage(reader);
    // An icon file holds a few small images: read them all and keep one.
    std::optional<QImage> chosen;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            continue;
        auto image = readImage(reader);
        if (image && (!chosen || suitsBetter(image->size(), chosen->size(), box)))
            chosen = std::move(image);
    }
    return chosen;
}

// Gives the identity of an opened file, when asked; false when it has none.
bool noteIdentity(const QFile &file, FileIdentity *identity)
{
    if (!identity)
        return true;
    const auto opened = openFileIdentity(file.handle());
    if (opened)
        *identity = *opened;
    return opened.has_value();
}

} // namespace

std::optional<QByteArray> readPictureToItsEnd(QFile &file, qint64 limit)
{
    constexpr qint64 kFirstPiece = qint64(256) << 10;
    constexpr qint64 kLargestPiece = qint64(8) << 20;
    limit = std::min(limit, kMaxPictureFileBytes);
    if (file.size() > limit || !file.seek(0))
        return std::nullopt;
    QByteArray bytes;
    JpegEndWalk walk;
    bool walking = true;
    for (qint64 piece = kFirstPiece;; piece = std::min(piece * 2, kLargestPiece)) {
        // One byte beyond the limit tells a file that grew past it.
        const qint64 wanted = std::min(piece, limit + 1 - bytes.size());
        if (wanted <= 0)
            return std::nullopt;
        const qsizetype had = bytes.size();
        bytes.resize(had + wanted);
        const qint64 read = file.read(bytes.data() + had, wanted);
        if (read < 0)
            return std::nullopt;
        bytes.truncate(had + read);
        if (read == 0)
            break;
        if (!walking)
            continue;
        switch (walk.walkOn(bytes)) {
        case JpegEndWalk::Found::End:
            bytes.truncate(walk.end());
            bytes.squeeze();
            return bytes;
        case JpegEndWalk::Found::Never:
            walking = false;
            break;
        case JpegEndWalk::Found::NotYet:
            break;
        }
    }
    if (bytes.size() > limit)
        return std::nullopt;
    bytes.squeeze();
    return bytes;
}

std::optional<QByteArray> readFileBytes(const QString &path)
{
    const auto file = openPictureFile(path);
    if (!file)
        return std::nullopt;
    return readPictureBytes(*file, kMaxPictureFileBytes);
}

namespace {
// Opens a JPEG file, notes its identity and reads it with `read` within the
// bound its header allows, once the header reads as one the decoder takes.
std::optional<QByteArray> readJpegWith(
    const QString &path, FileIdentity *identity, std::optional<QByteArray> (*read)(QFile &, qint64))
{
    const auto file = openPictureFile(path);
    if (!file || !noteIdentity(*file, identity))
        return std::nullopt;
    const auto size = readJpegFileSize(*file);
    if (!size)
        return std::nullopt;
    return read(*file, jpegFileBytesBound(*size));
}
} // namespace

std::optional<QByteArray> readJpegFileBytes(const QString &path, FileIdentity *identity)
{
    return readJpegWith(path, identity, readPictureBytes);
}

std::optional<QByteArray> readJpegPictureBytes(const QString &path, FileIdentity *identity)
{
    return readJpegWith(path, identity, readPictureToItsEnd);
}

std::optional<QByteArray> readJpegFileBytesOf(const QString &path, const FileIdentity &expected)
{
    const auto file = openPictureFile(path);
    if (!file || openFileIdentity(file->handle()) != expected)
        return std::nullopt;
    const auto size = readJpegFileSize(*file);
    auto bytes = size ? readPictureBytes(*file, jpegFileBytesBound(*size)) : std::nullopt;
    // Written to while it was read, the bytes may be half old, half new.
    if (!bytes || openFileIdentity(file->handle()) != expected)
        return std::nullopt;
    return bytes;
}

std::optional<QImage> readBitmapFile(const QString &path, FileIdentity *identity)
{
    // The reader reads no more of the file than its header claims, and
    // bitmapClaimsMoreThanItHolds bounds that claim by the file's size.
    const auto file = openPictureFile(path);
    if (!file || !noteIdentity(*file, identity))
        return std::nullopt;
    if (bitmapClaimsMoreThanItHolds(file->peek(kBitmapHeaderBytes), file->size()))
        return std::nullopt;
    auto image = readForced(file.get(), "bmp");
    if (image && image->hasAlphaChannel())
        *image = image->convertToFormat(QImage::Format_RGB32);
    return image;
}

std::optional<Picture> readIconFile(const QString &path, QSize box, FileIdentity *identity)
{
    const auto file = openPictureFile(path);
    if (!file || !noteIdentity(*file, identity))
        return std::nullopt;
    const QByteArray header = file->peek(kIconHeaderBytes);
    if (!startsAsIcon(header))
        return std::nullopt;
    auto bytes
        = readPictureBytes(*file, iconFileBytesBound(file->peek(iconDirectoryBytes(header))));
    if (!bytes)
        return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    auto image = readIconImage(&buffer, box);
    if (!image)
        return std::nullopt;
    return Picture {Picture::Kind::Icon, std::move(*bytes), std::move(*image)};
}
