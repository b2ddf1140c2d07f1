#pragma once

#include "imaging/picture.h"
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"

// The rows of the table of formats, one file each; only the table itself
// (pictureformat.cpp) and the imaging layer use them by name.
const PictureFormat &jpegFormat();
const PictureFormat &bitmapFormat();
const PictureFormat &iconFormat();
