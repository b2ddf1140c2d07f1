#pragma once

#include <QImage>
#include <QWidget>

// Shows one picture: stretched to the whole control, centred at its own
// size, or at the top left; with AutoSize the control takes the picture's size.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    explicit PictureControl(QWidget *parent = nullptr);

    int Tag = 0; // a slide's file index
    bool Stretch = false;
    bool Center = false;
    bool AutoSize = false;

    const QImage &picture() const { return image; }
    void setPicture(QImage picture);

    // Where the picture is drawn inside the control.
    QRect pictureRect() const;

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage image;
};
