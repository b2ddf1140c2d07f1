#include "imaging/formats/externalreader.h"

#include "imaging/external/decoderpool.h"
#include "imaging/iccprofile.h"
#include "imaging/slidereading.h"

#include <QColorSpace>

namespace {
// The file at `path` as the process decodes it, with the identity of the
// file it was handed.
struct Decoded {
    ExternalPicture picture;
    FileIdentity identity;
};

std::optional<Decoded> decodeFile(ExternalFormat format, const QString &path,
    const ExternalRequest &request, const std::atomic<bool> *stop = nullptr)
{
    const auto file = openPictureFile(path);
    if (!file)
        return std::nullopt;
    const auto identity = openFileIdentity(file->handle());
    if (!identity)
        return std::nullopt;
    auto picture = decoderPool().decode(file->handle(), DecodeRequest {format, request}, stop);
    if (!picture || (request.want != ExternalWant::Header && picture->image.isNull()))
        return std::nullopt;
    // The colours travel beside the pixels; drawn, they are made sRGB.
    if (!picture->iccProfile.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(picture->iccProfile);
        if (space.isValid())
            picture->image.setColorSpace(space);
    }
    return Decoded {std::move(*picture), *identity};
}
} // namespace

std::optional<PictureHeader> readExternalHeader(ExternalFormat format, const QString &path)
{
    const auto decoded = decodeFile(format, path, ExternalRequest {ExternalWant::Header, {}});
    if (!decoded)
        return std::nullopt;
    return PictureHeader {decoded->picture.size, 1};
}

std::optional<ViewPicture> decodeExternalView(
    ExternalFormat format, const QString &path, const ViewDecode &request)
{
    auto decoded = decodeFile(format, path, ExternalRequest {ExternalWant::Full, {}}, request.stop);
    if (!decoded || (request.stop && request.stop->load()))
        return std::nullopt;
    // What is shown is what the view fits and the information line names:
    // a camera's preview, not its sensor's size.
    QImage &image = decoded->picture.image;
    const QSize shown = image.size();
    return ViewPicture {Picture::bitmap(std::move(image)), shown, false, decoded->identity};
}

SlidePicture readExternalSlide(
    ExternalFormat format, const QString &path, QSize slideSize, const SlideReading &how)
{
    using Outcome = SlidePicture::Outcome;
    const auto use = cacheUse(path, slideSize, how);
    if (use) {
        if (auto slide = fromThumbnail(*use, slideSize))
            return std::move(*slide);
    }
    // Asked for the slide only, so a phone's small thumbnail serves; it
    // becomes the shared thumbnail too when it covers the class.
    auto decoded
        = decodeFile(format, path, ExternalRequest {ExternalWant::AtLeast, slideSize}, how.stop);
    if (!decoded)
        return {Outcome::Undecodable, {}};
    if (how.stop && how.stop->load())
        return {Outcome::Undecodable, {}};
    QImage &image = decoded->picture.image;
    if (use && coversClass(image.size(), decoded->picture.size, use->sizeClass)) {
        const int side = use->sizeClass.side;
        QImage thumbnail = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        use->thumbnails->store(
            use->source, use->sizeClass, [thumbnail = std::move(thumbnail)]() mutable {
                convertToSrgb(thumbnail);
                return thumbnail;
            });
    }
    QImage slide = fittedToSlide(std::move(image), slideSize);
    convertToSrgb(slide);
    return {Outcome::Ready, Picture::bitmap(std::move(slide))};
}
