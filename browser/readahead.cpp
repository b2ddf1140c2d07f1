#include "browser/readahead.h"

ReadAhead::ReadAhead()
{
    worker.setMaxThreadCount(1); // one picture at a time: it holds a large buffer
}

ReadAhead::~ReadAhead()
{
    // A closing window does not wait for a large picture to decode whole.
    abandon();
    waitForDone();
}

void ReadAhead::abandon()
{
    if (job)
        job->stop = true;
}

void ReadAhead::start(
    const PictureFormat &format, const QString &path, int denominator, QImage buffer, bool upright)
{
    worker.clear(); // one queued behind a running decode is not wanted any more
    abandon();
    auto next = std::make_shared<Job>();
    next->path = path;
    next->denominator = denominator;
    auto task = std::make_shared<std::packaged_task<void()>>(
        [current = next.get(), &format, buffer = std::move(buffer), upright]() mutable {
            // The file's identity is taken as it is opened, before reading,
            // so a change made while it is read shows as a change.
            ViewDecode request;
            request.denominator = current->denominator;
            request.upright = upright;
            request.into = &buffer;
            request.stop = &current->stop;
            current->result = format.decode(current->path, request);
        });
    next->done = task->get_future().share();
    job = next;
    worker.start([task, keep = next] { (*task)(); });
}

bool ReadAhead::holds(const QString &path, int denominator) const
{
    return job && job->path == path && job->denominator == denominator;
}

std::optional<ViewPicture> ReadAhead::take(const QString &path, int denominator)
{
    if (!holds(path, denominator))
        return std::nullopt;
    const std::shared_ptr<Job> taken = std::move(job);
    job.reset();
    taken->done.wait(); // the latest job is never cleared from the queue
    // Replaced, changed or made a link to another file since: not this one's.
    if (!taken->result || fileIdentity(path) != taken->result->identity)
        return std::nullopt;
    return std::move(taken->result);
}

QImage ReadAhead::release()
{
    if (!job)
        return {};
    const std::shared_ptr<Job> taken = std::move(job);
    job.reset();
    taken->done.wait();
    return taken->result ? std::move(taken->result->picture.image) : QImage();
}

void ReadAhead::waitForDone()
{
    worker.waitForDone();
}
