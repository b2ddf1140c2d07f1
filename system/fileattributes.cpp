/*
 * Reads and changes a file's mode bits, and condenses a stat result into an identity that can be
 * compared. The write guard joins the two: it notes identity and mode at the start, and restores
 * the mode at the end only if the path still leads to that file.
 */
#include "system/fileattributes.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
FileIdentity identityOf(const struct stat &status)
{
    // The change time is left out, so a chmod does not alter the identity. Seconds and nanoseconds
    // form one number: 2 s and 5 ns give 2000000005.
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}
} // namespace

bool isReadOnlyFile(const QString &path)
{
    return !(QFile::permissions(path) & QFileDevice::WriteOwner);
}

bool setNormalAttributes(const QString &path)
{
    const QFileDevice::Permissions now = QFile::permissions(path);
    return QFile::setPermissions(path, now | QFileDevice::WriteOwner);
}

NormalAttributesForWrite::NormalAttributesForWrite(const QString &path) : path(path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    identity = identityOf(status);
    // Drops the file type and keeps the rest: 0100444 becomes 0444.
    mode = status.st_mode & 07777;
    setNormalAttributes(path);
}

NormalAttributesForWrite::~NormalAttributesForWrite()
{
    // Two empty optionals compare equal, so `identity` is tested first.
    if (identity && fileIdentity(path) == identity)
        ::chmod(QFile::encodeName(path).constData(), mode);
}

bool deleteFile(const QString &path)
{
    if (QFileInfo(path).isFile() && isReadOnlyFile(path))
        return false;
    return QFile::remove(path);
}

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> openFileIdentity(int descriptor)
{
    struct stat status { };
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return identityOf(status);
}
