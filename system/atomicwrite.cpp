#include "system/atomicwrite.h"

#include "system/fileattributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char kTemporaryPrefix[] = ".bw";
constexpr int kRandomLetters = 6;

// Whether `name` is one createTemporary makes: the prefix, then exactly six
// of its letters.
bool isTemporaryName(const char *name)
{
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    if (std::strlen(name) != prefix + kRandomLetters
        || std::strncmp(name, kTemporaryPrefix, prefix) != 0)
        return false;
    for (const char *letter = name + prefix; *letter; ++letter) {
        if (!std::strchr(kLetters, *letter))
            return false;
    }
    return true;
}

// The file a write to `path` replaces: a symbolic link's final target, so
// the link stays a link.
QString finalTarget(const QString &path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

// Creates a new file of a short random name in `folder` and returns its
// descriptor, or -1. The name is short whatever the final one, so a file
// whose name is as long as the file system allows still gets its
// temporary; O_EXCL never takes over a file that is there already.
int createTemporary(const QString &folder, QByteArray &name)
{
    const QByteArray base = QFile::encodeName(folder) + '/' + kTemporaryPrefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base;
        for (int i = 0; i < kRandomLetters; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Puts the data in place of `target`: filled, on the disk, then renamed
// over it. Returns false, with the temporary gone, when any step fails.
bool fillAndReplace(int fd, const QByteArray &temporary, const QString &target,
    const std::function<bool(QIODevice &)> &fill, const FileIdentity *replaces)
{
    // The new file keeps the permissions of the one it replaces; a new one
    // gets the user's usual ones (0666 less the umask, from the open).
    struct stat old { };
    if (::stat(QFile::encodeName(target).constData(), &old) == 0
        && ::fchmod(fd, old.st_mode & 07777) != 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return false;
    file.setObjectName(target);
    if (!fill(file) || !file.flush() || ::fsync(fd) != 0)
        return false;
    file.close();
    if (replaces && fileIdentity(target) != *replaces)
        return false;
    return ::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0;
}
} // namespace

bool writeFileAtomically(
    const QString &path, const std::function<bool(QIODevice &)> &fill, const FileIdentity *replaces)
{
    const QString target = finalTarget(path);
    if (replaces && fileIdentity(target) != *replaces)
        return false;
    const QFileInfo existing(target);
    if (existing.isDir() || (existing.isFile() && isReadOnlyFile(target)))
        return false;
    // A folder that is gone is not made again: the write fails.
    QByteArray temporary;
    const int fd = createTemporary(existing.absolutePath(), temporary);
    if (fd < 0)
        return false;
    const bool done = fillAndReplace(fd, temporary, target, fill, replaces);
    ::close(fd);
    if (!done)
        ::unlink(temporary.constData());
    return done;
}

int removeStaleTemporaries(const QString &folder)
{
    // Everything is judged and removed through the folder's descriptor, so
    // a folder renamed or replaced meanwhile is not reached by its name.
    const int folderFd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    DIR *entries = ::fdopendir(folderFd);
    if (!entries) {
        ::close(folderFd);
        return 0;
    }
    constexpr time_t kStaleSeconds = 60;
    const time_t staleBefore = std::time(nullptr) - kStaleSeconds;
    int removed = 0;
    while (const dirent *entry = ::readdir(entries)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat status { };
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
            || status.st_mtime >= staleBefore)
            continue;
        // Removing a name never follows a link, should one take its place
        // meanwhile: at worst that link is gone.
        if (::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(entries); // closes folderFd too
    return removed;
}

bool writeWhole(QIODevice &device, const QByteArray &bytes)
{
    return device.write(bytes) == bytes.size();
}
