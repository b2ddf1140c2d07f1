// GIF pictures, their frames played in turn.
#include "imaging/formats/formats.h"
#include "imaging/formats/qtreader.h"
#include "imaging/pictureanimation.h"

namespace {
constexpr char kQtName[] = "gif";
} // namespace

const PictureFormat &gifFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f = qtReadFormat<kQtName>();
        f.kinds = {QStringLiteral("GIF")};
        f.filterEntries = {4};
        f.name = QStringLiteral("GIF");
        f.messageName = QStringLiteral("gif");
        // A rewrite would lose its frames, pages, coding or metadata.
        f.savedAs = QStringLiteral("PNG");
        f.openAnimation = [](const QString &path, bool upright) {
            return PictureAnimation::open(path, kQtName, upright);
        };
        return f;
    }();
    return format;
}
