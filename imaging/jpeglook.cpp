#include "imaging/jpeglook.h"

#include "imaging/exiforientation.h"
#include "imaging/iccprofile.h"
#include "imaging/orientation.h"
#include "imaging/picturefile.h"

namespace {
// An Exif block is one segment of at most 64 KB, which cameras write first.
constexpr qint64 kOrientationSearchBytes = qint64(128) << 10;
} // namespace

QSize JpegLook::shownSize(QSize decoded) const
{
    return orientedSize(decoded, orientation);
}

JpegLook readJpegLook(QByteArrayView jpeg, bool upright)
{
    return {upright ? readExifOrientation(jpeg).value : 1, embeddedColorSpace(jpeg)};
}

int readJpegFileOrientation(const QString &path)
{
    const auto file = openPictureFile(path);
    return file ? readExifOrientation(file->read(kOrientationSearchBytes)).value : 1;
}

bool applyJpegLook(QImage &picture, const JpegLook &look, QImage &spare)
{
    if (!orientInPlace(picture, look.orientation, spare))
        return false;
    markColorSpace(picture, look);
    return true;
}

void markColorSpace(QImage &picture, const JpegLook &look)
{
    // A reused buffer may still carry another picture's colour space.
    if (picture.colorSpace() != look.colorSpace)
        picture.setColorSpace(look.colorSpace);
}
