/*
 * Turns a file into one sortable number, for a single path at once or for a whole list on a thread
 * pool. start() cuts the list into chunks whose jobs write to separate places of a shared Run; the
 * last job to end posts finish(), which passes the keys by name to the callback. Jobs and posted
 * calls hold the Run themselves, so cancel() can let go of it at once.
 */
#include "browser/sortkeys.h"

#include "imaging/photoinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <limits>

namespace {
// Files per job: small enough for the threads to share the work evenly,
// large enough that queueing costs nothing beside the reading.
constexpr int kChunk = 64;
} // namespace

qint64 sortKeyOf(const QString &path, SortKey key, const QTimeZone &zone)
{
    if (key == SortKey::DateTaken) {
        if (const auto taken = readDateTaken(path, zone))
            return taken->toMSecsSinceEpoch();
    }
    // stat itself: QFileInfo's times are local times, each a locked mktime.
    struct stat file { };
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return std::numeric_limits<qint64>::min(); // gone since it was listed
    if (key == SortKey::Size)
        return qint64(file.st_size);
    // 12 s and 345678901 ns give 12345, the same millisecond scale as a date taken.
    return qint64(file.st_mtim.tv_sec) * 1000 + file.st_mtim.tv_nsec / 1000000;
}

qint64 sortKeyOf(const QString &path, SortKey key)
{
    // The other keys never look at the zone, so an empty one will do.
    return sortKeyOf(
        path, key, key == SortKey::DateTaken ? QTimeZone::systemTimeZone() : QTimeZone());
}

qint64 modifiedKeyOf(const QFileInfo &entry)
{
    // stat again, as above: cheaper than QFileInfo's local time.
    return sortKeyOf(entry.filePath(), SortKey::Modified, QTimeZone());
}

struct SortKeys::Run {
    QStringList names;
    std::vector<qint64> keys;
    std::function<void(QHash<QString, qint64>)> done;
    std::atomic<int> chunksLeft {0};
    std::atomic<bool> stop {false};
};

SortKeys::SortKeys(QObject *parent) : QObject(parent) { }

SortKeys::~SortKeys()
{
    cancel();
    pool.waitForDone();
}

void SortKeys::start(const QString &folder, const QStringList &names, SortKey key,
    std::function<void(QHash<QString, qint64>)> done)
{
    cancel();
    auto next = std::make_shared<Run>();
    next->names = names;
    next->keys.assign(std::size_t(names.size()), 0);
    next->done = std::move(done);
    run = next;
    // Rounds up: 130 names make 3 chunks, the last holding only names 128 and 129.
    const int chunks = (int(names.size()) + kChunk - 1) / kChunk;
    if (chunks == 0) {
        QMetaObject::invokeMethod(
            this, [this, next] { finish(next); }, Qt::QueuedConnection);
        return;
    }
    // Set before the first job is queued, since a job may count down as soon as it is started.
    next->chunksLeft = chunks;
    const QDir place(folder);
    for (int chunk = 0; chunk < chunks; ++chunk) {
        pool.start([this, next, place, key, chunk] {
            const int end = std::min(int(next->names.size()), (chunk + 1) * kChunk);
            const QTimeZone zone = QTimeZone::systemTimeZone(); // per job: reentrant only
            for (int i = chunk * kChunk; i < end && !next->stop; ++i)
                next->keys[std::size_t(i)] = sortKeyOf(place.filePath(next->names[i]), key, zone);
            // fetch_sub gives the value before the subtraction, so exactly one job sees 1, after
            // every chunk has ended.
            if (next->chunksLeft.fetch_sub(1) == 1 && !next->stop)
                QMetaObject::invokeMethod(
                    this, [this, next] { finish(next); }, Qt::QueuedConnection);
        });
    }
}

void SortKeys::cancel()
{
    pool.clear();
    if (run)
        run->stop = true;
    run.reset();
}

void SortKeys::finish(const std::shared_ptr<Run> &finished)
{
    if (finished != run)
        return; // cancelled or replaced since
    // Cleared before the callback runs, so underWay() is already false there and a start() made
    // from it is kept.
    run.reset();
    QHash<QString, qint64> keys;
    keys.reserve(finished->names.size());
    for (int i = 0; i < finished->names.size(); ++i)
        keys.insert(finished->names[i], finished->keys[std::size_t(i)]);
    finished->done(std::move(keys));
}
