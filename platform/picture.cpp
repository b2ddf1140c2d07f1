/*
 * Reads JPEG, bitmap and icon files, giving nullopt on failure. Each kind is checked first, before
 * the whole file is loaded or decoded; bitmaps and icons then share one image reader, while a JPEG
 * is returned as undecoded bytes.
 */
#include "platform/picture.h"

#include "platform/jpegcodec.h"
#include "platform/pictureheaders.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {
std::optional<QImage> readForced(QIODevice *device, const char *format)
{
    QImageReader reader(device, format);
    // The caller has chosen the format; looking at the content must not swap in another reader.
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // As large as the JPEG decoder takes: a gigabyte of pixels.
    reader.setAllocationLimit(1024);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

bool startsAsIconFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && startsAsIcon(file.read(kIconHeaderBytes));
}
} // namespace

std::optional<QByteArray> readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll may return part of the file when reading breaks off, so the error state is asked
    // too.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> readJpegFileBytes(const QString &path)
{
    if (!readJpegFileSize(path))
        return std::nullopt;
    return readFileBytes(path);
}

std::optional<QImage> readBitmapFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // peek leaves the position at the start, where the reader needs it.
    if (bitmapClaimsMoreThanItHolds(file.peek(kBitmapHeaderBytes), file.size()))
        return std::nullopt;
    return readForced(&file, "bmp");
}

std::optional<Picture> readIconFile(const QString &path)
{
    if (!startsAsIconFile(path))
        return std::nullopt;
    auto bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    // The buffer reads from bytes in place, so they are moved into the Picture after decoding.
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    auto image = readForced(&buffer, "ico");
    if (!image)
        return std::nullopt;
    return Picture {Picture::Kind::Icon, std::move(*bytes), std::move(*image)};
}
