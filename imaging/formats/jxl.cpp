// JPEG XL pictures, decoded by libjxl in the decoding process.
#include "imaging/formats/externalreader.h"
#include "imaging/formats/formats.h"

const PictureFormat &jxlFormat()
{
    static const PictureFormat format = [] {
        PictureFormat f = externalReadFormat<ExternalFormat::Jxl>();
        f.name = QStringLiteral("JPEG XL");
        f.kinds = {QStringLiteral("JXL")};
        f.filterEntries = {4, 7};
        f.messageName = QStringLiteral("jxl");
        return f;
    }();
    return format;
}
