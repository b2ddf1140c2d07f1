// WebP pictures, through the reader of Qt's image format plugins.
#include "imaging/formats/formats.h"
#include "imaging/formats/qtreader.h"
#include "imaging/pictureanimation.h"

namespace {
constexpr char kQtName[] = "webp";
} // namespace

const PictureFormat &webpFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f = qtReadFormat<kQtName>();
        f.kinds = {QStringLiteral("WEBP")};
        f.filterEntries = {4};
        f.name = QStringLiteral("WebP");
        f.messageName = QStringLiteral("webp");
        // A rewrite would lose its frames, pages, coding or metadata.
        f.savedAs = QStringLiteral("PNG");
        f.openAnimation = [](const QString &path, bool upright) {
            return PictureAnimation::open(path, kQtName, upright);
        };
        return f;
    }();
    return format;
}
