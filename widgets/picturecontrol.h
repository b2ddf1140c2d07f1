#pragma once

#include "imaging/fittedcopy.h"
#include "imaging/picture.h"
#include "widgets/zoomview.h"

#include <QWidget>

#include <optional>

// Shows one picture: stretched to the whole control (with Proportional, as
// large as it fits keeping its shape, the parent's colour around it), centred
// at its own size, or at the top left; with AutoSize the control takes the
// picture's size. Icons are always drawn at their own size, from the top-left corner
// or, with CenterIcon, in the middle.
// A picture drawn smaller than it is comes from a copy scaled down once for
// the control's size; picture() stays the picture as given. Everything is
// scaled to the device pixels it covers, so a HiDPI screen shows it sharp.
// Zoomed, the control covers the room it is given and draws the part of the
// picture in sight at the zoom's scale.
class QPainter;

class PictureControl : public QWidget {
    Q_OBJECT
public:
    explicit PictureControl(QWidget *parent = nullptr);

    int Tag = 0; // a slide's file index
    bool Stretch = false;
    bool Center = false;
    bool AutoSize = false;
    bool Proportional = false; // stretched keeping the picture's shape
    bool CenterIcon = false; // an icon in the middle rather than the top-left corner

    const Picture &picture() const { return shown; }
    // Shows `picture` and hands back the one shown before, so its buffer can
    // be reused. A zoom stays only for a picture of the same size (the next
    // frame of an animation); the detail goes.
    Picture setPicture(Picture picture);
    void setPicture(QImage image) { setPicture(Picture::bitmap(std::move(image))); }
    // Takes the picture's size now, as AutoSize does on every new picture.
    void fitToPicture();

    // Where the picture is drawn inside the control.
    QRect pictureRect() const;

    // Draws the picture as a photo of `photo` pixels (its size at full
    // scale, upright) at `view`; the caller has made the control its room.
    void setZoom(const ZoomView &view, QSize photo);
    void clearZoom();
    const std::optional<ZoomView> &zoom() const { return zoomView; }
    QSize zoomedPhoto() const { return photo; }
    // The same picture decoded larger, drawn in its place while zoomed.
    void setDetail(QImage image);
    const QImage &detail() const { return detailed; }

signals:
    void clicked();
    void doubleClicked(); // with the left button
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint position);
    void mouseReleased(Qt::MouseButton button);
    // setPicture took another picture; the one before is still held.
    void pictureChanged();
    // The picture is now drawn from its copy scaled down on a worker thread.
    void fittedCopyReady();
    // Zoomed, unzoomed or moved.
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void paintZoomed(QPainter &painter);

    Picture shown;
    FittedCopy fitted;
    std::optional<ZoomView> zoomView;
    QSize photo; // of the zoomed picture
    QImage detailed;
    FittedCopy zoomedCopy; // the part in sight averaged down, below 100 %
};
