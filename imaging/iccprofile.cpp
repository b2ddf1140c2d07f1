#include "imaging/iccprofile.h"

#include "imaging/jpegmarkers.h"

#include <QImage>

#include <vector>

namespace {
constexpr unsigned char kApp2 = 0xe2;
const QByteArrayView kSignature("ICC_PROFILE\0", 12);

// The number of components of a JPEG's frame; 0 when no frame header is
// found before the first scan.
int frameComponents(QByteArrayView jpeg)
{
    int components = 0;
    forEachJpegSegment(jpeg, [&](unsigned char code, QByteArrayView body, qsizetype) {
        // SOF0 to SOF15, but for the tables DHT, DAC and the reserved JPG.
        const bool frame
            = code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
        if (!frame)
            return true;
        if (body.size() >= 6)
            components = static_cast<unsigned char>(body[5]);
        return false;
    });
    return components;
}

// The colour space a profile must describe (its header's bytes 16 to 19)
// to be applied to the decoded pixels of a picture of `components`: a
// colour picture (YCbCr or RGB) takes an RGB profile, a grey one a grey
// profile. CMYK pictures are converted to RGB without a profile, so none
// fits them.
QByteArrayView fittingColorSpace(int components)
{
    switch (components) {
    case 1:
        return "GRAY";
    case 3:
        return "RGB ";
    default:
        return {};
    }
}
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
    // A profile of another colour model (a grey one in a colour photo) would
    // shift every colour: such a file is damaged, and shown as stored.
    const QByteArrayView model = fittingColorSpace(frameComponents(jpeg));
    if (model.isEmpty() || profile.size() < 20 || QByteArrayView(profile).sliced(16, 4) != model)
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
