/*
 * Paints one picture and reports mouse clicks as signals. setPicture stores the image and asks for
 * a repaint, and paintEvent then draws it into the rectangle that pictureRect works out from the
 * flags.
 */
#include "platform/picturecontrol.h"

#include <QMouseEvent>
#include <QPainter>

PictureControl::PictureControl(QWidget *parent) : QWidget(parent) {}

void PictureControl::setPicture(QImage picture)
{
    image = std::move(picture);
    if (AutoSize && !image.isNull())
        resize(image.size());
    update();
}

QRect PictureControl::pictureRect() const
{
    if (image.isNull())
        return {};
    // Stretch wins when Center is set too.
    if (Stretch)
        return rect();
    // A larger picture starts at a negative offset: 100 wide in 60 gives -20.
    if (Center)
        return QRect((width() - image.width()) / 2, (height() - image.height()) / 2,
                     image.width(), image.height());
    return QRect(QPoint(0, 0), image.size());
}

void PictureControl::paintEvent(QPaintEvent *)
{
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), image);
}

void PictureControl::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Letting go outside the control is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
