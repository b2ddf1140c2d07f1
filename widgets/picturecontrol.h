#pragma once

#include "imaging/fittedcopy.h"
#include "imaging/picture.h"

#include <QWidget>

// Shows one picture: stretched to the whole control (with Proportional, as
// large as it fits keeping its shape, the parent's colour around it), centred
// at its own size, or at the top left; with AutoSize the control takes the
// picture's size. Icons are always drawn at their own size, from the top-left corner
// or, with CenterIcon, in the middle.
// A picture drawn smaller than it is comes from a copy scaled down once for
// the control's size; picture() stays the picture as given.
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
    // be reused.
    Picture setPicture(Picture picture);
    void setPicture(QImage image) { setPicture(Picture::bitmap(std::move(image))); }
    // Takes the picture's size now, as AutoSize does on every new picture.
    void fitToPicture();

    // Where the picture is drawn inside the control.
    QRect pictureRect() const;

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Picture shown;
    FittedCopy fitted;
};
