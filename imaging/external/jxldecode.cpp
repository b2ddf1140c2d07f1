#include "imaging/external/jxldecode.h"

#include <QColorSpace>
#include <QThread>

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// QImage and the scaling after it count sides in int; no camera comes near.
constexpr quint32 kMostSide = 65535;
// What libjxl may draw from its memory manager for one decode: a file that
// asks for more fails instead of taking the decoding process down. The
// header's size is bounded first, before any pixel is asked for.
constexpr std::size_t kMostLibraryBytes = std::size_t(1) << 30;

// Each block carries its size before the address handed out, so that the
// free function can give it back to the budget; 16 bytes keep malloc's
// alignment.
constexpr std::size_t kBlockHeader = 16;

// libjxl may allocate from its worker threads.
struct Budget {
    std::atomic<std::size_t> used = 0;
};

void *allocate(void *opaque, std::size_t size)
{
    auto *budget = static_cast<Budget *>(opaque);
    std::size_t used = budget->used.load();
    do {
        if (size > kMostLibraryBytes - used)
            return nullptr;
    } while (!budget->used.compare_exchange_weak(used, used + size));
    auto *block = static_cast<unsigned char *>(std::malloc(size + kBlockHeader));
    if (!block) {
        budget->used -= size;
        return nullptr;
    }
    *reinterpret_cast<std::size_t *>(block) = size;
    return block + kBlockHeader;
}

void release(void *opaque, void *address)
{
    if (!address)
        return;
    auto *block = static_cast<unsigned char *>(address) - kBlockHeader;
    static_cast<Budget *>(opaque)->used -= *reinterpret_cast<std::size_t *>(block);
    std::free(block);
}

// The size as shown: a decoder that keeps the orientation reports the
// stored sides, which the turn swaps for orientations 5 to 8.
QSize uprightSize(const JxlBasicInfo &info)
{
    const QSize stored(int(info.xsize), int(info.ysize));
    return info.orientation >= JXL_ORIENT_TRANSPOSE ? stored.transposed() : stored;
}

bool withinBound(const JxlBasicInfo &info)
{
    return info.xsize > 0 && info.ysize > 0 && info.xsize <= kMostSide && info.ysize <= kMostSide
        && qint64(info.xsize) * info.ysize <= kExternalMostPixels;
}

bool isSrgb(const JxlColorEncoding &encoding)
{
    const bool colours = encoding.color_space == JXL_COLOR_SPACE_GRAY
        || (encoding.color_space == JXL_COLOR_SPACE_RGB
            && encoding.primaries == JXL_PRIMARIES_SRGB);
    return colours && encoding.white_point == JXL_WHITE_POINT_D65
        && encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The profile of the pixels libjxl hands out; none for sRGB. A lossy file
// stored from other colours is given in them where libjxl can say them
// simply, and otherwise in linear sRGB, whose profile is then the answer's.
QByteArray colourProfile(const JxlDecoder *decoder)
{
    JxlColorEncoding encoding;
    if (JxlDecoderGetColorAsEncodedProfile(
            decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding)
            == JXL_DEC_SUCCESS
        && isSrgb(encoding))
        return {};
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size)
            != JXL_DEC_SUCCESS
        || size == 0 || size > std::size_t(kExternalMostFileBytes))
        return {};
    QByteArray profile(qsizetype(size), Qt::Uninitialized);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
            reinterpret_cast<std::uint8_t *>(profile.data()), size)
        != JXL_DEC_SUCCESS)
        return {};
    if (QColorSpace::fromIccProfile(profile) == QColorSpace(QColorSpace::SRgb))
        return {};
    return profile;
}

// The picture fitted into `box`, its shape kept, which covers what AtLeast
// asks; the whole where it is no larger. libjxl has no cheaper answer: its
// progressive passes come out at the full size.
QImage fittedInto(const QImage &image, QSize box)
{
    if (box.isEmpty())
        return image;
    const QSize fitted = image.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (fitted.width() >= image.width() || fitted.height() >= image.height())
        return image;
    return image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One pass of libjxl over the whole file. Members are destroyed in reverse:
// the decoder before the runner and the budget it draws on.
struct Pass {
    Budget budget;
    const JxlMemoryManager memory {&budget, allocate, release};
    JxlThreadParallelRunnerPtr runner;
    JxlDecoderPtr decoder;
};

// Starts `pass` on the whole of `file`. Told to keep the orientation,
// libjxl reports it, and the stored sides; otherwise it turns the pixels
// itself and reports the orientation as 1. Threads only pay for pixels.
bool start(Pass &pass, const QByteArray &file, int events, bool keepOrientation)
{
    const bool threads = (events & JXL_DEC_FULL_IMAGE) != 0;
    if (threads) {
        pass.runner = JxlThreadParallelRunnerMake(
            nullptr, std::size_t(std::max(1, QThread::idealThreadCount())));
        if (!pass.runner)
            return false;
    }
    pass.decoder = JxlDecoderMake(&pass.memory);
    JxlDecoder *decoder = pass.decoder.get();
    if (!decoder
        || (threads
            && JxlDecoderSetParallelRunner(decoder, JxlThreadParallelRunner, pass.runner.get())
                != JXL_DEC_SUCCESS)
        || JxlDecoderSubscribeEvents(decoder, events) != JXL_DEC_SUCCESS
        || JxlDecoderSetKeepOrientation(decoder, keepOrientation ? JXL_TRUE : JXL_FALSE)
            != JXL_DEC_SUCCESS
        || JxlDecoderSetUnpremultiplyAlpha(decoder, JXL_TRUE) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(decoder, reinterpret_cast<const std::uint8_t *>(file.data()),
               std::size_t(file.size()))
            != JXL_DEC_SUCCESS)
        return false;
    JxlDecoderCloseInput(decoder);
    return true;
}

// The size, orientation and profile, from the file's headers alone.
std::optional<ExternalPicture> readHeader(const QByteArray &file)
{
    Pass pass;
    if (!start(pass, file, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING, true))
        return std::nullopt;
    ExternalPicture picture;
    for (;;) {
        switch (JxlDecoderProcessInput(pass.decoder.get())) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info {};
            if (JxlDecoderGetBasicInfo(pass.decoder.get(), &info) != JXL_DEC_SUCCESS
                || !withinBound(info))
                return std::nullopt;
            picture.size = uprightSize(info);
            picture.orientation = int(info.orientation);
            break;
        }
        case JXL_DEC_COLOR_ENCODING:
            if (picture.size.isEmpty())
                return std::nullopt;
            picture.iccProfile = colourProfile(pass.decoder.get());
            return picture;
        default:
            return std::nullopt;
        }
    }
}

// The first frame, turned upright by libjxl, in RGB32 or, with alpha,
// ARGB32_Premultiplied; an animation's other frames are not read. A
// picture of another size than the header's is refused.
std::optional<QImage> decodePixels(const QByteArray &file, QSize size)
{
    Pass pass;
    if (!start(pass, file, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE, false))
        return std::nullopt;
    JxlBasicInfo info {};
    QImage image;
    for (;;) {
        switch (JxlDecoderProcessInput(pass.decoder.get())) {
        case JXL_DEC_BASIC_INFO:
            if (JxlDecoderGetBasicInfo(pass.decoder.get(), &info) != JXL_DEC_SUCCESS
                || QSize(int(info.xsize), int(info.ysize)) != size)
                return std::nullopt;
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            // libjxl writes straight into the picture's rows, which QImage
            // aligns to 4 bytes: RGBA rows need no padding.
            const bool alpha = info.alpha_bits > 0;
            image = QImage(size, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
            if (image.isNull())
                return std::nullopt;
            const JxlPixelFormat format {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
            std::size_t needed = 0;
            if (JxlDecoderImageOutBufferSize(pass.decoder.get(), &format, &needed)
                    != JXL_DEC_SUCCESS
                || needed != std::size_t(image.sizeInBytes())
                || JxlDecoderSetImageOutBuffer(pass.decoder.get(), &format, image.bits(), needed)
                    != JXL_DEC_SUCCESS)
                return std::nullopt;
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            if (image.isNull())
                return std::nullopt;
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);
            return image;
        default:
            // Errors, and input that ends before the picture does.
            return std::nullopt;
        }
    }
}

// The header first, from a pass that keeps the orientation so that libjxl
// tells it; the pixels from a second, in which libjxl turns them.
std::optional<ExternalPicture> decode(const QByteArray &file, const ExternalRequest &request)
{
    auto picture = readHeader(file);
    if (!picture || request.want == ExternalWant::Header)
        return picture;
    auto image = decodePixels(file, picture->size);
    if (!image)
        return std::nullopt;
    picture->image = request.want == ExternalWant::AtLeast ? fittedInto(*image, request.atLeast)
                                                           : std::move(*image);
    return picture;
}
} // namespace

std::optional<ExternalPicture> decodeJxl(const QByteArray &file, const ExternalRequest &request)
{
    if (file.isEmpty() || file.size() > kExternalMostFileBytes)
        return std::nullopt;
    // libjxl's C interface may let an allocation failure of its own through.
    try {
        return decode(file, request);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}
