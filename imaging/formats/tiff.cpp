// TIFF scans, shown by their first page, through the reader of Qt's image
// format plugins.
#include "imaging/formats/formats.h"
#include "imaging/formats/qtreader.h"

namespace {
constexpr char kQtName[] = "tiff";
} // namespace

const PictureFormat &tiffFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f = qtReadFormat<kQtName>();
        f.kinds = {QStringLiteral("TIF"), QStringLiteral("TIFF")};
        f.filterEntries = {4};
        f.name = QStringLiteral("TIFF");
        f.messageName = QStringLiteral("tif(tiff)");
        // A rewrite would lose its frames, pages, coding or metadata.
        f.savedAs = QStringLiteral("PNG");
        return f;
    }();
    return format;
}
