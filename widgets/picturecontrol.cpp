#include "widgets/picturecontrol.h"

#include <QMouseEvent>
#include <QPainter>

PictureControl::PictureControl(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    connect(&fitted, &FittedCopy::ready, this, [this] {
        update();
        emit fittedCopyReady();
    });
}

Picture PictureControl::setPicture(Picture picture)
{
    std::swap(shown, picture);
    fitted.forget();
    if (AutoSize)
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

QRect PictureControl::pictureRect() const
{
    if (shown.isEmpty())
        return {};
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
    const QRect target = pictureRect();
    const QSize pixels = (QSizeF(target.size()) * devicePixelRatioF()).toSize();
    const QImage copy = fitted.at(shown.image, pixels);
    if (!copy.isNull()) {
        // The same size in device pixels, a blit; a converted picture drawn
        // larger than it is, stretched.
        if (copy.size() != pixels)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, copy);
        return;
    }
    // Until a large picture's copy is ready it is sampled as it is drawn.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shown.image);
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
