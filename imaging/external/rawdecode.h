#pragma once

#include "imaging/external/externaldecode.h"

// A camera's RAW file through LibRaw. What the program shows of a RAW is the
// camera's own embedded preview, the largest it holds, turned as the camera
// was held; a file without one usable is developed at half size, which is
// still larger than any screen shows it and needs a quarter of the memory.
// A file over kExternalMostFileBytes, or any error LibRaw reports, gives
// nullopt.

std::optional<ExternalPicture> decodeRaw(const QByteArray &file, const ExternalRequest &request);
