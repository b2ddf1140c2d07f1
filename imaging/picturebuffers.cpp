#include "imaging/picturebuffers.h"

QImage PictureBuffers::take(QSize size, QImage::Format format)
{
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        // Only a buffer no picture on screen still shares can be written.
        if (it->size() == size && it->format() == format && it->isDetached()) {
            QImage image = std::move(*it);
            kept.erase(it);
            return image;
        }
    }
    return QImage(size, format);
}

void PictureBuffers::giveBack(QImage image)
{
    if (image.isNull())
        return;
    // Two holders of one buffer may both hand it back; keep it once.
    for (const QImage &held : kept) {
        if (held.cacheKey() == image.cacheKey())
            return;
    }
    kept.push_back(std::move(image));
    if (kept.size() > kKept)
        kept.erase(kept.begin());
}
