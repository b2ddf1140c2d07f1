#pragma once

#include "imaging/external/externaldecode.h"

// A JPEG XL file through libjxl: its first frame, turned and mirrored by
// libjxl as the file's orientation says, which the answer reports. Preview
// and AtLeast decode the whole picture, AtLeast scaling it down to fit the
// box asked for. Any fault of the file or of the library gives nullopt.
std::optional<ExternalPicture> decodeJxl(const QByteArray &file, const ExternalRequest &request);
