#include "widgets/zoomview.h"

#include <algorithm>
#include <cmath>

namespace zoomview {

namespace {
// Scales a hair off a level (from float arithmetic) count as on it.
constexpr double kOnLevel = 1e-6;

double placedAxis(double origin, double drawn, double room)
{
    if (drawn <= room)
        return (room - drawn) / 2;
    return std::clamp(origin, room - drawn, 0.0);
}
} // namespace

double stepped(double scale, int steps)
{
    // Level k stands for √2^k; the scale sits on or between two levels.
    const double level = 2 * std::log2(scale);
    const double next
        = steps > 0 ? std::floor(level + kOnLevel) + steps : std::ceil(level - kOnLevel) + steps;
    return std::exp2(next / 2);
}

ZoomView zoomedAt(const ZoomView &view, double scale, QPointF anchor, qreal dpr)
{
    // The photo point under the anchor, in photo pixels.
    const QPointF photoPoint = (anchor - view.origin) * dpr / view.scale;
    return {scale, anchor - photoPoint * scale / dpr};
}

QSizeF drawnSize(QSize photo, double scale, qreal dpr)
{
    return QSizeF(photo) * (scale / dpr);
}

ZoomView placed(const ZoomView &view, QSize photo, QSizeF room, qreal dpr)
{
    const QSizeF drawn = drawnSize(photo, view.scale, dpr);
    const double x = placedAxis(view.origin.x(), drawn.width(), room.width());
    const double y = placedAxis(view.origin.y(), drawn.height(), room.height());
    return {view.scale, QPointF(std::round(x * dpr) / dpr, std::round(y * dpr) / dpr)};
}

} // namespace zoomview
