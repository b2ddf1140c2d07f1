// Following a folder's files as other programs change them.
#include "browser/folderwatch.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
// A burst of changes is read at the latest this long after its first one.
constexpr qint64 kLongestWaitMs = 500;

qint64 modifiedMs(const FolderEntry &entry)
{
    return entry.modifiedNs == FolderEntry::kUnknown ? entry.modifiedNs
                                                     : entry.modifiedNs / 1000000;
}

// What is not known of one side is taken to be as on the other.
bool sameState(const FolderEntry &a, const FolderEntry &b)
{
    return a.size == b.size && a.regular == b.regular
        && (a.modifiedNs == FolderEntry::kUnknown || b.modifiedNs == FolderEntry::kUnknown
            || modifiedMs(a) == modifiedMs(b))
        && (a.inode == 0 || b.inode == 0 || (a.inode == b.inode && a.device == b.device));
}

// Fills in what `into` did not know from `from`, the same file read again.
void learn(FolderEntry &into, const FolderEntry &from)
{
    if (into.modifiedNs == FolderEntry::kUnknown)
        into.modifiedNs = from.modifiedNs;
    if (into.inode == 0) {
        into.inode = from.inode;
        into.device = from.device;
    }
}

struct FileKey {
    quint64 device;
    quint64 inode;
    bool operator==(const FileKey &) const = default;
};

size_t qHash(const FileKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.device, key.inode);
}
} // namespace

FolderListing::FolderListing(std::vector<FolderEntry> known)
{
    seen.reserve(qsizetype(known.size()));
    reported.reserve(qsizetype(known.size()));
    for (FolderEntry &entry : known) {
        // Known before the watch: settled long ago.
        seen.insert(entry.name, Seen {entry, std::numeric_limits<qint64>::min() / 2});
        reported.insert(entry.name, std::move(entry));
    }
}

FolderListing::Changes FolderListing::update(std::vector<FolderEntry> entries, qint64 nowMs)
{
    Changes out;
    QHash<QString, Seen> now;
    now.reserve(qsizetype(entries.size()));
    for (FolderEntry &entry : entries) {
        const QString name = entry.name;
        now.insert(name, Seen {std::move(entry), nowMs});
    }
    // A file renamed keeps the time it has stood still, so its old name and
    // its new one are reported together.
    // One known only by name and size until the folder's first reading is
    // matched by its size.
    QHash<FileKey, Seen> vanished;
    QHash<qint64, Seen> vanishedUnread;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (!now.contains(it.key())) {
            out.moved = true;
            if (it->entry.inode != 0)
                vanished.insert(FileKey {it->entry.device, it->entry.inode}, it.value());
            else
                vanishedUnread.insert(it->entry.size, it.value());
        }
    }
    for (auto it = now.begin(); it != now.end(); ++it) {
        FolderEntry &entry = it->entry;
        const auto before = seen.constFind(it.key());
        if (before != seen.cend() && sameState(before->entry, entry)) {
            it->since = before->since;
        } else {
            out.moved = true;
            const auto renamed = before == seen.cend()
                ? vanished.constFind(FileKey {entry.device, entry.inode})
                : vanished.cend();
            const auto unread = before == seen.cend() ? vanishedUnread.constFind(entry.size)
                                                      : vanishedUnread.cend();
            if (renamed != vanished.cend() && sameState(renamed->entry, entry))
                it->since = renamed->since;
            else if (unread != vanishedUnread.cend() && sameState(unread->entry, entry))
                it->since = unread->since;
        }
        // Only a regular file grows; anything else is reported as it is.
        if (entry.regular && nowMs - it->since < kSettleMs) {
            const qint64 wait = it->since + kSettleMs - nowMs;
            out.recheckInMs = out.recheckInMs < 0 ? wait : std::min(out.recheckInMs, wait);
            continue;
        }
        const auto shown = reported.find(it.key());
        if (shown == reported.end()) {
            reported.insert(it.key(), entry);
            out.changed.push_back(entry);
        } else if (!sameState(*shown, entry)) {
            *shown = entry;
            out.changed.push_back(entry);
        } else {
            learn(*shown, entry);
        }
    }
    for (auto it = reported.begin(); it != reported.end();) {
        if (now.contains(it.key())) {
            ++it;
            continue;
        }
        out.removed << it.key();
        it = reported.erase(it);
    }
    seen = std::move(now);
    return out;
}

FolderWatch::FolderWatch(QObject *parent)
    : QObject(parent),
      watcher(new QFileSystemWatcher(this)),
      quiet(new QTimer(this)),
      recheck(new QTimer(this)),
      pool(std::make_unique<QThreadPool>())
{
    clock.start();
    pool->setMaxThreadCount(1); // one reading at a time, in order
    quiet->setSingleShot(true);
    recheck->setSingleShot(true);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
        if (path == watched)
            noteChange();
    });
    connect(quiet, &QTimer::timeout, this, &FolderWatch::read);
    connect(recheck, &QTimer::timeout, this, &FolderWatch::read);
}

FolderWatch::~FolderWatch()
{
    // A reading under way reports to this object: it ends first.
    pool->waitForDone();
}

void FolderWatch::watch(const QString &folder, std::vector<FolderEntry> listed)
{
    ++generation; // a reading under way was of the folder as it was before
    listing = std::make_shared<FolderListing>(std::move(listed));
    quiet->stop();
    recheck->stop();
    readAgain = false;
    if (folder == watched && watcher->directories().contains(folder))
        return;
    if (!watched.isEmpty() && watcher->directories().contains(watched))
        watcher->removePath(watched);
    watched = folder;
    if (!folder.isEmpty() && !watcher->addPath(folder))
        watched.clear(); // not a folder now: nothing to follow
    // What changed while the caller read it, and the files' identities, so
    // a rename is known as one from the start.
    read();
}

void FolderWatch::noteChange()
{
    const qint64 now = clock.elapsed();
    if (!quiet->isActive())
        firstChangeMs = now;
    // A folder that keeps changing is still read every so often.
    if (now - firstChangeMs < kLongestWaitMs)
        quiet->start(debounceMs);
}

void FolderWatch::read()
{
    if (watched.isEmpty())
        return;
    if (reading) {
        readAgain = true;
        return;
    }
    reading = true;
    recheck->stop();
    pool->start([this, folder = watched, listing = listing, gen = generation, clock = clock] {
        auto entries = readFolder(folder);
        FolderListing::Changes changes;
        if (entries)
            changes = listing->update(std::move(*entries), clock.elapsed());
        QMetaObject::invokeMethod(
            this,
            [this, gen, changes = std::move(changes), exists = entries.has_value()] {
                finished(gen, changes, exists);
            },
            Qt::QueuedConnection);
    });
}

void FolderWatch::finished(quint64 gen, const FolderListing::Changes &changes, bool exists)
{
    reading = false;
    if (gen == generation && !watched.isEmpty()) {
        if (!exists) {
            watch(QString(), {});
            emit gone();
            return;
        }
        if (!changes.changed.empty() || !changes.removed.isEmpty())
            emit changed(changes.changed, changes.removed);
        // The signals of a busy folder may have been dropped: one more
        // reading once it is quiet confirms the last one.
        if (changes.moved && !quiet->isActive())
            quiet->start(debounceMs);
        if (changes.recheckInMs >= 0 && !quiet->isActive())
            recheck->start(int(std::max<qint64>(changes.recheckInMs, 1)));
    }
    if (readAgain) {
        readAgain = false;
        read();
    }
}

std::optional<std::vector<FolderEntry>> FolderWatch::readFolder(const QString &folder)
{
    const int dirFd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    while (const dirent *item = ::readdir(dir)) {
        const char *name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st { };
        FolderEntry entry;
        entry.name = QFile::decodeName(name);
        // Links followed, as the list shows what they lead to; a dangling
        // one is listed as no file.
        if (::fstatat(dirFd, name, &st, 0) == 0) {
            if (S_ISDIR(st.st_mode))
                continue; // as the scan, which lists no folders
            entry.size = st.st_size;
            entry.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            entry.regular = S_ISREG(st.st_mode);
            entry.device = st.st_dev;
            entry.inode = st.st_ino;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}
