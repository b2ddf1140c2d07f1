/*
 * Decodes a request in this process, sends the answer through a connected socket pair and reads it
 * back, then ends the process if the answer read differs from the decode in presence, size,
 * orientation, profile or pixels.
 */
#include "decoderround.h"

#include "decoder/serve.h"
#include "fuzzcheck.h"

#include <sys/socket.h>
#include <unistd.h>

std::optional<ExternalPicture> decodeAsProcess(
    ExternalFormat format, const QByteArray &file, const ExternalRequest &request)
{
    const auto decoded = decodeRequest(DecodeRequest {format, request}, file);
    int pair[2];
    require(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) == 0, "no socket pair");
    // One thread sends and then receives, so a send that waited for its reader would hang here.
    require(sendDecodeAnswer(pair[0], decoded), "an answer not sent");
    bool sound = false;
    auto answered = receiveDecodeAnswer(pair[1], request, &sound);
    ::close(pair[0]);
    ::close(pair[1]);
    // A refused decode must still arrive as a sound answer, just one without a picture.
    require(sound, "an answer the viewer takes for unsound");
    require(answered.has_value() == decoded.has_value(), "an answer unlike the decode");
    if (decoded) {
        require(answered->size == decoded->size && answered->orientation == decoded->orientation
                && answered->iccProfile == decoded->iccProfile,
            "an answer's header unlike the decode's");
        require(answered->image == decoded->image, "an answer's pixels unlike the decode's");
    }
    return answered;
}
