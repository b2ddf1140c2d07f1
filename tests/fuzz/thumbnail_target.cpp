// The shared thumbnail cache's reader, on whatever stands in an entry's
// place. An entry it accepts names the file, is within its class and is a
// picture; anything else is ignored.
#include "fuzzcheck.h"

#include "imaging/sharedthumbnails.h"

#include <QDir>
#include <QImage>

// The file the entries are read for: the inputs of the seed corpus carry
// its keys, so the fuzzer starts from entries that are accepted.
const ThumbnailSource kFuzzedSource {"file:///fuzz/photo.jpg", 1000000000, 1234};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const SharedThumbnails cache(scratchFolder() + QStringLiteral("/thumbnails"));
    const QString entry
        = QStringLiteral("thumbnails/normal/") + SharedThumbnails::entryName(kFuzzedSource.uri);
    QDir(scratchFolder()).mkpath(QStringLiteral("thumbnails/normal"));
    scratchFile(entry, bytes);

    const ThumbnailClass normal {"normal", 128};
    const QImage found = cache.find(kFuzzedSource, normal);
    if (found.isNull())
        return 0;
    noteSize("thumbnail", found.size());
    require(found.width() <= normal.side && found.height() <= normal.side,
        "a thumbnail larger than its class");
    require(found.text(QStringLiteral("Thumb::URI")).toLatin1() == kFuzzedSource.uri,
        "a thumbnail of another file");
    require(size <= std::size_t(kMaxThumbnailFileBytes), "an entry over the size bound");
    return 0;
}
