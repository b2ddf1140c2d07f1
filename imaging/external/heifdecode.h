#pragma once

#include "imaging/external/externaldecode.h"

// A HEIF file (HEIC, AVIF) through libheif: the primary picture, its
// thumbnails for Preview and AtLeast. The container's own turn and mirror
// are applied by libheif, so the answer's orientation is always 1; an EXIF
// orientation inside the file is not applied on top. Any fault of the file
// or of the library gives nullopt.
std::optional<ExternalPicture> decodeHeif(const QByteArray &file, const ExternalRequest &request);
