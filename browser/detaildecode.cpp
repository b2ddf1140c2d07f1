/*
 * Decodes on one worker thread and posts the picture back as a queued call; a shared job links
 * both sides, its flag stopping the worker and its address telling a stale result from the current
 * one.
 */
#include "browser/detaildecode.h"

DetailDecode::DetailDecode(QObject *parent) : QObject(parent)
{
    worker.setMaxThreadCount(1); // a full-size photo at a time
}

DetailDecode::~DetailDecode()
{
    cancel();
    // The task holds a bare pointer to this object, so it must end first.
    worker.waitForDone();
}

void DetailDecode::start(
    const PictureFormat &format, const QString &path, bool upright, qint64 forImage, QImage buffer)
{
    cancel();
    auto next = std::make_shared<Job>();
    next->forImage = forImage;
    job = next;
    // The format is captured by reference and must outlive the decode.
    worker.start([this, next, &format, path, upright, buffer = std::move(buffer)]() mutable {
        ViewDecode request;
        request.upright = upright;
        request.into = &buffer;
        request.stop = &next->stop;
        std::optional<ViewPicture> picture;
        if (!next->stop)
            picture = format.decode(path, request);
        if (next->stop)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, next, picture = std::move(picture)]() mutable {
                finish(next, std::move(picture));
            },
            Qt::QueuedConnection);
    });
}

void DetailDecode::cancel()
{
    // Drops a task still queued; one already running only sees the flag.
    worker.clear();
    if (job)
        job->stop = true;
    job.reset();
}

void DetailDecode::finish(const std::shared_ptr<Job> &finished, std::optional<ViewPicture> picture)
{
    if (finished != job)
        return; // cancelled or replaced since
    // Cleared before the callback, so a start() made from done keeps its new job.
    job.reset();
    // A picture only in part, or none, leaves the enlarged one shown.
    if (picture && !picture->partial && done)
        done(finished->forImage, std::move(*picture));
}
