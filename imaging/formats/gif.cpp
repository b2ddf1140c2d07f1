// GIF pictures, shown by their first frame.
#include "imaging/formats/formats.h"
#include "imaging/formats/qtreader.h"

namespace {
constexpr char kQtName[] = "gif";
} // namespace

const PictureFormat &gifFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f = qtReadFormat<kQtName>();
        f.kinds = {QStringLiteral("GIF")};
        f.filterEntries = {4};
        f.messageName = QStringLiteral("gif");
        // A rewrite would lose its frames, pages, coding or metadata.
        f.savedAs = QStringLiteral("PNG");
        return f;
    }();
    return format;
}
