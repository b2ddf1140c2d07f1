// The icon reader, through a file as the program reads it. A picture it
// gives is never empty, keeps the file's bytes exactly and comes from a
// file no larger than its directory allows.
#include "fuzzcheck.h"

#include "imaging/picture.h"
#include "imaging/pictureheaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const auto icon = readIconFile(scratchFile(QStringLiteral("input.ico"), bytes));
    if (!icon)
        return 0;
    noteOutcome(QByteArray::number(int(icon->image.format())));
    noteSize("icon", icon->image.size());
    require(!icon->image.isNull(), "an empty picture");
    require(icon->kind == Picture::Kind::Icon, "another kind");
    require(icon->fileBytes == bytes, "the file's bytes changed");
    require(bytes.size() <= iconFileBytesBound(bytes), "a file larger than its directory allows");
    return 0;
}
