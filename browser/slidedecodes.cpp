/*
 * Runs picture decodes on a thread pool and hands each finished one over once. A job goes from
 * start() to a worker, returns through a queued call to deliver(), and waits in ready until take()
 * moves it out. Workers do not touch the pending and ready tables; they share only the two atomics
 * that cancel() changes to void older work.
 */
#include "browser/slidedecodes.h"

#include <QCoreApplication>
#include <QThread>

SlideDecodes::SlideDecodes(QObject *parent) : QObject(parent)
{
    workers.setMaxThreadCount(std::max(QThread::idealThreadCount(), 1));
}

SlideDecodes::~SlideDecodes()
{
    cancel();
    workers.waitForDone(); // no worker may post to a window that is gone
}

QString SlideDecodes::key(const QString &path, QSize slideSize)
{
    // A path cannot contain the null character, so path and size never run together; one file at
    // 160x120 and at 320x240 has two keys.
    return path + QChar(0) + QString::number(slideSize.width()) + u'x'
        + QString::number(slideSize.height());
}

void SlideDecodes::cancel()
{
    workers.clear();
    ++run;
    liveRun->store(run);
    stopRun->store(true);
    // Old jobs hold the previous flag, which stays true; setting that same flag back to false
    // would let them carry on.
    stopRun = std::make_shared<std::atomic<bool>>(false);
    pending.clear();
    ready.clear();
}

void SlideDecodes::start(const std::vector<Job> &jobs, const Reader &read)
{
    cancel();
    for (const Job &job : jobs) {
        const QString name = key(job.path, job.slideSize);
        if (pending.contains(name))
            continue;
        pending.insert(name);
        workers.start([this, live = liveRun, stop = stopRun, thisRun = run, job, name, read] {
            if (live->load() != thisRun)
                return; // cancelled before it began
            SlidePicture picture {SlidePicture::Outcome::Unreadable, {}};
            try {
                picture = read(job.path, job.slideSize, *stop);
            } catch (const std::exception &) {
                // Out of memory on a huge file: a gap, as for a file that
                // cannot be read, and the run goes on.
            }
            QMetaObject::invokeMethod(
                this,
                [this, thisRun, name, picture = std::move(picture)]() mutable {
                    deliver(thisRun, name, std::move(picture));
                },
                Qt::QueuedConnection);
        });
    }
}

void SlideDecodes::deliver(int decodedRun, const QString &name, SlidePicture picture)
{
    if (decodedRun != run || !pending.remove(name))
        return; // for a run that was replaced
    ready.insert(name, std::move(picture));
}

SlideDecodes::State SlideDecodes::state(const QString &path, QSize slideSize) const
{
    const QString name = key(path, slideSize);
    if (ready.contains(name))
        return State::Ready;
    return pending.contains(name) ? State::Pending : State::Absent;
}

std::optional<SlidePicture> SlideDecodes::take(const QString &path, QSize slideSize)
{
    const auto found = ready.find(key(path, slideSize));
    if (found == ready.end())
        return std::nullopt;
    SlidePicture picture = std::move(*found);
    ready.erase(found);
    return picture;
}

void SlideDecodes::waitForDone()
{
    workers.waitForDone();
    // The idle workers' results may still be posted events at this point; sending them now runs
    // deliver(), so state() can answer Ready on return.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
