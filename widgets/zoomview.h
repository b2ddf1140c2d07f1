#pragma once

#include <QPointF>
#include <QSize>
#include <QSizeF>

// Where a zoomed picture stands in the room that shows it: its scale in
// device pixels per photo pixel, and its top-left corner in the room's
// logical pixels. Photo pixels are the picture's own at full size, whatever
// scale it was decoded at.
struct ZoomView {
    double scale = 1.0;
    QPointF origin;

    bool operator==(const ZoomView &) const = default;
};

namespace zoomview {

inline constexpr double kMostScale = 32.0; // 32 device pixels per photo pixel
inline constexpr double kLeastOfFitted = 1.0 / 32; // of the fitted scale

// The next level of the ladder of √2 (…, 0.5, 0.71, 1, 1.41, 2, …) above the
// scale, `steps` times (below it for negative steps), so 100 % and 200 % are
// always among the stops.
double stepped(double scale, int steps);

// `view` at `scale`, with the photo point under `anchor` (room coordinates)
// kept under it.
ZoomView zoomedAt(const ZoomView &view, double scale, QPointF anchor, qreal dpr);

// `view` put in a room of `room` logical pixels: centred along an axis on
// which the picture is smaller than the room, else moved so the room shows no
// gap beside it; its corner on a whole device pixel, so a picture at 100 % is
// drawn pixel for pixel.
ZoomView placed(const ZoomView &view, QSize photo, QSizeF room, qreal dpr);

// The picture's size in the room's logical pixels at `scale`.
QSizeF drawnSize(QSize photo, double scale, qreal dpr);

} // namespace zoomview
