// HEIF pictures (a phone's HEIC) and AVIF, decoded by libheif in the
// decoding process.
#include "imaging/formats/externalreader.h"
#include "imaging/formats/formats.h"

// Both rows start from the external reader's template with ExternalFormat::Heif, so HEIC and AVIF
// pictures share their reading functions and differ here in their names and kinds.
const PictureFormat &heifFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f = externalReadFormat<ExternalFormat::Heif>();
        f.name = QStringLiteral("HEIC");
        f.kinds = {QStringLiteral("HEIC"), QStringLiteral("HEIF")};
        f.filterEntries = {4, 5};
        f.messageName = QStringLiteral("heic(heif)");
        return f;
    }();
    return format;
}

const PictureFormat &avifFormat()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const PictureFormat format = [] {
        PictureFormat f = externalReadFormat<ExternalFormat::Heif>();
        f.name = QStringLiteral("AVIF");
        f.kinds = {QStringLiteral("AVIF")};
        f.filterEntries = {4, 5};
        f.messageName = QStringLiteral("avif");
        return f;
    }();
    return format;
}
