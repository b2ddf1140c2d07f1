/*
 * Keeps one job at a time on a pool of one thread; a newer request raises the old job's stop flag,
 * and answers return through the event loop.
 */
#include "browser/photoinforeads.h"

PhotoInfoReads::PhotoInfoReads(QObject *parent) : QObject(parent)
{
    worker.setMaxThreadCount(1);
}

PhotoInfoReads::~PhotoInfoReads()
{
    cancel();
    // The worker uses this object, so it has to end before the members go.
    worker.waitForDone();
}

void PhotoInfoReads::read(const QString &path, std::function<void(std::optional<PhotoInfo>)> done)
{
    cancel();
    auto next = std::make_shared<Job>();
    job = next;
    worker.start([this, next, path, done = std::move(done)] {
        std::optional<PhotoInfo> info = readPhotoInfo(path, &next->stop);
        if (next->stop)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, next, done, info = std::move(info)] {
                // The job may have been cancelled or replaced while its answer was queued.
                if (next == job) {
                    // Cleared before the call, so that `done` may start another read.
                    job.reset();
                    done(info);
                }
            },
            Qt::QueuedConnection);
    });
}

void PhotoInfoReads::cancel()
{
    worker.clear();
    if (job)
        job->stop = true;
    job.reset();
}
