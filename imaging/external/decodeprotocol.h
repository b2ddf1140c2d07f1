#pragma once

#include "imaging/external/externaldecode.h"

#include <cstdint>
#include <optional>

// What the viewer and its decoding process say to each other over a
// socket pair (SOCK_SEQPACKET, one message each way per request). The
// request carries the file as an open descriptor, so the process opens
// nothing itself; the answer carries the picture in a sealed memfd. The
// viewer believes nothing of an answer it has not checked: the process is
// where a hostile file may have taken control.

// The libraries the process decodes with.
enum class ExternalFormat : std::uint32_t {
    Heif = 1, // HEIC, HEIF, AVIF
    Raw = 2, // camera RAW
    Jxl = 3, // JPEG XL
};

struct DecodeRequest {
    ExternalFormat format = ExternalFormat::Heif;
    ExternalRequest request;
};

// Sends `request` with the file `fileDescriptor`; false when the process is gone.
bool sendDecodeRequest(int socket, const DecodeRequest &request, int fileDescriptor);
// The next request and its file's descriptor (owned by the caller); nullopt
// when the viewer closed its end or sent something else.
std::optional<std::pair<DecodeRequest, int>> receiveDecodeRequest(int socket);

// Sends the answer to one request: the picture, or that there is none.
bool sendDecodeAnswer(int socket, const std::optional<ExternalPicture> &answer);
// The answer to the request sent, checked against what was asked; nullopt
// when there is no picture. `sound` tells whether the answer was one the
// process could honestly give (false too when it is gone): a process that
// gave an unsound one is not asked again.
std::optional<ExternalPicture> receiveDecodeAnswer(
    int socket, const ExternalRequest &asked, bool *sound);
// Whether, within `milliseconds`, a message waits or the other end closed.
bool answerWaiting(int socket, int milliseconds);
