#pragma once

#include "imaging/sharedthumbnails.h"

#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <functional>

// The shared thumbnails as the slides use them: read where a slide is
// read, written on a thread of their own so that no slide waits for a PNG
// to be made. Safe to use from any thread.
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
    // Queues the record that the file could not be decoded.
    void storeFailure(const ThumbnailSource &source);

    // Waits until every queued write is done.
    void waitForWrites();

private:
    bool queue(std::function<void()> write);

    SharedThumbnails cache_;
    QThreadPool writes_;
    std::atomic<int> waiting_ {0};
};
