/*
 * Encodes a picture as a bitmap file in memory: it is converted to RGB32 first, then Qt's image
 * writer fills a byte array through a buffer.
 */
#include "imaging/bitmapwriter.h"

#include <QBuffer>
#include <QImageWriter>

std::optional<QByteArray> encodeBitmap24(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    // The bitmap writer stores 32-bit pictures without alpha at 24 bits.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(rgb))
        return std::nullopt;
    return bytes;
}
