#pragma once

#include "imaging/pictureformat.h"
#include "system/fileattributes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

// One picture decoded ahead, on a worker thread, for the step the user
// is likely to take next. It sees no window: a path, a scale and a buffer
// in, the decoded picture out. Kept only while its file is unchanged.
class ReadAhead {
public:
    ReadAhead();
    ~ReadAhead();

    // Decodes `path`, a file of `format`, at 1/denominator into `buffer`
    // (reused when the size fits), in place of anything read ahead before,
    // upright by its tag when `upright`.
    void start(const PictureFormat &format, const QString &path, int denominator, QImage buffer,
        bool upright = true);
    bool holds(const QString &path, int denominator) const;
    // The picture read ahead for this file and scale, when the path still
    // leads to the file read, unchanged (its identity); waits for a decode
    // that is under way rather than decoding again. nullopt otherwise, and
    // whenever the decode failed: the caller reads the file itself and
    // reports it as usual.
    std::optional<ViewPicture> take(const QString &path, int denominator);
    // Gives up what was read ahead and hands back its buffer, for work that
    // needs one more than the read-ahead is worth (a turn of a large photo).
    QImage release();
    void waitForDone();

private:
    void abandon(); // the picture under way is wanted no more
    struct Job {
        QString path;
        int denominator = 8;
        std::optional<ViewPicture> result;
        std::shared_future<void> done;
        std::atomic<bool> stop {false}; // no one will take it: give up the decode
    };
    std::shared_ptr<Job> job;
    QThreadPool worker;
};
