#pragma once

#include "browser/viewkeys.h"

#include <QWidget>

class PhotoInfoReads;
class PictureControl;
class PictureZoom;
class QLabel;
class QTimer;
class TFormPreViews;

// The picture on view alone on the whole screen, black around it. It shows
// whatever the browser shows, so the slideshow and the read-ahead go on
// behind it; its keys and the wheel run the browser's commands. A window of
// its own, owned by the browser.
class FullScreenWindow : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenWindow(TFormPreViews &browser);

    static constexpr int kPointerRestMs = 2000; // without movement, the pointer hides

    PictureControl *Image1 = nullptr;
    PictureZoom *Zoom = nullptr; // zooming Image1; owned by it
    QLabel *Notice = nullptr; // a file the slideshow could not show
    // Date taken, camera and exposure of the picture, while the key I has it on.
    QLabel *InfoLine = nullptr;
    QTimer *PointerTimer = nullptr;

    // Takes the browser's picture as it is, fitted to this window: never
    // decoded again. A zoom stays for the next frame of the same picture.
    void ShowBrowserPicture();
    void Tell(const QString &text);
    // The information line of the browser's file, when the key I has it on.
    void ShowInfoLine();
    void PointerTimerTimer(); // the pointer rested long enough
    bool PointerHidden() const { return pointerHidden; }

    // Where a picture of its own size `own` goes in `room`: whole, centred,
    // shrunk to fit keeping its shape, never enlarged.
    static QRect FittedRect(QSize own, QSize room);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(ViewCommand command);
    void pointerMoved();
    void placeNotice();
    void placePicture(); // fitted, not zoomed
    void placeInfoLine();

    TFormPreViews &browser;
    WheelSteps wheel;
    bool pointerHidden = false;
    QString zoomedFile; // the browser's file when Image1 was zoomed
    PhotoInfoReads *infoReads = nullptr;
    QString infoFile; // the file InfoLine is, or is being, read for
};
