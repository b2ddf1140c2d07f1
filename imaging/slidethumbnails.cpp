#include "imaging/slidethumbnails.h"

#include <QThread>

namespace {
// Each waiting write holds its slide's decoded picture, up to a megabyte or
// so; the writer keeps up with the decoders many times over, so this is
// reached only when the disk stalls.
constexpr int kMostWaitingWrites = 64;
} // namespace

SlideThumbnails::SlideThumbnails(QString root) : cache_(std::move(root))
{
    writes_.setMaxThreadCount(1);
    writes_.setThreadPriority(QThread::LowPriority);
}

SlideThumbnails::~SlideThumbnails()
{
    writes_.waitForDone();
}

bool SlideThumbnails::queue(std::function<void()> write)
{
    if (waiting_.fetch_add(1) >= kMostWaitingWrites) {
        --waiting_;
        return false;
    }
    writes_.start([this, write = std::move(write)] {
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
    queue([cache = cache_, source, sizeClass, prepare = std::move(prepare)] {
        const QImage thumbnail = prepare();
        if (!thumbnail.isNull())
            cache.store(source, sizeClass, thumbnail);
    });
}

void SlideThumbnails::storeFailure(const ThumbnailSource &source)
{
    queue([cache = cache_, source] { cache.storeFailure(source); });
}

void SlideThumbnails::waitForWrites()
{
    writes_.waitForDone();
}
