#include "platform/quarterturn.h"

#include <QTransform>

QImage quarterTurn(const QImage &picture, int degrees)
{
    if (degrees != 90 && degrees != 180 && degrees != 270)
        return {};
    // Qt turns by whole quarters with its tiled block copy, without
    // resampling, so no pixel is blended and no edge is added.
    return picture.transformed(QTransform().rotate(degrees));
}
