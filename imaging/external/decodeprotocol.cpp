/*
 * Passes picture decoding between the viewer and a separate process over a socket, with one
 * fixed-size message each way and at most one descriptor attached. The request carries the open
 * picture file. The answer carries sizes and layout in the message itself, and the pixels followed
 * by the colour profile in a sealed memfd. The receiver checks the claimed sizes and the seals
 * before mapping that memory, which then backs the returned image. The message structs travel as
 * raw bytes, so both ends must agree on their layout.
 */
#include "imaging/external/decodeprotocol.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {
constexpr std::uint32_t kRequestMagic = 0x42575271; // "BWRq"
constexpr std::uint32_t kAnswerMagic = 0x42574173; // "BWAs"
// No profile is larger; a bigger claim is not one.
constexpr std::uint32_t kMostProfileBytes = 4u << 20;
// Rows are packed as QImage packs them: four bytes a pixel, a 4-byte multiple.
constexpr int kBytesPerPixel = 4;

// Five 4-byte fields, 20 bytes without padding. The receiver demands exactly this size, so a field
// added on one side only makes every request fail.
struct RequestMessage {
    std::uint32_t magic = kRequestMagic;
    std::uint32_t format = 0;
    std::uint32_t want = 0;
    std::int32_t atLeastWidth = 0;
    std::int32_t atLeastHeight = 0;
};

// Numbers of the protocol's own, so the messages do not depend on the values of QImage::Format.
enum class WireFormat : std::uint32_t { None = 0, Rgb32 = 1, Argb32Premultiplied = 2 };

// The defaults already form a valid "no picture" answer: right magic, found 0. Width and height
// describe the picture, while the image fields describe the pixels that come with it.
struct AnswerMessage {
    std::uint32_t magic = kAnswerMagic;
    std::uint32_t found = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t orientation = 1;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::int32_t bytesPerLine = 0;
    std::uint32_t imageFormat = 0;
    std::uint32_t profileBytes = 0;
};

// A negative descriptor sends the bytes alone. The kernel gives the receiver its own duplicate, so
// the caller keeps its descriptor and must still close it.
bool sendWithDescriptor(int socket, const void *data, size_t size, int fileDescriptor)
{
    iovec part {const_cast<void *>(data), size};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Aligned as a cmsghdr, because the header is written straight into this buffer.
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control {};
    if (fileDescriptor >= 0) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fileDescriptor, sizeof(int));
    }
    ssize_t sent;
    do {
        // A process that died must not take the viewer with it by SIGPIPE.
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // A message sent only in part counts as a failure.
    return sent == ssize_t(size);
}

// One message of exactly `size` bytes and at most one descriptor (-1 when
// none came); false for anything else, every descriptor received closed.
bool receiveWithDescriptor(int socket, void *data, size_t size, int *fileDescriptor)
{
    *fileDescriptor = -1;
    iovec part {data, size};
    msghdr message {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Room for four although one is allowed, so that surplus descriptors arrive, are counted and
    // get closed. Still more would set MSG_CTRUNC, which is refused below.
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * 4)> control {};
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t received;
    do {
        // Close-on-exec is set on arrival, leaving no moment in which a program started by another
        // thread could inherit the descriptor.
        received = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    int descriptors = 0;
    for (cmsghdr *header = received >= 0 ? CMSG_FIRSTHDR(&message) : nullptr; header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // The length includes the header: for two descriptors it is CMSG_LEN(0) + 8, and 8 / 4
        // gives 2.
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int descriptor;
            std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            if (++descriptors == 1)
                *fileDescriptor = descriptor;
            else
                ::close(descriptor);
        }
    }
    // MSG_TRUNC catches a longer message cut to the expected size. A closed connection yields 0
    // bytes and fails the size comparison.
    const bool sound = received == ssize_t(size) && descriptors <= 1
        && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
    if (!sound && *fileDescriptor >= 0) {
        ::close(*fileDescriptor);
        *fileDescriptor = -1;
    }
    return sound;
}

// The signs are tested first, since two negative sides would give a positive product. The sides
// come from 32-bit values, so the product fits in 64 bits.
bool withinBound(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width * height <= kExternalMostPixels;
}

// None stands for a format that has to be converted before it is sent, and for a null image.
WireFormat wireFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return WireFormat::Rgb32;
    case QImage::Format_ARGB32_Premultiplied:
        return WireFormat::Argb32Premultiplied;
    default:
        return WireFormat::None;
    }
}

// The pixels and the profile in a memfd sealed against any change, so the
// viewer can map it without the process shrinking it under its reads.
// Written in whole, as far as it goes.
bool writeAll(int descriptor, const char *data, size_t size)
{
    while (size > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped.
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could repeat without progress.
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The profile follows the last pixel row without a gap, which is where readAnswerMemory looks for
// it. The caller owns the returned descriptor; on failure it is -1 and nothing stays open.
int answerMemory(const QImage &image, const QByteArray &profile)
{
    // Without MFD_ALLOW_SEALING the seals below would be refused.
    const int memory = ::memfd_create("brindlewick-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0)
        return -1;
    // Written rather than mapped: the kernel fills its pages in one pass,
    // without a fault for each.
    bool written = image.isNull()
        || writeAll(
            memory, reinterpret_cast<const char *>(image.constBits()), size_t(image.sizeInBytes()));
    written = written && writeAll(memory, profile.constData(), size_t(profile.size()));
    // Sealing has to come after the writing, as F_SEAL_WRITE forbids any further write.
    if (!written
        || ::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL)
            != 0) {
        ::close(memory);
        return -1;
    }
    return memory;
}

// Called by QImage when the last copy sharing the mapping goes. It frees both the mapping and the
// heap pair that records its address and length.
void unmapPixels(void *info)
{
    const auto *region = static_cast<const std::pair<void *, size_t> *>(info);
    ::munmap(region->first, region->second);
    delete region;
}

// The picture and profile of a checked answer, read from its memfd.
std::optional<ExternalPicture> readAnswerMemory(const AnswerMessage &answer, int memory)
{
    const qint64 pixelBytes = qint64(answer.bytesPerLine) * answer.imageHeight;
    const qint64 total = pixelBytes + answer.profileBytes;
    // An answer with neither pixels nor profile needs no memfd.
    if (total == 0)
        return ExternalPicture {QSize(answer.width, answer.height), answer.orientation, {}, {}};
    struct stat status { };
    const int seals = memory >= 0 ? ::fcntl(memory, F_GET_SEALS) : -1;
    // The seals are checked before the size, so a size found sufficient cannot shrink afterwards.
    // Without F_SEAL_SHRINK a read past a shortened end would raise SIGBUS; without F_SEAL_WRITE
    // the pixels could change while shown.
    if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_WRITE)) != (F_SEAL_SHRINK | F_SEAL_WRITE)
        || ::fstat(memory, &status) != 0 || status.st_size < total)
        return std::nullopt;
    // Its pages are mapped at once: the view reads every one of them.
    void *map = ::mmap(nullptr, size_t(total), PROT_READ, MAP_SHARED | MAP_POPULATE, memory, 0);
    if (map == MAP_FAILED)
        return std::nullopt;
    ExternalPicture picture;
    picture.size = QSize(answer.width, answer.height);
    picture.orientation = answer.orientation;
    picture.iccProfile
        = QByteArray(static_cast<const char *>(map) + pixelBytes, qsizetype(answer.profileBytes));
    // The profile was copied out above, so the mapping is no longer needed.
    if (pixelBytes == 0) {
        ::munmap(map, size_t(total));
        return picture;
    }
    // The pixels stay in the mapping, which the image unmaps when its last
    // copy goes: a full picture is not copied again.
    const auto format = WireFormat(answer.imageFormat) == WireFormat::Rgb32
        ? QImage::Format_RGB32
        : QImage::Format_ARGB32_Premultiplied;
    // The const pointer makes QImage copy the pixels before any change, which the read-only
    // mapping requires.
    picture.image = QImage(static_cast<const uchar *>(map), answer.imageWidth, answer.imageHeight,
        answer.bytesPerLine, format, unmapPixels,
        new std::pair<void *, size_t>(map, size_t(total)));
    return picture;
}

bool answerSound(const AnswerMessage &answer, const ExternalRequest &asked)
{
    if (answer.magic != kAnswerMagic || !withinBound(answer.width, answer.height)
        || answer.orientation < 1 || answer.orientation > 8
        || answer.profileBytes > kMostProfileBytes)
        return false;
    // Pixels must be absent for a header request and present for the others, so an answer that
    // does not fit the question is refused.
    if (answer.imageFormat == std::uint32_t(WireFormat::None))
        return asked.want == ExternalWant::Header && answer.imageWidth == 0
            && answer.imageHeight == 0 && answer.bytesPerLine == 0;
    // A width of 100 packs to 400 bytes, so a row may take 400 to 464 bytes in multiples of 4.
    const qint64 packed = qint64(answer.imageWidth) * kBytesPerPixel;
    return asked.want != ExternalWant::Header
        && (answer.imageFormat == std::uint32_t(WireFormat::Rgb32)
            || answer.imageFormat == std::uint32_t(WireFormat::Argb32Premultiplied))
        && withinBound(answer.imageWidth, answer.imageHeight) && answer.bytesPerLine >= packed
        && answer.bytesPerLine <= packed + 64 && answer.bytesPerLine % kBytesPerPixel == 0;
}
} // namespace

bool sendDecodeRequest(int socket, const DecodeRequest &request, int fileDescriptor)
{
    RequestMessage message;
    message.format = std::uint32_t(request.format);
    message.want = std::uint32_t(request.request.want);
    message.atLeastWidth = request.request.atLeast.width();
    message.atLeastHeight = request.request.atLeast.height();
    return sendWithDescriptor(socket, &message, sizeof message, fileDescriptor);
}

// On success the caller owns the returned descriptor and must close it.
std::optional<std::pair<DecodeRequest, int>> receiveDecodeRequest(int socket)
{
    RequestMessage message;
    int file = -1;
    if (!receiveWithDescriptor(socket, &message, sizeof message, &file))
        return std::nullopt;
    // The ranges are checked on the raw numbers, before the casts below turn them into enum
    // values.
    const bool known = message.magic == kRequestMagic
        && message.format >= std::uint32_t(ExternalFormat::Heif)
        && message.format <= std::uint32_t(ExternalFormat::Jxl)
        && message.want <= std::uint32_t(ExternalWant::Full) && file >= 0;
    if (!known) {
        if (file >= 0)
            ::close(file);
        return std::nullopt;
    }
    DecodeRequest request;
    request.format = ExternalFormat(message.format);
    request.request.want = ExternalWant(message.want);
    request.request.atLeast = QSize(message.atLeastWidth, message.atLeastHeight);
    return std::make_pair(request, file);
}

bool sendDecodeAnswer(int socket, const std::optional<ExternalPicture> &answer)
{
    AnswerMessage message;
    // The untouched message says "no picture", so the viewer gets a reply even when decoding
    // failed.
    if (!answer || !withinBound(answer->size.width(), answer->size.height()))
        return sendWithDescriptor(socket, &message, sizeof message, -1);
    QImage image = answer->image;
    if (!image.isNull() && wireFormat(image.format()) == WireFormat::None)
        image.convertTo(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // An oversized profile is dropped, because the receiver would refuse the whole picture over
    // it.
    const QByteArray profile = qsizetype(answer->iccProfile.size()) <= qsizetype(kMostProfileBytes)
        ? answer->iccProfile
        : QByteArray();
    message.found = 1;
    message.width = answer->size.width();
    message.height = answer->size.height();
    message.orientation = answer->orientation;
    message.profileBytes = std::uint32_t(profile.size());
    if (!image.isNull()) {
        message.imageWidth = image.width();
        message.imageHeight = image.height();
        message.bytesPerLine = int(image.bytesPerLine());
        message.imageFormat = std::uint32_t(wireFormat(image.format()));
    }
    if (image.isNull() && profile.isEmpty())
        return sendWithDescriptor(socket, &message, sizeof message, -1);
    const int memory = answerMemory(image, profile);
    if (memory < 0) {
        // A fresh message is needed, since the filled one already claims a picture.
        AnswerMessage none;
        return sendWithDescriptor(socket, &none, sizeof none, -1);
    }
    const bool sent = sendWithDescriptor(socket, &message, sizeof message, memory);
    ::close(memory);
    // Closing our descriptor does not free the memory: the one in transit keeps it alive.
    return sent;
}

// A nullopt with *sound true is a proper reply that there is no picture. With *sound false the
// message was malformed or its memory could not be used.
std::optional<ExternalPicture> receiveDecodeAnswer(
    int socket, const ExternalRequest &asked, bool *sound)
{
    AnswerMessage answer;
    int memory = -1;
    *sound = receiveWithDescriptor(socket, &answer, sizeof answer, &memory)
        && answer.magic == kAnswerMagic;
    if (!*sound)
        return std::nullopt;
    std::optional<ExternalPicture> picture;
    if (answer.found == 1) {
        if (answerSound(answer, asked))
            picture = readAnswerMemory(answer, memory);
        *sound = picture.has_value();
    } else {
        *sound = answer.found == 0 && memory < 0;
    }
    // The mapping outlives its descriptor, so the image stays valid after this.
    if (memory >= 0)
        ::close(memory);
    return picture;
}

// Also true when the other end has hung up; the receive that follows then fails. A negative time
// waits without limit.
bool answerWaiting(int socket, int milliseconds)
{
    pollfd watched {socket, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&watched, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}
