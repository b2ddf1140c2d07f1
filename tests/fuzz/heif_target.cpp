// The HEIF decoder of the decoding process, on the bytes as given, for
// every kind of request, answered as the process answers. A header claims a size within the bound; what the
// header refuses nothing else answers; every answer is upright with the
// header's size and profile, its pixels of that size for the whole
// picture, and a picture covering what AtLeast asked, or the whole.
#include "fuzzcheck.h"

#include "decoderround.h"

namespace {
// Decoding costs time for every pixel a header claims: larger claims only
// slow the search down. The bound itself is tested on its own.
constexpr qint64 kDecodedPixels = qint64(1) << 20;
const QSize kAtLeast(48, 32);

bool wellFormed(const QImage &image)
{
    return image.format() == QImage::Format_RGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto header = decodeAsProcess(ExternalFormat::Heif, file, {ExternalWant::Header, {}});
    noteSize("claimed", header ? header->size : QSize());
    if (!header) {
        for (const ExternalWant want :
            {ExternalWant::Preview, ExternalWant::AtLeast, ExternalWant::Full})
            require(!decodeAsProcess(ExternalFormat::Heif, file, {want, kAtLeast}), "a refused header answers");
        return 0;
    }
    const qint64 pixels = qint64(header->size.width()) * header->size.height();
    require(!header->size.isEmpty(), "an empty size");
    require(pixels <= kExternalMostPixels, "a size beyond the bound");
    require(header->orientation == 1, "an orientation left to apply");
    require(header->image.isNull(), "pixels for a header");
    if (pixels > kDecodedPixels)
        return 0;

    const auto sameHeader = [&](const ExternalPicture &picture) {
        return picture.size == header->size && picture.orientation == 1;
    };
    const auto full = decodeAsProcess(ExternalFormat::Heif, file, {ExternalWant::Full, {}});
    if (full) {
        noteOutcome(QByteArray("full ") + QByteArray::number(int(full->image.format())));
        require(sameHeader(*full) && full->iccProfile == header->iccProfile,
            "a decode unlike its header");
        require(full->image.size() == full->size, "a picture of another size");
        require(wellFormed(full->image), "a picture of another layout");
    }
    const auto preview = decodeAsProcess(ExternalFormat::Heif, file, {ExternalWant::Preview, {}});
    if (preview) {
        noteSize("preview", preview->image.size());
        require(sameHeader(*preview), "a preview unlike its header");
        require(!preview->image.isNull() && wellFormed(preview->image), "an empty preview");
        require(qint64(preview->image.width()) * preview->image.height() <= kExternalMostPixels,
            "a preview beyond the bound");
    }
    const auto atLeast = decodeAsProcess(ExternalFormat::Heif, file, {ExternalWant::AtLeast, kAtLeast});
    if (atLeast) {
        noteSize("at least", atLeast->image.size());
        require(sameHeader(*atLeast), "a scaled decode unlike its header");
        require(wellFormed(atLeast->image), "a scaled decode of another layout");
        const QSize got = atLeast->image.size();
        const QSize needed = coveringSize(atLeast->size, kAtLeast);
        require(got == atLeast->size
                || (got.width() >= needed.width() && got.height() >= needed.height()),
            "a scaled decode that covers too little");
    }
    return 0;
}
