#include "imaging/previewturn.h"

#include "imaging/exiforientation.h"
#include "imaging/jpegcodec.h"
#include "imaging/orientation.h"

#include <optional>

namespace {

void writeValue(QByteArray &bytes, qsizetype at, quint32 value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        bytes[at + i] = char((value >> shift) & 0xFF);
    }
}

// The steps that lay a picture as `transform` moves its blocks.
OrientationSteps stepsOf(JpegTransform transform)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        if (transformFor(orientation, 0) == transform)
            return orientationSteps(orientation);
    }
    return {};
}

// Cameras write previews of 160 x 120, some up to 640 x 480; a larger
// claim in so small a marker is damaged data, not worth memory to turn.
constexpr int kMostTurnedPreviewSide = 1024;

std::optional<QByteArray> turnedPreview(QByteArrayView preview, JpegTransform transform)
{
    const auto size = readJpegSize(preview);
    if (!size || size->width() > kMostTurnedPreviewSide || size->height() > kMostTurnedPreviewSide)
        return std::nullopt;
    const LosslessTurn turn = transformLosslessly(preview, transform);
    if (turn.status == LosslessTurn::Status::Done)
        return turn.jpeg;
    if (turn.status == LosslessTurn::Status::Damaged)
        return std::nullopt;
    auto image = decodeJpeg(preview, 1);
    QImage spare;
    if (!image || !applySteps(*image, stepsOf(transform), spare))
        return std::nullopt;
    return encodeJpeg(*image, 90);
}

} // namespace

void turnCameraPreview(QByteArray &jpeg, JpegTransform transform)
{
    if (transform == JpegTransform::None)
        return;
    const ExifPreview where = readExifPreview(jpeg);
    if (!where.found())
        return;
    const auto turned
        = turnedPreview(QByteArrayView(jpeg).sliced(where.offset, where.length), transform);
    if (turned && turned->size() <= where.length) {
        // Padded where it was shorter: nothing points into the rest.
        QByteArray placed = *turned;
        placed.append(where.length - turned->size(), '\0');
        jpeg.replace(where.offset, where.length, placed);
        writeValue(jpeg, where.lengthValueOffset, quint32(turned->size()), 4, where.bigEndian);
        return;
    }
    // The marker's length counts its own two bytes.
    const qsizetype markerLength = where.markerEnd - where.markerLengthOffset;
    const qsizetype grownLength = markerLength + (turned ? turned->size() - where.length : 0);
    if (turned && where.offset + where.length == where.markerEnd && grownLength <= 0xFFFF) {
        jpeg.replace(where.offset, where.length, *turned);
        writeValue(jpeg, where.markerLengthOffset, quint32(grownLength), 2, true);
        writeValue(jpeg, where.lengthValueOffset, quint32(turned->size()), 4, where.bigEndian);
        return;
    }
    writeValue(jpeg, where.nextDirectoryOffset, 0, 4, where.bigEndian);
}
