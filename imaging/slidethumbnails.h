#pragma once

#include "imaging/sharedthumbnails.h"

#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The shared thumbnails as the slides use them: read where a slide is
// read, written on a thread of their own once no slide is being read, so
// that no slide waits for a PNG to be made nor shares a core with one.
// Safe to use from any thread.
class SlideThumbnails {
public:
    explicit SlideThumbnails(QString root = SharedThumbnails::defaultRoot());
    ~SlideThumbnails(); // waits for the writes queued

    const SharedThumbnails &cache() const { return cache_; }

    // Queues `prepare` to make the file's thumbnail of `sizeClass` off the
    // slide's thread (so scaling and turning it cost the slide nothing),
    // then writes it. Dropped when too many writes wait: a slide is worth
    // more than its thumbnail.
    void store(const ThumbnailSource &source, const ThumbnailClass &sizeClass,
        std::function<QImage()> prepare);
    // Queues the record that the file could not be decoded (or only in part).
    void storeFailure(const ThumbnailSource &source,
        SharedThumbnails::Failure kind = SharedThumbnails::Failure::Undecodable);

    // Waits until every queued write is done.
    void waitForWrites();

    // Held while a slide is read: the writes wait for the last to end.
    class Reading {
    public:
        explicit Reading(SlideThumbnails *thumbnails);
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

    private:
        SlideThumbnails *thumbnails_;
    };

private:
    bool queue(std::function<void()> write);
    void waitForNoReading();

    SharedThumbnails cache_;
    QThreadPool writes_;
    std::atomic<int> waiting_ {0};
    std::mutex readingLock_;
    std::condition_variable readingsEnded_;
    int readings_ = 0;
};
