#include "imaging/losslessturn.h"

#include "imaging/jpegcodec.h"
#include "imaging/orientation.h"

#include <turbojpeg.h>

#include <array>
#include <memory>

namespace {

// A lay as a mirror (left to right) or not, followed by a number of
// clockwise quarter turns.
struct Lay {
    bool mirrored = false;
    int quarters = 0;
};

JpegTransform transformOf(Lay lay)
{
    constexpr std::array<JpegTransform, 4> plain {JpegTransform::None, JpegTransform::Rotate90,
        JpegTransform::Rotate180, JpegTransform::Rotate270};
    constexpr std::array<JpegTransform, 4> mirrored {JpegTransform::FlipHorizontal,
        JpegTransform::Transverse, JpegTransform::FlipVertical, JpegTransform::Transpose};
    return (lay.mirrored ? mirrored : plain)[lay.quarters % 4];
}

int operationOf(JpegTransform transform)
{
    switch (transform) {
    case JpegTransform::None:
        return TJXOP_NONE;
    case JpegTransform::FlipHorizontal:
        return TJXOP_HFLIP;
    case JpegTransform::FlipVertical:
        return TJXOP_VFLIP;
    case JpegTransform::Transpose:
        return TJXOP_TRANSPOSE;
    case JpegTransform::Transverse:
        return TJXOP_TRANSVERSE;
    case JpegTransform::Rotate90:
        return TJXOP_ROT90;
    case JpegTransform::Rotate180:
        return TJXOP_ROT180;
    case JpegTransform::Rotate270:
        return TJXOP_ROT270;
    }
    return TJXOP_NONE;
}

// Whether every block of the picture stays whole under the transform: a
// partial block at an edge that the transform moves to the top or left
// cannot be placed there without dropping its pixels.
bool keepsEveryPixel(
    JpegTransform transform, int width, int height, int blockWidth, int blockHeight)
{
    const bool wholeAcross = width % blockWidth == 0;
    const bool wholeDown = height % blockHeight == 0;
    switch (transform) {
    case JpegTransform::FlipHorizontal:
    case JpegTransform::Rotate270:
        return wholeAcross;
    case JpegTransform::FlipVertical:
    case JpegTransform::Rotate90:
        return wholeDown;
    case JpegTransform::Transverse:
    case JpegTransform::Rotate180:
        return wholeAcross && wholeDown;
    case JpegTransform::None:
    case JpegTransform::Transpose:
        return true;
    }
    return false;
}

struct HandleCloser {
    void operator()(void *handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BufferFree {
    void operator()(unsigned char *buffer) const { tjFree(buffer); }
};

QString messageOf(void *handle)
{
    return QString::fromLocal8Bit(tjGetErrorStr2(handle));
}

// Whether libjpeg decodes the data, as the view would show it; an eighth
// goes through every block at little cost.
LosslessTurn notLosslessUnlessDamaged(QByteArrayView jpeg, const QString &why)
{
    QString error;
    if (decodeJpeg(jpeg, 8, DctMethod::FastInteger, &error))
        return {LosslessTurn::Status::NotLossless, {}, why};
    return {LosslessTurn::Status::Damaged, {}, error};
}

} // namespace

JpegTransform transformFor(int orientation, int degrees)
{
    if (degrees != 90 && degrees != 180 && degrees != 270)
        degrees = 0;
    // The steps turn first and mirror after; mirrored first, the same lay
    // takes the opposite turn.
    const OrientationSteps steps = turnedSteps(orientation, degrees);
    const int quarters = (steps.mirrored ? 360 - steps.degrees : steps.degrees) / 90 % 4;
    return transformOf({steps.mirrored, quarters});
}

LosslessTurn transformLosslessly(QByteArrayView jpeg, JpegTransform transform)
{
    using Status = LosslessTurn::Status;
    // The same bound on claimed pixels as every decode of the program.
    QString error;
    if (!readJpegSize(jpeg, &error))
        return {Status::Damaged, {}, error};
    const Handle handle(tjInitTransform());
    if (!handle)
        return {Status::Damaged, {}, QString::fromLocal8Bit(tjGetErrorStr2(nullptr))};
    const auto *data = reinterpret_cast<const unsigned char *>(jpeg.data());
    const auto size = static_cast<unsigned long>(jpeg.size());

    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace)
        != 0)
        return notLosslessUnlessDamaged(jpeg, messageOf(handle.get()));
    if (subsampling < 0 || subsampling >= TJ_NUMSAMP
        || !keepsEveryPixel(
            transform, width, height, tjMCUWidth[subsampling], tjMCUHeight[subsampling]))
        return {Status::NotLossless, {}, QStringLiteral("Transform is not perfect")};

    // Without TJXOPT_COPYNONE every marker the file carries is copied.
    tjtransform how {};
    how.op = operationOf(transform);
    how.options = TJXOPT_PERFECT;
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    const int result = tjTransform(handle.get(), data, size, 1, &output, &outputSize, &how, 0);
    const std::unique_ptr<unsigned char, BufferFree> owned(output);
    if (result != 0)
        return notLosslessUnlessDamaged(jpeg, messageOf(handle.get()));
    return {Status::Done, QByteArray(reinterpret_cast<const char *>(output), qsizetype(outputSize)),
        QString()};
}
