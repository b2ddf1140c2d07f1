/*
 * Runs thumbnail writes one at a time on a low-priority thread, each starting only when no slide
 * is being read. store and storeFailure pack their work into jobs for queue, while Reading counts
 * the slides in progress and wakes the writer when the last ends. A thread must not wait for the
 * writes while it holds a Reading, or both would wait forever.
 */
#include "imaging/slidethumbnails.h"

#include <QThread>

namespace {
// Each waiting write holds a thumbnail, some 200 KB; the writes of a whole
// panorama wait for its slides.
constexpr int kMostWaitingWrites = 160;
} // namespace

SlideThumbnails::SlideThumbnails(QString root) : cache_(std::move(root))
{
    writes_.setMaxThreadCount(1);
    writes_.setThreadPriority(QThread::LowPriority);
}

SlideThumbnails::~SlideThumbnails()
{
    // The jobs use the lock, the condition and the counter, which are destroyed before the pool,
    // so its own destructor would wait too late.
    writes_.waitForDone();
}

bool SlideThumbnails::queue(std::function<void()> write)
{
    // fetch_add gives the count before this write: with 160 waiting, the next is refused and its
    // increment taken back. Counting first keeps racing threads from passing the limit together.
    if (waiting_.fetch_add(1) >= kMostWaitingWrites) {
        --waiting_;
        return false;
    }
    writes_.start([this, write = std::move(write)] {
        waitForNoReading();
        try {
            write();
        } catch (const std::exception &) {
            // Out of memory: the thumbnail is only left unwritten.
        }
        --waiting_;
    });
    return true;
}

void SlideThumbnails::store(
    const ThumbnailSource &source, const ThumbnailClass &sizeClass, std::function<QImage()> prepare)
{
    // The job outlives this call, so it carries its own copies.
    queue([cache = cache_, source, sizeClass, prepare = std::move(prepare)] {
        const QImage thumbnail = prepare();
        if (!thumbnail.isNull())
            cache.store(source, sizeClass, thumbnail);
    });
}

void SlideThumbnails::storeFailure(const ThumbnailSource &source, SharedThumbnails::Failure kind)
{
    queue([cache = cache_, source, kind] { cache.storeFailure(source, kind); });
}

SlideThumbnails::Reading::Reading(SlideThumbnails *thumbnails) : thumbnails_(thumbnails)
{
    if (!thumbnails_)
        return;
    const std::lock_guard lock(thumbnails_->readingLock_);
    ++thumbnails_->readings_;
}

SlideThumbnails::Reading::~Reading()
{
    if (!thumbnails_)
        return;
    const std::lock_guard lock(thumbnails_->readingLock_);
    if (--thumbnails_->readings_ == 0)
        thumbnails_->readingsEnded_.notify_all();
}

void SlideThumbnails::waitForNoReading()
{
    std::unique_lock lock(readingLock_);
    // Holds back only the start: a reading begun later does not interrupt a write under way.
    readingsEnded_.wait(lock, [this] { return readings_ == 0; });
}

void SlideThumbnails::waitForWrites()
{
    writes_.waitForDone();
}
