#include "imaging/fittedcopy.h"

#include "imaging/iccprofile.h"

#include <QThreadPool>

namespace {
// Qt's smooth downscale averages every source pixel a target pixel covers.
// Colours are converted after it, so only the pixels drawn cost anything.
QImage scaledDown(const QImage &source, QRect region, QSize size, qreal dpr)
{
    const QImage piece = region == source.rect() ? source : source.copy(region);
    QImage copy = size == piece.size()
        ? piece.copy()
        : piece.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    copy.setColorSpace(source.colorSpace());
    convertToSrgb(copy);
    // Drawn at the device pixels it was made for, never scaled again.
    copy.setDevicePixelRatio(dpr);
    return copy;
}

bool shrinks(const QImage &source, QSize size)
{
    return source.width() > size.width() || source.height() > size.height();
}
} // namespace

FittedCopy::FittedCopy(QObject *parent) : QObject(parent) { }

FittedCopy::~FittedCopy()
{
    // A running scale posts its copy to this object, so it must end first.
    if (pool) {
        pool->clear();
        pool->waitForDone();
    }
}

bool FittedCopy::wanted(const QImage &source, QSize size)
{
    return !source.isNull() && !size.isEmpty()
        && (shrinks(source, size) || needsSrgbConversion(source));
}

QImage FittedCopy::at(const QImage &source, QSize size, qreal dpr)
{
    if (!wanted(source, size)) {
        if (!copy.isNull() || !pending.size.isEmpty())
            forget();
        return {};
    }
    // Not shrunk, a picture in another colour space is converted at its own size.
    return made(source,
        {source.cacheKey(), source.rect(), shrinks(source, size) ? size : source.size(), dpr});
}

QImage FittedCopy::part(const QImage &source, QRect region, QSize size, qreal dpr)
{
    region &= source.rect();
    if (region.isEmpty() || size.isEmpty())
        return {};
    return made(source, {source.cacheKey(), region, size, dpr});
}

QImage FittedCopy::made(const QImage &source, Key key)
{
    if (madeFor == key)
        return copy;
    copy = QImage();
    madeFor = {};
    if (qint64(key.region.width()) * key.region.height() <= kScaledAtOnce) {
        pending = {};
        copy = scaledDown(source, key.region, key.size, key.dpr);
        madeFor = key;
        return copy;
    }
    if (pending != key)
        start(source, key);
    return {};
}

void FittedCopy::forget()
{
    copy = QImage();
    madeFor = {};
    pending = {};
    if (pool)
        pool->clear();
}

void FittedCopy::start(const QImage &source, Key key)
{
    if (!pool) {
        // One thread: only the newest request matters, and the slides'
        // decoding keeps the other cores busy.
        pool = std::make_unique<QThreadPool>();
        pool->setMaxThreadCount(1);
    }
    pool->clear(); // a scale not yet begun is for a picture or size gone by
    pending = key;
    pool->start([this, picture = QImage(source), key]() mutable {
        QImage scaled = scaledDown(picture, key.region, key.size, key.dpr);
        // Let go of the picture now: its buffer is reused only once no one
        // else holds it.
        picture = QImage();
        QMetaObject::invokeMethod(
            this, [this, key, scaled]() { deliver(key, scaled); }, Qt::QueuedConnection);
    });
}

void FittedCopy::deliver(Key key, QImage made)
{
    if (key != pending)
        return; // another picture or size was asked for since
    pending = {};
    madeFor = key;
    copy = std::move(made);
    emit ready();
}
