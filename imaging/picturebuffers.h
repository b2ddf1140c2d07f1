#pragma once

#include <QImage>

#include <vector>

// A few large picture buffers kept for reuse. A freshly allocated buffer of
// a camera photo costs more in page faults than decoding into it, so the
// pictures a window lets go of come back here and the next decode or turn of
// the same size writes into one of them.
class PictureBuffers {
public:
    // A buffer of this size and format: a kept one nobody else holds, or new.
    QImage take(QSize size, QImage::Format format);
    // Keeps `image` for reuse; the oldest kept one goes when there are too many.
    void giveBack(QImage image);

private:
    static constexpr std::size_t kKept = 3;
    std::vector<QImage> kept;
};
