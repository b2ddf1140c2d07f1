#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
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

    // The copy of `source` for drawing at `size` device pixels when it is
    // ready, marked with the device pixel ratio `dpr` it is drawn at;
    // otherwise a null image, and the copy is on its way unless `source` is not
    // wanted at that size. A copy for another picture or size is let go.
    QImage at(const QImage &source, QSize size, qreal dpr = 1.0);
    // The same for the part `region` of `source` (a zoomed picture's part in
    // sight), averaged down to `size`, which the caller has found smaller.
    QImage part(const QImage &source, QRect region, QSize size, qreal dpr);
    // The region and size of the copy made or under way; empty for none.
    QRect region() const { return pending.size.isEmpty() ? madeFor.region : pending.region; }
    QSize size() const { return pending.size.isEmpty() ? madeFor.size : pending.size; }
    // Lets go of the copy and of any scaling not yet started.
    void forget();

signals:
    // A copy made on a worker thread is ready for the picture and size
    // last asked for.
    void ready();

private:
    struct Key {
        qint64 source = 0;
        QRect region;
        QSize size;
        qreal dpr = 1.0;
        bool operator==(const Key &) const = default;
    };
    QImage made(const QImage &source, Key key);
    void start(const QImage &source, Key key);
    void deliver(Key key, QImage copy);

    std::unique_ptr<QThreadPool> pool; // made when a large picture first comes
    Key madeFor;
    QImage copy;
    Key pending; // the copy a worker is making or will make; none when empty
};
