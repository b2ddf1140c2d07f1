// Windows icons: of a file's images the one that fits the box it is shown
// in, at its own size; never turned, and saved only as an icon, as read.
#include "imaging/formats/formats.h"

#include "imaging/picturefile.h"
#include "imaging/pictureheaders.h"
#include "imaging/slidereading.h"

#include <QImageReader>

namespace {
SlidePicture readIconSlide(const QString &path, QSize slideSize, const SlideReading &)
{
    using Outcome = SlidePicture::Outcome;
    // An icon is read by the slide itself: one that fails leaves the
    // slide empty rather than a gap. Of its images the one that fits the
    // slide, as the main view chooses; one that fits nowhere is made
    // smaller, keeping its shape, rather than shown cut off. Its file
    // is small next to any budget: not reserved.
    auto icon = readIconFile(path, slideSize);
    if (!icon)
        return {Outcome::Undecodable, {}};
    QImage &image = icon->image;
    if (!slideSize.isEmpty()
        && (image.width() > slideSize.width() || image.height() > slideSize.height()))
        image = image.scaled(slideSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {Outcome::Ready, std::move(*icon)};
}

std::optional<PictureHeader> readIconHeader(const QString &path, bool)
{
    const auto file = openPictureFile(path);
    if (!file || !startsAsIcon(file->peek(kIconHeaderBytes)))
        return std::nullopt;
    QImageReader reader(file.get(), "ico");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return PictureHeader {size, 1};
}

qint64 iconFileBytesBound(QSize)
{
    return kMaxPictureFileBytes; // its directory bounds it, when it is read
}

std::optional<ViewPicture> decodeIconView(const QString &path, const ViewDecode &request)
{
    FileIdentity identity;
    auto icon = readIconFile(path, request.box, &identity);
    if (!icon)
        return std::nullopt;
    const QSize size = icon->image.size();
    return ViewPicture {std::move(*icon), size, false, identity};
}

// An icon's data exactly as read.
std::optional<QByteArray> writeIcon(const Picture &shown)
{
    if (shown.kind != Picture::Kind::Icon)
        return std::nullopt;
    return shown.fileBytes;
}
} // namespace

const PictureFormat &iconFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f;
        f.kinds = {QStringLiteral("ICO")};
        f.filterEntries = {0, 3, 4};
        f.name = QStringLiteral("ICO");
        f.messageName = QStringLiteral("ico");
        f.family = PictureFamily::Icon;
        f.panorama = PanoramaPlacing::Unplaced;
        f.readHeader = readIconHeader;
        f.fileBytesBound = iconFileBytesBound;
        f.decode = decodeIconView;
        f.readSlide = readIconSlide;
        f.written = {{QStringLiteral("ICO"), QStringLiteral("ICO Image File (*.ico)|*.ico")}};
        f.write = writeIcon;
        return f;
    }();
    return format;
}
