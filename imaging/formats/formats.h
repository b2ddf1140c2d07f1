#pragma once

#include "imaging/picture.h"
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"

// The rows of the table of formats, one file each; only the table itself
// (pictureformat.cpp) and the imaging layer use them by name.
const PictureFormat &jpegFormat();
const PictureFormat &bitmapFormat();
const PictureFormat &iconFormat();
const PictureFormat &pngFormat();
const PictureFormat &gifFormat();
const PictureFormat &webpFormat();
const PictureFormat &tiffFormat();
const PictureFormat &heifFormat();
const PictureFormat &avifFormat();
const PictureFormat &jxlFormat();
const PictureFormat &rawFormat();

// The picture with any transparency laid over white, for formats that
// hold none.
QImage opaqueOverWhite(const QImage &image);
