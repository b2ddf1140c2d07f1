#pragma once

#include "imaging/external/decodeprotocol.h"
#include "imaging/picturefile.h"
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"

// Pictures decoded in the decoding process (HEIF, AVIF, JPEG XL, camera
// RAW): the viewer opens the file and hands it over, and takes back an
// upright picture, so a decoder's fault costs that one file and no more.
// Every picture comes upright as its file means it to stand; its header's
// orientation is therefore 1.

std::optional<PictureHeader> readExternalHeader(ExternalFormat format, const QString &path);
std::optional<ViewPicture> decodeExternalView(
    ExternalFormat format, const QString &path, const ViewDecode &request);
// One slide: from the shared thumbnails when they hold it, else from the
// smallest picture the file offers that covers the slide (a phone's
// thumbnail, a camera's preview).
SlidePicture readExternalSlide(
    ExternalFormat format, const QString &path, QSize slideSize, const SlideReading &how);

// A row decoded in the process: everything but its names and filter entries.
template <ExternalFormat Format> PictureFormat externalReadFormat()
{
    PictureFormat f;
    f.family = PictureFamily::Photo;
    f.panorama = PanoramaPlacing::ByHeader;
    f.readHeader = [](const QString &path, bool) { return readExternalHeader(Format, path); };
    f.fileBytesBound = [](QSize) { return kMaxPictureFileBytes; };
    f.decode = [](const QString &path, const ViewDecode &request) {
        return decodeExternalView(Format, path, request);
    };
    f.readSlide = [](const QString &path, QSize slideSize, const SlideReading &how) {
        return readExternalSlide(Format, path, slideSize, how);
    };
    f.readsAhead = true;
    // Never written over: the original stays as the camera or phone made it.
    f.savedAs = QStringLiteral("JPG");
    return f;
}
