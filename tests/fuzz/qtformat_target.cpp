// A row of the table read through Qt's readers (compiled once for each,
// with FUZZ_EXTENSION its file's extension), through a file as the program
// reads it. A header that reads claims a size within the bound and no more
// than the file may hold; what is refused there is never decoded; a decode
// gives the header's size, upright when asked; a slide fits its box.
#include "fuzzcheck.h"

#include "imaging/formats/qtreader.h"
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"

#include <QImage>

namespace {
// Decoding costs time for every pixel a header claims: larger claims only
// slow the search down. The bounds themselves are tested on their own.
constexpr qint64 kDecodedPixels = qint64(1) << 20;
const QSize kSlideBox(64, 48);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString path = scratchFile(QStringLiteral("input." FUZZ_EXTENSION), bytes);
    const PictureFormat *format = formatOfFile(path);
    require(format && format->readHeader && format->decode && format->readSlide, "a row");
    const auto header = format->readHeader(path, true);
    const auto stored = format->readHeader(path, false);
    noteSize("claimed", header ? header->size : QSize());
    require(header.has_value() == stored.has_value(), "a header read only one way");
    if (!header) {
        require(!format->decode(path, {}), "a refused header decodes");
        require(format->readSlide(path, kSlideBox, {}).outcome != SlidePicture::Outcome::Ready,
            "a refused header gives a slide");
        return 0;
    }
    noteOutcome(QByteArray::number(header->orientation));
    const qint64 pixels = qint64(header->size.width()) * header->size.height();
    require(!header->size.isEmpty(), "an empty size");
    require(pixels <= kQtReadMostPixels, "a size beyond the bound");
    require(stored->size == header->size && stored->orientation == 1, "the stored header differs");
    if (pixels > kDecodedPixels)
        return 0;

    const auto upright = format->decode(path, {});
    if (upright) {
        noteOutcome(QByteArray::number(int(upright->picture.image.format())));
        require(upright->fullSize == header->upright(), "a decode of another size");
        require(upright->picture.image.size() == upright->fullSize, "a picture of another size");
    }
    ViewDecode asStored;
    asStored.upright = false;
    const auto plain = format->decode(path, asStored);
    require(plain.has_value() == upright.has_value(), "decoded only one way");
    require(!plain || plain->fullSize == header->size, "a decode as stored of another size");
    const SlidePicture slide = format->readSlide(path, kSlideBox, {});
    noteOutcome(QByteArray("slide ") + QByteArray::number(int(slide.outcome)));
    if (slide.outcome == SlidePicture::Outcome::Ready) {
        const QSize shown = slide.picture.image.size();
        require(!shown.isEmpty(), "an empty slide");
        require(shown.width() <= std::max(kSlideBox.width(), kSlideBox.height())
                && shown.height() <= std::max(kSlideBox.width(), kSlideBox.height()),
            "a slide beyond its box");
    }
    return 0;
}
