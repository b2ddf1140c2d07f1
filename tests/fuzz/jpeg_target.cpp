// The JPEG codec: the header, from memory and from a file (and the file read
// whole only within the bound its header sets), and decoding at
// each scale and DCT. A header that reads claims a size within the limit;
// a decode that succeeds gives that size, scaled, in RGB32; the buffer for
// it is asked for only once, with the output size. The picture read up to
// its end marker is the file's start and decodes as the whole file does.
#include "fuzzcheck.h"

#include "imaging/jpegcodec.h"
#include "imaging/jpegend.h"
#include "imaging/picture.h"
#include "imaging/pictureheaders.h"

#include <QImage>

namespace {
// Decoding costs time for every block a header claims: larger claims only
// slow the search down. The limits themselves are tested on their own.
constexpr qint64 kDecodedPixels = qint64(1) << 20;

QSize scaled(QSize full, int n)
{
    return QSize((full.width() + n - 1) / n, (full.height() + n - 1) / n);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    QString error;
    const std::optional<QSize> claimed = readJpegSize(bytes, &error);
    noteOutcome(error.toUtf8());
    noteSize("claimed", claimed.value_or(QSize()));
    const QString path = scratchFile(QStringLiteral("input.jpg"), bytes);
    require(readJpegFileSize(path) == claimed, "the file's header reads as the bytes' do");
    // Read whole exactly when its header reads and it is within the bound.
    const auto whole = readJpegFileBytes(path);
    require(whole.has_value() == (claimed && bytes.size() <= jpegFileBytesBound(*claimed)),
        "read whole against its header's bound");
    require(!whole || *whole == bytes, "the file's bytes changed");
    const auto picture = readJpegPictureBytes(path);
    require(
        picture.has_value() == whole.has_value(), "the picture read against its header's bound");
    require(!picture || bytes.startsWith(*picture), "the picture read is not the file's start");
    if (!claimed) {
        require(!decodeJpeg(bytes, 8), "a refused header decodes");
        return 0;
    }
    const qint64 pixels = qint64(claimed->width()) * claimed->height();
    require(claimed->width() > 0 && claimed->height() > 0, "an empty size");
    require(pixels <= kJpegMaxPixels, "a size beyond the limit");
    if (pixels > kDecodedPixels)
        return 0;

    const struct {
        int n;
        DctMethod dct;
    } variants[] = {{1, DctMethod::Default}, {2, DctMethod::Default}, {4, DctMethod::Default},
        {8, DctMethod::Default}, {8, DctMethod::FastInteger}, {1, DctMethod::FastInteger}};
    for (const auto &variant : variants) {
        const QSize expected = scaled(*claimed, variant.n);
        QImage target;
        int taken = 0;
        const auto take = [&](QSize output) {
            ++taken;
            require(output == expected, "a buffer asked for another size");
            return QImage(output, QImage::Format_RGB32);
        };
        const bool decoded = decodeJpegInto(bytes, variant.n, variant.dct, target, take, &error);
        noteOutcome(decoded ? QByteArray("decoded") : error.toUtf8());
        if (decoded) {
            require(taken == 1, "one buffer per decode");
            require(target.size() == expected, "decoded at another size");
            require(target.format() == QImage::Format_RGB32, "decoded in another format");
            // Decoding again into the same buffer keeps it.
            const uchar *pixelsBefore = target.constBits();
            require(decodeJpegInto(bytes, variant.n, variant.dct, target), "a second decode");
            require(target.constBits() == pixelsBefore, "the buffer was not reused");
        } else {
            require(taken <= 1, "more than one buffer for a decode");
        }
    }
    // A slide reads only the scans its eighth needs.
    const auto slide = decodeJpegSlide(bytes);
    noteOutcome(slide ? QByteArray("slide") : QByteArray("no slide"));
    require(!slide || slide->size() == scaled(*claimed, 8), "a slide of another size");
    // What follows the end of the picture changes nothing of it.
    if (const auto end = jpegPictureEnd(bytes); end && *end < bytes.size()) {
        noteOutcome("bytes after the picture");
        const auto fromFile = decodeJpeg(bytes, 8, DctMethod::FastInteger);
        const auto fromPicture = decodeJpeg(bytes.first(*end), 8, DctMethod::FastInteger);
        require(fromFile.has_value() == fromPicture.has_value()
                && (!fromFile || *fromFile == *fromPicture),
            "the picture up to its end decodes otherwise than the whole file");
    }
    return 0;
}
