#include "imaging/pictureanimation.h"

#include "imaging/formats/qtreader.h"
#include "imaging/picturefile.h"

std::unique_ptr<PictureAnimation> PictureAnimation::open(
    const QString &path, const QByteArray &qtName, bool upright)
{
    std::unique_ptr<PictureAnimation> animation(new PictureAnimation(path, qtName, upright));
    // The first frame is on show already: only its delay is wanted.
    QImage first;
    if (!animation->start() || !animation->reader->supportsAnimation()
        || animation->reader->imageCount() < 2 || !animation->readFrame(&first))
        return nullptr;
    animation->loops = animation->reader->loopCount();
    return animation;
}

PictureAnimation::PictureAnimation(const QString &path, const QByteArray &qtName, bool upright)
    : path(path), qtName(qtName), upright(upright)
{
}

PictureAnimation::~PictureAnimation() = default;

bool PictureAnimation::start()
{
    reader.reset();
    file = openPictureFile(path);
    if (!file)
        return false;
    reader = std::make_unique<QImageReader>(file.get(), qtName);
    // Every frame is bounded by the header as the first one is.
    const auto header = qtHeaderOf(*reader, upright);
    if (!header)
        return false;
    orientation = header->orientation;
    frameBound = header->size;
    return true;
}

bool PictureAnimation::readFrame(QImage *image)
{
    if (!reader->canRead())
        return false;
    QImage frame = asQtFrame(reader->read());
    if (frame.isNull() || frame.width() > frameBound.width() || frame.height() > frameBound.height()
        || !makeQtUpright(frame, orientation))
        return false;
    const int delay = reader->nextImageDelay();
    frameDelay = delay < kShortestDelayMs ? kShortDelayMs : delay;
    *image = std::move(frame);
    return true;
}

std::optional<QImage> PictureAnimation::next()
{
    QImage frame;
    if (readFrame(&frame))
        return frame;
    // The end of one play: from the first frame again while it loops. Not
    // every reader can jump back, so the file is opened anew.
    ++played;
    if (loops != -1 && played > loops)
        return std::nullopt;
    if (!start() || !readFrame(&frame))
        return std::nullopt;
    return frame;
}
