#include "imaging/iccprofile.h"

#include "imaging/jpegmarkers.h"

#include <QImage>

#include <vector>

namespace {
constexpr unsigned char kApp2 = 0xe2;
const QByteArrayView kSignature("ICC_PROFILE\0", 12);
} // namespace

QByteArray readIccProfile(QByteArrayView jpeg)
{
    std::vector<QByteArrayView> pieces;
    bool damaged = false;
    forEachJpegSegment(jpeg, [&](unsigned char code, QByteArrayView body, qsizetype) {
        if (code != kApp2 || !body.startsWith(kSignature))
            return true;
        if (body.size() < kSignature.size() + 2) {
            damaged = true;
            return false;
        }
        const int number = static_cast<unsigned char>(body[kSignature.size()]);
        const int count = static_cast<unsigned char>(body[kSignature.size() + 1]);
        if (pieces.empty())
            pieces.resize(count);
        if (count == 0 || std::size_t(count) != pieces.size() || number < 1 || number > count
            || !pieces[number - 1].isNull()) {
            damaged = true;
            return false;
        }
        // Never null, even when empty, so a repeated number shows.
        pieces[number - 1] = body.sliced(kSignature.size() + 2);
        return true;
    });
    QByteArray profile;
    if (damaged || pieces.empty())
        return profile;
    for (const QByteArrayView piece : pieces) {
        if (piece.isNull())
            return {};
        profile += piece;
    }
    return profile;
}

QColorSpace embeddedColorSpace(QByteArrayView jpeg)
{
    const QByteArray profile = readIccProfile(jpeg);
    if (profile.isEmpty())
        return {};
    const QColorSpace space = QColorSpace::fromIccProfile(profile);
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return {};
    return space;
}

bool needsSrgbConversion(const QImage &image)
{
    const QColorSpace space = image.colorSpace();
    return space.isValid() && space != QColorSpace(QColorSpace::SRgb);
}

void convertToSrgb(QImage &image)
{
    if (needsSrgbConversion(image))
        image.convertToColorSpace(QColorSpace::SRgb);
}

QImage inSrgb(const QImage &image)
{
    return needsSrgbConversion(image) ? image.convertedToColorSpace(QColorSpace::SRgb) : image;
}
