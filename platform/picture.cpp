#include "platform/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {
std::optional<QImage> readForced(QIODevice *device, const char *format)
{
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // As large as the JPEG decoder takes: a gigabyte of pixels.
    reader.setAllocationLimit(1024);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}
} // namespace

std::optional<QByteArray> readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QImage> readBitmapFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readForced(&file, "bmp");
}

std::optional<Picture> readIconFile(const QString &path)
{
    auto bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    auto image = readForced(&buffer, "ico");
    if (!image)
        return std::nullopt;
    return Picture {Picture::Kind::Icon, std::move(*bytes), std::move(*image)};
}
