// Camera RAW files, shown by their embedded preview, read by LibRaw in the
// decoding process.
#include "imaging/formats/externalreader.h"
#include "imaging/formats/formats.h"

// Builds the RAW row once, on the first call, by taking the external reader's row and filling in
// names, kinds and filter entries; later calls return a reference to that same constant object.
const PictureFormat &rawFormat()
{
    static const PictureFormat format = [] {
        // Fields not assigned below keep whatever this template gave them, so a change there
        // reaches RAW too.
        PictureFormat f = externalReadFormat<ExternalFormat::Raw>();
        f.name = QStringLiteral("RAW");
        f.kinds = {QStringLiteral("CR2"), QStringLiteral("CR3"), QStringLiteral("NEF"),
            QStringLiteral("NRW"), QStringLiteral("ARW"), QStringLiteral("SRF"),
            QStringLiteral("SR2"), QStringLiteral("ORF"), QStringLiteral("RW2"),
            QStringLiteral("RAF"), QStringLiteral("PEF"), QStringLiteral("DNG"),
            QStringLiteral("SRW"), QStringLiteral("3FR"), QStringLiteral("IIQ"),
            QStringLiteral("ERF"), QStringLiteral("KDC"), QStringLiteral("MRW"),
            QStringLiteral("X3F")};
        f.filterEntries = {4, 6};
        f.messageName = QStringLiteral("raw");
        return f;
    }();
    return format;
}
