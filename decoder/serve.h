#pragma once

#include "imaging/external/decodeprotocol.h"

#include <QByteArray>

// The decoding process's work: one request at a time from the viewer, the
// file read through the descriptor it came with. The fuzz targets call
// decodeRequest itself, in-process, so they reach what the process runs.

// The file's picture as `request` asks, through its format's library.
std::optional<ExternalPicture> decodeRequest(const DecodeRequest &request, const QByteArray &file);

// Answers requests on `socket` until the viewer closes its end.
void serveRequests(int socket);
