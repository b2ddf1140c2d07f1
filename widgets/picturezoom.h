#pragma once

#include "widgets/zoomview.h"

#include <QObject>
#include <QPointF>
#include <QRect>

#include <functional>
#include <optional>

class PictureControl;
class QKeyEvent;
class QWheelEvent;

// What a key asks of the zoom.
enum class ZoomCommand {
    None,
    In, // + (also =, and on the keypad)
    Out, // −
    Fit, // 0 or /
    Actual, // 1: one photo pixel to one device pixel
    Double, // 2
};

// The zoom command of a key as pressed; None for any other key.
ZoomCommand zoomCommandFor(int key, Qt::KeyboardModifiers modifiers);

// Zooming and panning one picture: by steps of √2 at the pointer with
// Ctrl+wheel, at the room's centre with + and −, and to 100 % or 200 % at the
// pointer over the picture (else the centre) with 1 and 2; while zoomed a left-button
// drag or an arrow key pans. Zoomed, the picture covers the room its owner
// gives and draws its part in sight; back at the fitted view the owner lays
// it out as before. Owned by the picture.
class PictureZoom : public QObject {
public:
    struct Owner {
        // Where the zoomed picture may stand, in the picture's parent.
        std::function<QRect()> room;
        // The shown picture's own size, upright, at full scale; empty when
        // there is nothing to zoom.
        std::function<QSize()> photo;
        // Lays the picture out as fitted again (it is no longer zoomed then).
        std::function<void()> refit;
    };
    PictureZoom(PictureControl *picture, Owner owner);

    bool zoomed() const;
    // The scale in use, in percent of the photo's own pixels.
    int percent() const;

    // `at` is in the picture's coordinates; without it, the room's centre.
    void run(ZoomCommand command, std::optional<QPointF> at = std::nullopt);
    void zoomTo(double scale, std::optional<QPointF> at = std::nullopt);
    // Moves a zoomed picture by `by` logical pixels (right and down positive).
    void pan(QPointF by);

    // A zoom key, or an arrow while zoomed: done, and true.
    bool key(const QKeyEvent *event);
    // Ctrl+wheel at `at` (the picture's coordinates): zoomed a step a notch,
    // and true.
    bool wheel(const QWheelEvent *event, QPointF at);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The view as it stands, zoomed or fitted; none with nothing to zoom.
    std::optional<ZoomView> current(QSize photo, QRect room) const;

    PictureControl *picture;
    Owner owner;
    double leastScale = 0; // 1/32 of the view the zoom started from
    struct Run {
        QPointF anchor;
        ZoomView unplaced; // before it was kept from leaving a gap
        ZoomView placed;
    };
    std::optional<Run> atRun; // the last zoom, for the next at the same place
    int pendingWheel = 0;
    std::optional<QPointF> dragFrom;
};
