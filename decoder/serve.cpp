#include "decoder/serve.h"

#include "decoder/sandbox.h"
#include "imaging/external/heifdecode.h"
#include "imaging/external/jxldecode.h"
#include "imaging/external/rawdecode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {
// The whole file behind `descriptor`, read from its start; nullopt when it
// is not a regular file within the bound, or cannot be read.
std::optional<QByteArray> readWholeFile(int descriptor)
{
    struct stat status { };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0
        || status.st_size > kExternalMostFileBytes)
        return std::nullopt;
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t read
            = ::pread(descriptor, bytes.data() + got, size_t(bytes.size() - got), got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += read;
    }
    // A file that shrank is read as far as it goes: the decoder judges it.
    bytes.truncate(got);
    return bytes;
}
} // namespace

std::optional<ExternalPicture> decodeRequest(const DecodeRequest &request, const QByteArray &file)
{
    switch (request.format) {
    case ExternalFormat::Heif:
        return decodeHeif(file, request.request);
    case ExternalFormat::Raw:
        return decodeRaw(file, request.request);
    case ExternalFormat::Jxl:
        return decodeJxl(file, request.request);
    }
    return std::nullopt;
}

void serveRequests(int socket)
{
    while (const auto received = receiveDecodeRequest(socket)) {
        const auto &[request, descriptor] = *received;
        limitRequestTime();
        std::optional<ExternalPicture> picture;
        if (const auto file = readWholeFile(descriptor))
            picture = decodeRequest(request, *file);
        ::close(descriptor);
        if (!sendDecodeAnswer(socket, picture))
            return;
    }
}
