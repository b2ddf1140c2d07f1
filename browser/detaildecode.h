#pragma once

#include "imaging/pictureformat.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// The picture on view decoded again at full size, on a worker thread, for a
// zoom past what the scale it was shown at holds. It sees no window: a file
// in, the picture out through `done`, on the thread that started it.
class DetailDecode : public QObject {
public:
    explicit DetailDecode(QObject *parent = nullptr);
    ~DetailDecode() override;

    // Called with the picture decoded for the image `forImage` (a cache
    // key); never for a decode that failed or was cancelled.
    std::function<void(qint64 forImage, ViewPicture picture)> done;

    // Decodes `path`, a file of `format`, in place of any decode under way,
    // into `buffer` when its size fits.
    void start(const PictureFormat &format, const QString &path, bool upright, qint64 forImage,
        QImage buffer = {});
    // Whether a decode for `forImage` is under way.
    bool underWayFor(qint64 forImage) const { return job && job->forImage == forImage; }
    void cancel();

private:
    struct Job {
        qint64 forImage = 0;
        std::atomic<bool> stop {false};
    };
    void finish(const std::shared_ptr<Job> &finished, std::optional<ViewPicture> picture);

    std::shared_ptr<Job> job;
    QThreadPool worker;
};
