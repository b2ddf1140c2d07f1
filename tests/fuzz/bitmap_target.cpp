// The bitmap reader, through a file as the program reads it. A picture it
// gives is never empty and holds no more pixels than the file has bytes for.
#include "fuzzcheck.h"

#include "imaging/picture.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const auto image = readBitmapFile(scratchFile(QStringLiteral("input.bmp"), bytes));
    if (!image)
        return 0;
    noteOutcome(QByteArray::number(int(image->format())));
    noteSize("bitmap", image->size());
    require(!image->isNull(), "an empty picture");
    // One bit a pixel at the least; run-length codes, 255 pixels in two bytes.
    const bool runLengthCoded = size >= 34 && (data[30] == 1 || data[30] == 2) && data[31] == 0
        && data[32] == 0 && data[33] == 0;
    const qint64 perByte = runLengthCoded ? 128 : 8;
    require(qint64(image->width()) * image->height() <= perByte * qint64(size),
        "more pixels than the file holds");
    return 0;
}
