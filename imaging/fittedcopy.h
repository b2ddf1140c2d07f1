#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>

class QThreadPool;

// A picture downscaled once, with an area filter, to the size it is drawn
// at, its colours converted to sRGB when it is in another colour space (a
// picture that is not shrunk is then converted at its own size). Sampling a
// large photo at every paint both costs a pass over it and shows moiré in
// fine detail; averaging it down once gives a copy that later paints just
// blit. A large picture is scaled on a worker thread and its copy comes back
// through ready(); a small one is scaled at once.
class FittedCopy : public QObject {
    Q_OBJECT
public:
    explicit FittedCopy(QObject *parent = nullptr);
    ~FittedCopy() override;

    // Pictures of at most this many pixels are scaled on the calling thread.
    static constexpr qint64 kScaledAtOnce = 1 << 20;

    // Whether drawing `source` at `size` shrinks it or its colours must be
    // converted, so it wants a copy.
    static bool wanted(const QImage &source, QSize size);

    // The copy of `source` for drawing at `size` when it is ready; otherwise
    // a null image, and the copy is on its way unless `source` is not wanted at
    // that size. A copy for another picture or size is let go.
    QImage at(const QImage &source, QSize size);
    // Lets go of the copy and of any scaling not yet started.
    void forget();

signals:
    // A copy made on a worker thread is ready for the picture and size
    // last asked for.
    void ready();

private:
    struct Key {
        qint64 source = 0;
        QSize size;
        bool operator==(const Key &) const = default;
    };
    void start(const QImage &source, Key key);
    void deliver(Key key, QImage copy);

    std::unique_ptr<QThreadPool> pool; // made when a large picture first comes
    Key madeFor;
    QImage copy;
    Key pending; // the copy a worker is making or will make; none when empty
};
