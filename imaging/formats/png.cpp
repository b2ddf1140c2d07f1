// PNG pictures: screenshots and drawings, with transparency; written as PNG.
#include "imaging/formats/formats.h"
#include "imaging/formats/qtreader.h"

#include <QBuffer>
#include <QImageWriter>

namespace {
// Reading comes from the shared Qt row, made for this name; writing is added here and encodes the
// shown image into memory.
constexpr char kQtName[] = "png";

// Lossless, transparency and colour profile kept.
std::optional<QByteArray> writePng(const Picture &shown)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to tell it.
    QImageWriter writer(&buffer, kQtName);
    // On failure, whatever already reached the buffer is dropped with it.
    if (!writer.write(shown.image))
        return std::nullopt;
    return data;
}
} // namespace

const PictureFormat &pngFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f = qtReadFormat<kQtName>();
        f.kinds = {QStringLiteral("PNG")};
        f.filterEntries = {4};
        f.name = QStringLiteral("PNG");
        f.messageName = QStringLiteral("png");
        f.written = {{QStringLiteral("PNG"), QStringLiteral("PNG Image File (*.png)|*.png")}};
        f.write = writePng;
        return f;
    }();
    return format;
}
