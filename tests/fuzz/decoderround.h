#pragma once

#include "imaging/external/decodeprotocol.h"

// What the decoding process does with `file`, done in-process: decoded as
// it decodes, then answered over a socket pair as it answers, and read back
// as the viewer reads an answer. The answer read must be the one decoded.
std::optional<ExternalPicture> decodeAsProcess(
    ExternalFormat format, const QByteArray &file, const ExternalRequest &request);
