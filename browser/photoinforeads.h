#pragma once

#include "imaging/photoinfo.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

// Reads what a photo says of itself on a worker thread, for a window that
// must not wait on a large file: only the newest request is answered, on the
// thread that asked. It sees no window.
class PhotoInfoReads : public QObject {
public:
    explicit PhotoInfoReads(QObject *parent = nullptr);
    ~PhotoInfoReads() override;

    // Reads `path` in place of any read under way and gives the result to
    // `done` (nullopt for a file that cannot be read).
    void read(const QString &path, std::function<void(std::optional<PhotoInfo>)> done);
    void cancel();

private:
    struct Job {
        std::atomic<bool> stop {false};
    };
    std::shared_ptr<Job> job;
    QThreadPool worker;
};
