#include "imaging/external/rawdecode.h"

#include "imaging/jpegcodec.h"
#include "imaging/orientation.h"

#include <libraw/libraw.h>

#include <memory>

namespace {
// What LibRaw may allocate for the raw data it unpacks, so that the file,
// the raw data, the half-size picture LibRaw develops and ours fit a
// decoding process of 1 GB: a 150-megapixel sensor at 16 bits takes 300 MB.
// LibRaw 0.20 checks this at run time; its bound on any single allocation
// (2 GB) and on a thumbnail (512 MB) are fixed when it is built, and the
// file's own bound keeps a thumbnail below the latter.
constexpr unsigned kRawMostMegabytes = 384;

// LibRaw's flip (dcraw's bits: 1 mirror, 2 upside down, 4 swap axes) as the
// EXIF orientation that makes the stored pixels upright.
int exifOrientation(int flip)
{
    static constexpr int kExif[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kExif[flip] : 1;
}

bool withinBound(QSize size)
{
    return !size.isEmpty() && qint64(size.width()) * size.height() <= kExternalMostPixels;
}

// Rows of 8-bit RGB triples as RGB32.
QImage fromRgb(const unsigned char *data, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < size.height(); ++y) {
        const unsigned char *in = data + qint64(y) * size.width() * 3;
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x, in += 3)
            out[x] = qRgb(in[0], in[1], in[2]);
    }
    return image;
}

// The largest libjpeg scale whose upright picture still covers `atLeast`
// (an empty `atLeast`: the whole picture).
int scaleCovering(QSize upright, QSize atLeast)
{
    if (atLeast.isEmpty())
        return 1;
    for (const int denominator : {8, 4, 2}) {
        const int width = (upright.width() + denominator - 1) / denominator;
        const int height = (upright.height() + denominator - 1) / denominator;
        if (width >= atLeast.width() && height >= atLeast.height())
            return denominator;
    }
    return 1;
}

bool covers(QSize size, QSize atLeast)
{
    return size.width() >= atLeast.width() && size.height() >= atLeast.height();
}

enum class Preview { Shown, Absent, Failed };

// The embedded preview, upright, into `image`. Absent: none LibRaw can
// give as JPEG or 8-bit RGB, or (asked with `atLeast`) one too small for it.
Preview readPreview(LibRaw &raw, int orientation, QSize atLeast, QImage &image)
{
    if (raw.imgdata.thumbnail.tlength == 0)
        return Preview::Absent;
    if (raw.unpack_thumb() != LIBRAW_SUCCESS)
        return Preview::Failed;
    const libraw_thumbnail_t &thumb = raw.imgdata.thumbnail;
    if (!thumb.thumb || thumb.tlength == 0)
        return Preview::Absent;
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
        const QByteArrayView bytes(thumb.thumb, qsizetype(thumb.tlength));
        const std::optional<QSize> stored = readJpegSize(bytes);
        if (!stored || !withinBound(*stored))
            return Preview::Failed;
        const QSize upright = orientedSize(*stored, orientation);
        if (!covers(upright, atLeast))
            return Preview::Absent;
        std::optional<QImage> decoded = decodeJpeg(bytes, scaleCovering(upright, atLeast));
        if (!decoded)
            return Preview::Failed;
        image = std::move(*decoded);
    } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        const QSize stored(thumb.twidth, thumb.theight);
        if (!withinBound(stored) || thumb.tcolors != 3
            || qint64(thumb.tlength) < qint64(stored.width()) * stored.height() * 3)
            return Preview::Failed;
        if (!covers(orientedSize(stored, orientation), atLeast))
            return Preview::Absent;
        image = fromRgb(reinterpret_cast<const unsigned char *>(thumb.thumb), stored);
    } else {
        return Preview::Absent;
    }
    QImage spare;
    if (image.isNull() || !orientInPlace(image, orientation, spare))
        return Preview::Failed;
    return Preview::Shown;
}

// Develops the raw data at half size. LibRaw's memory image is already
// turned by the flip.
std::optional<QImage> develop(LibRaw &raw)
{
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;
    int error = LIBRAW_SUCCESS;
    libraw_processed_image_t *processed = raw.dcraw_make_mem_image(&error);
    if (!processed)
        return std::nullopt;
    const std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t *)> owned(
        processed, &LibRaw::dcraw_clear_mem);
    // The unpacked and developed data are no longer needed: free them before
    // our own copy is allocated.
    raw.recycle();
    const QSize size(processed->width, processed->height);
    if (error != LIBRAW_SUCCESS || processed->type != LIBRAW_IMAGE_BITMAP || processed->colors != 3
        || processed->bits != 8 || !withinBound(size)
        || qint64(processed->data_size) < qint64(size.width()) * size.height() * 3)
        return std::nullopt;
    QImage image = fromRgb(processed->data, size);
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<ExternalPicture> decodeFile(const QByteArray &file, const ExternalRequest &request)
{
    // LibRaw's object holds large tables: not for the stack.
    const auto raw = std::make_unique<LibRaw>(
        LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    libraw_output_params_t &params = raw->imgdata.params;
    params.max_raw_memory_mb = kRawMostMegabytes;
    params.half_size = 1;
    params.output_bps = 8;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    // LibRaw reads the buffer and never writes it.
    if (raw->open_buffer(const_cast<char *>(file.constData()), size_t(file.size()))
        != LIBRAW_SUCCESS)
        return std::nullopt;

    const libraw_image_sizes_t &sizes = raw->imgdata.sizes;
    const QSize stored(sizes.width, sizes.height);
    if (!withinBound(stored) || !withinBound(QSize(sizes.raw_width, sizes.raw_height)))
        return std::nullopt;
    ExternalPicture picture;
    picture.orientation = exifOrientation(sizes.flip);
    picture.size = orientedSize(stored, picture.orientation);
    if (request.want == ExternalWant::Header)
        return picture;

    const QSize atLeast = request.want == ExternalWant::AtLeast
        ? coveringSize(picture.size, request.atLeast)
        : QSize();
    switch (readPreview(*raw, picture.orientation, atLeast, picture.image)) {
    case Preview::Shown:
        return picture;
    case Preview::Failed:
        return std::nullopt;
    case Preview::Absent:
        break;
    }
    if (request.want == ExternalWant::Preview)
        return std::nullopt;
    std::optional<QImage> developed = develop(*raw);
    if (!developed)
        return std::nullopt;
    picture.image = std::move(*developed);
    return picture;
}
} // namespace

std::optional<ExternalPicture> decodeRaw(const QByteArray &file, const ExternalRequest &request)
{
    if (file.isEmpty() || file.size() > kExternalMostFileBytes)
        return std::nullopt;
    try {
        return decodeFile(file, request);
    } catch (...) {
        // LibRaw keeps its own exceptions inside; what reaches here is our
        // allocations failing, which a damaged file may well cause.
        return std::nullopt;
    }
}
