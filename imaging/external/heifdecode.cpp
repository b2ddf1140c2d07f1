#include "imaging/external/heifdecode.h"

#include <QColorSpace>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {
// libheif bounds each side, not the area: 16384 x 16384 is exactly
// kExternalMostPixels, and the area is checked on its own before any decode.
constexpr int kMostSide = 16384;
static_assert(qint64(kMostSide) * kMostSide <= kExternalMostPixels);

struct ContextFree {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx *nclx) const { heif_nclx_color_profile_free(nclx); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;
using Options = std::unique_ptr<heif_decoding_options, OptionsFree>;
using Nclx = std::unique_ptr<heif_color_profile_nclx, NclxFree>;

bool succeeded(heif_error error)
{
    return error.code == heif_error_Ok;
}

// libheif registers its decoders once per process; without heif_init it
// would do so lazily, from whichever thread decodes first.
void initialiseLibrary()
{
    static const bool initialised = succeeded(heif_init(nullptr));
    Q_UNUSED(initialised);
}

// The size as shown: libheif reports it after the container's turn and crop.
QSize shownSize(const heif_image_handle *handle)
{
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

bool withinBound(QSize size)
{
    return size.width() > 0 && size.height() > 0
        && qint64(size.width()) * size.height() <= kExternalMostPixels;
}

// Transfer curves a viewer may draw as sRGB's own: unspecified, BT.709 and sRGB.
bool srgbLikeTransfer(heif_transfer_characteristics transfer)
{
    return transfer == heif_transfer_characteristic_unspecified
        || transfer == heif_transfer_characteristic_ITU_R_BT_709_5
        || transfer == heif_transfer_characteristic_IEC_61966_2_1;
}

// An ICC profile as stored; an nclx box only where a profile says the same
// thing simply (Display P3). sRGB, BT.709 and what cannot be said simply
// (BT.2020, PQ, HLG) give none, and are drawn as sRGB.
QByteArray colourProfile(const heif_image_handle *handle)
{
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_rICC:
    case heif_color_profile_type_prof: {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > std::size_t(kExternalMostFileBytes))
            return {};
        QByteArray profile(qsizetype(size), Qt::Uninitialized);
        if (!succeeded(heif_image_handle_get_raw_color_profile(handle, profile.data())))
            return {};
        return profile;
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx *given = nullptr;
        const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &given);
        // libheif may hand out the profile with an error about its values.
        const Nclx nclx(given);
        if (!succeeded(error) || !nclx)
            return {};
        const bool displayP3 = nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1
            && srgbLikeTransfer(nclx->transfer_characteristics);
        return displayP3 ? QColorSpace(QColorSpace::DisplayP3).iccProfile() : QByteArray();
    }
    default:
        return {};
    }
}

// A thumbnail is turned by its own boxes, which a writer may have left
// out: one whose shape is not the picture's may lie on its side, and is
// not offered. A square picture's thumbnail cannot be told, and is trusted.
bool sameShape(QSize thumbnail, QSize picture)
{
    const double height = double(thumbnail.width()) * picture.height() / picture.width();
    const double width = double(thumbnail.height()) * picture.width() / picture.height();
    // Sides are rounded, some writers to even numbers.
    return std::abs(thumbnail.height() - height) <= 2 + thumbnail.height() / 50.0
        || std::abs(thumbnail.width() - width) <= 2 + thumbnail.width() / 50.0;
}

struct Thumbnail {
    Handle handle;
    QSize size;
};

std::vector<Thumbnail> thumbnailsOf(const heif_image_handle *picture, QSize pictureSize)
{
    const int count = heif_image_handle_get_number_of_thumbnails(picture);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(picture, ids.data(), count);
    std::vector<Thumbnail> thumbnails;
    for (int i = 0; i < std::min(listed, count); ++i) {
        heif_image_handle *handle = nullptr;
        if (!succeeded(heif_image_handle_get_thumbnail(picture, ids[std::size_t(i)], &handle)))
            continue;
        Thumbnail thumbnail {Handle(handle), shownSize(handle)};
        if (withinBound(thumbnail.size) && sameShape(thumbnail.size, pictureSize))
            thumbnails.push_back(std::move(thumbnail));
    }
    return thumbnails;
}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

// Decodes an item, turned and mirrored by libheif, into RGB32 or, with
// alpha, ARGB32_Premultiplied. A result of another size than the item
// claimed is refused, so that what a header said holds for the pixels.
std::optional<QImage> decodePixels(const heif_image_handle *handle, QSize size)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const Options options(heif_decoding_options_alloc());
    if (!options)
        return std::nullopt;
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 1;
    heif_image *decoded = nullptr;
    const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    const Image image(decoded);
    if (!succeeded(error) || !image)
        return std::nullopt;

    const int channels = alpha ? 4 : 3;
    int stride = 0;
    const std::uint8_t *plane
        = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || heif_image_get_width(image.get(), heif_channel_interleaved) != size.width()
        || heif_image_get_height(image.get(), heif_channel_interleaved) != size.height()
        || heif_image_get_bits_per_pixel(image.get(), heif_channel_interleaved) != 8 * channels
        || stride < size.width() * channels)
        return std::nullopt;

    QImage picture(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (picture.isNull())
        return std::nullopt;
    const bool premultiplied = heif_image_is_premultiplied_alpha(image.get()) != 0;
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t *in = plane + std::size_t(y) * std::size_t(stride);
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x, in += channels) {
            if (!alpha) {
                out[x] = qRgb(in[0], in[1], in[2]);
            } else if (premultiplied) {
                // A damaged file may hold colours above their alpha.
                const int a = in[3];
                out[x] = qRgba(
                    std::min<int>(in[0], a), std::min<int>(in[1], a), std::min<int>(in[2], a), a);
            } else {
                out[x] = qPremultiply(qRgba(in[0], in[1], in[2], in[3]));
            }
        }
    }
    return picture;
}

// A thumbnail's pixels with the profile they were written in: its own, or
// the picture's where the writer gave the thumbnail none.
bool takeThumbnail(ExternalPicture &picture, const Thumbnail &thumbnail)
{
    auto image = decodePixels(thumbnail.handle.get(), thumbnail.size);
    if (!image)
        return false;
    picture.image = std::move(*image);
    if (heif_image_handle_get_color_profile_type(thumbnail.handle.get())
        != heif_color_profile_type_not_present)
        picture.iccProfile = colourProfile(thumbnail.handle.get());
    return true;
}

std::optional<ExternalPicture> decode(const QByteArray &file, const ExternalRequest &request)
{
    initialiseLibrary();
    const Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), kMostSide);
    if (!succeeded(heif_context_read_from_memory_without_copy(
            context.get(), file.constData(), std::size_t(file.size()), nullptr)))
        return std::nullopt;
    heif_image_handle *primary = nullptr;
    if (!succeeded(heif_context_get_primary_image_handle(context.get(), &primary)))
        return std::nullopt;
    const Handle handle(primary);

    ExternalPicture picture;
    picture.size = shownSize(handle.get());
    if (!withinBound(picture.size))
        return std::nullopt;
    picture.iccProfile = colourProfile(handle.get());

    switch (request.want) {
    case ExternalWant::Header:
        return picture;
    case ExternalWant::Preview: {
        const auto thumbnails = thumbnailsOf(handle.get(), picture.size);
        const auto largest = std::max_element(thumbnails.begin(), thumbnails.end(),
            [](const Thumbnail &a, const Thumbnail &b) { return area(a.size) < area(b.size); });
        if (largest == thumbnails.end() || !takeThumbnail(picture, *largest))
            return std::nullopt;
        return picture;
    }
    case ExternalWant::AtLeast: {
        const auto thumbnails = thumbnailsOf(handle.get(), picture.size);
        const Thumbnail *smallest = nullptr;
        const QSize needed = coveringSize(picture.size, request.atLeast);
        for (const Thumbnail &thumbnail : thumbnails) {
            const bool covers = thumbnail.size.width() >= needed.width()
                && thumbnail.size.height() >= needed.height();
            if (covers && (!smallest || area(thumbnail.size) < area(smallest->size)))
                smallest = &thumbnail;
        }
        // A thumbnail that does not decode still leaves the picture.
        if (smallest && takeThumbnail(picture, *smallest))
            return picture;
        break;
    }
    case ExternalWant::Full:
        break;
    }
    auto image = decodePixels(handle.get(), picture.size);
    if (!image)
        return std::nullopt;
    picture.image = std::move(*image);
    return picture;
}
} // namespace

std::optional<ExternalPicture> decodeHeif(const QByteArray &file, const ExternalRequest &request)
{
    if (file.isEmpty() || file.size() > kExternalMostFileBytes)
        return std::nullopt;
    // libheif's C interface lets an allocation failure through as an exception.
    try {
        return decode(file, request);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}
