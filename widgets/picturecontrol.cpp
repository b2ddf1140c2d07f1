#include "widgets/picturecontrol.h"

#include "imaging/iccprofile.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// Below 100 % the copy covers the whole picture while it stays within a few
// rooms of pixels, so panning reuses it; past that, the part in sight and
// half a room around it.
constexpr int kWholeCopyRooms = 4;

QSize scaledSize(QRect region, double ex, double ey)
{
    return QSize(int(std::lround(region.width() * ex)), int(std::lround(region.height() * ey)))
        .expandedTo(QSize(1, 1));
}
} // namespace

PictureControl::PictureControl(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    connect(&fitted, &FittedCopy::ready, this, [this] {
        update();
        emit fittedCopyReady();
    });
    connect(&zoomedCopy, &FittedCopy::ready, this, qOverload<>(&QWidget::update));
}

Picture PictureControl::setPicture(Picture picture)
{
    const bool sameSize = !picture.isEmpty() && !shown.isEmpty() && picture.kind == shown.kind
        && picture.image.size() == shown.image.size();
    std::swap(shown, picture);
    fitted.forget();
    zoomedCopy.forget();
    detailed = QImage();
    if (zoomView && !sameSize) {
        zoomView.reset();
        emit zoomChanged();
    }
    if (AutoSize && !zoomView)
        fitToPicture();
    update();
    // Told before the old picture is handed back, so whoever shares it lets
    // go first and its buffer can be reused.
    emit pictureChanged();
    return picture;
}

void PictureControl::fitToPicture()
{
    if (!shown.isEmpty())
        resize(shown.image.size());
}

void PictureControl::setZoom(const ZoomView &view, QSize photoSize)
{
    zoomView = view;
    photo = photoSize;
    update();
    emit zoomChanged();
}

void PictureControl::clearZoom()
{
    if (!zoomView)
        return;
    zoomView.reset();
    zoomedCopy.forget();
    update();
    emit zoomChanged();
}

void PictureControl::setDetail(QImage image)
{
    detailed = std::move(image);
    zoomedCopy.forget();
    update();
}

QRect PictureControl::pictureRect() const
{
    if (shown.isEmpty())
        return {};
    if (zoomView)
        return QRectF(
            zoomView->origin, zoomview::drawnSize(photo, zoomView->scale, devicePixelRatioF()))
            .toAlignedRect();
    const QSize own = shown.image.size();
    const bool icon = shown.kind == Picture::Kind::Icon;
    const bool centred = icon ? CenterIcon : Center;
    if (!icon && Stretch) {
        if (!Proportional)
            return rect();
        const QSize fitted = own.scaled(size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (!centred)
            return QRect(QPoint(0, 0), fitted);
        return QRect((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
            fitted.width(), fitted.height());
    }
    if (centred)
        return QRect(
            (width() - own.width()) / 2, (height() - own.height()) / 2, own.width(), own.height());
    return QRect(QPoint(0, 0), own);
}

void PictureControl::paintEvent(QPaintEvent *)
{
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    if (zoomView) {
        paintZoomed(painter);
        return;
    }
    const QRect target = pictureRect();
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(target.size()) * dpr).toSize();
    const QImage copy = fitted.at(shown.image, pixels, dpr);
    if (!copy.isNull()) {
        // The same size in device pixels, a blit; a converted picture drawn
        // larger than it is, stretched.
        if (copy.size() == pixels) {
            painter.drawImage(target.topLeft(), copy);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, copy);
        }
        return;
    }
    // Until a large picture's copy is ready it is sampled as it is drawn.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shown.image);
}

void PictureControl::paintZoomed(QPainter &painter)
{
    const QImage &source = detailed.isNull() ? shown.image : detailed;
    if (source.isNull() || photo.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    // Device pixels per pixel of the picture drawn.
    const double ex = zoomView->scale * photo.width() / source.width();
    const double ey = zoomView->scale * photo.height() / source.height();
    const QPointF corner = zoomView->origin * dpr;
    const QSizeF room = QSizeF(size()) * dpr;
    // The picture's pixels in sight, whole ones.
    const QRect inSight
        = QRectF(-corner.x() / ex, -corner.y() / ey, room.width() / ex, room.height() / ey)
              .toAlignedRect()
        & source.rect();
    if (inSight.isEmpty())
        return;
    const auto placeOf = [&](QRect part) {
        return QRectF(corner.x() + part.x() * ex, corner.y() + part.y() * ey, part.width() * ex,
            part.height() * ey);
    };
    // In device pixels, so each pixel lands where the zoom puts it.
    painter.scale(1 / dpr, 1 / dpr);
    if (ex < 1 || ey < 1) {
        // Averaged down as the fitted view is, once, on a worker for a large part.
        QRect region = zoomedCopy.region();
        if (!region.contains(inSight) || zoomedCopy.size() != scaledSize(region, ex, ey)) {
            const QSize whole = scaledSize(source.rect(), ex, ey);
            if (qint64(whole.width()) * whole.height()
                <= kWholeCopyRooms * qint64(room.width()) * qint64(room.height())) {
                region = source.rect();
            } else {
                const int mx = int(room.width() / ex / 2) + 1;
                const int my = int(room.height() / ey / 2) + 1;
                region = inSight.adjusted(-mx, -my, mx, my) & source.rect();
            }
        }
        const QImage copy = zoomedCopy.part(source, region, scaledSize(region, ex, ey), 1.0);
        if (!copy.isNull()) {
            const QPointF at = placeOf(region).topLeft();
            painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), copy);
            return;
        }
        // Until it is ready, sampled as it is drawn.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placeOf(inSight), source, inSight);
        return;
    }
    // From 200 % of the photo's own pixels they show as crisp squares; a
    // picture decoded smaller is enlarged smoothly until its detail comes.
    const bool ownPixels = source.size() == photo;
    const bool crisp = ownPixels && zoomView->scale >= 2;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !crisp && (ex != 1 || ey != 1));
    if (needsSrgbConversion(source)) {
        QImage piece = source.copy(inSight); // at most a room of pixels
        convertToSrgb(piece);
        painter.drawImage(placeOf(inSight), piece);
        return;
    }
    painter.drawImage(placeOf(inSight), source, inSight);
}

void PictureControl::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    emit mousePressed(event->button(), event->modifiers(), event->position().toPoint());
}

void PictureControl::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    emit mouseMoved(event->modifiers(), event->position().toPoint());
}

void PictureControl::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit mouseReleased(event->button());
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    // Only the left button's double click counts, as a click does.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
