#pragma once

#include "imaging/slidepicture.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Decodes the slides of a run ahead of the timer that places them, on
// worker threads, in run order. Workers see no window: a path and a size
// in, a picture out. Results come back on the window's thread; those of a
// cancelled run are dropped, so a slide never shows a picture it did not ask
// for, and its decodes under way are told to stop, so a closing window does
// not wait for them.
class SlideDecodes : public QObject {
    Q_OBJECT
public:
    // `stop` turns true once the run is cancelled.
    using Reader = std::function<SlidePicture(
        const QString &path, QSize slideSize, const std::atomic<bool> &stop)>;
    struct Job {
        QString path;
        QSize slideSize;
    };
    enum class State { Absent, Pending, Ready };

    explicit SlideDecodes(QObject *parent = nullptr);
    ~SlideDecodes() override;

    // Queues these decodes after dropping everything queued or decoded before.
    void start(const std::vector<Job> &jobs, const Reader &read);
    // Drops what is queued, and the results of decodes under way.
    void cancel();
    State state(const QString &path, QSize slideSize) const;
    // The decoded picture, handed over once; nullopt unless it is ready.
    std::optional<SlidePicture> take(const QString &path, QSize slideSize);
    // Waits until the workers are idle and takes in their results.
    void waitForDone();

private:
    static QString key(const QString &path, QSize slideSize);
    void deliver(int run, const QString &key, SlidePicture picture);

    QThreadPool workers;
    std::shared_ptr<std::atomic<int>> liveRun = std::make_shared<std::atomic<int>>(0);
    // The current run's; set and replaced by a fresh one when it is cancelled.
    std::shared_ptr<std::atomic<bool>> stopRun = std::make_shared<std::atomic<bool>>(false);
    int run = 0;
    QSet<QString> pending;
    QHash<QString, SlidePicture> ready;
};
