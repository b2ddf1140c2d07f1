// The camera RAW decoder, asked for each thing a request may want and
// answered as the decoding process answers: an
// answer within the program's bound, its size upright as the header says,
// a picture no larger than the whole, and none for a header.
#include "fuzzcheck.h"

#include "decoderround.h"

#include <QImage>

namespace {
// Developing costs time and memory for every pixel a header claims: larger
// claims only slow the search down and would pass libFuzzer's bound on a
// single allocation.
constexpr qint64 kDecodedPixels = qint64(1) << 22;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    ExternalRequest request;
    request.want = ExternalWant::Header;
    const auto header = decodeAsProcess(ExternalFormat::Raw, file, request);
    if (header) {
        noteSize("claimed", header->size);
        noteOutcome(QByteArray("orientation ") + QByteArray::number(header->orientation));
        require(!header->size.isEmpty(), "an empty size");
        require(qint64(header->size.width()) * header->size.height() <= kExternalMostPixels,
            "a size beyond the bound");
        require(header->orientation >= 1 && header->orientation <= 8, "an orientation not EXIF's");
        require(header->image.isNull(), "pixels for a header");
        if (qint64(header->size.width()) * header->size.height() > kDecodedPixels)
            return 0;
    }
    for (const ExternalWant want :
        {ExternalWant::Preview, ExternalWant::AtLeast, ExternalWant::Full}) {
        request.want = want;
        request.atLeast = QSize(16, 16);
        const auto picture = decodeAsProcess(ExternalFormat::Raw, file, request);
        noteOutcome(QByteArray("want ") + QByteArray::number(int(want))
            + (picture ? " decoded" : " refused"));
        if (!picture)
            continue;
        require(header.has_value(), "a picture of a refused header");
        require(picture->size == header->size && picture->orientation == header->orientation,
            "a picture with another header");
        const QImage &image = picture->image;
        require(!image.isNull(), "no picture");
        require(image.format() == QImage::Format_RGB32
                || image.format() == QImage::Format_ARGB32_Premultiplied,
            "a picture of another format");
        require(qint64(image.width()) * image.height() <= kExternalMostPixels,
            "a picture beyond the bound");
        noteSize("decoded", image.size());
    }
    return 0;
}
