#include "imaging/picturefile.h"

#include <algorithm>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::unique_ptr<QFile> openPictureFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
#ifdef Q_OS_WIN
    // No FIFOs to wait on; devices are not reached through file names.
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly))
        return nullptr;
#else
    const QByteArray name = QFile::encodeName(path);
    // Judged by its name first, so a device is not even opened (opening
    // some has effects of its own), then again on what was opened: the
    // name may lead elsewhere by then.
    struct stat status { };
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    // Not blocking: opening a FIFO for reading otherwise waits for a writer.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
        || !file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return nullptr;
    }
#endif
    if (file->size() > kMaxPictureFileBytes)
        return nullptr;
    return file;
}

std::optional<QByteArray> readPictureBytes(QFile &file, qint64 limit)
{
    limit = std::min(limit, kMaxPictureFileBytes);
    const qint64 size = file.size();
    if (size > limit || !file.seek(0))
        return std::nullopt;
    // One byte beyond the limit tells a file that grew past it.
    QByteArray bytes(std::max<qint64>(size, 0) + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (true) {
        if (got == bytes.size()) {
            if (got > limit)
                return std::nullopt;
            bytes.resize(std::min(got * 2, limit + 1));
        }
        const qint64 read = file.read(bytes.data() + got, bytes.size() - got);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        got += read;
    }
    if (got > limit)
        return std::nullopt;
    bytes.truncate(got);
    return bytes;
}
