#pragma once

#include <QImage>

// Turns a picture clockwise by 90, 180 or 270 degrees, every pixel moved
// exactly: W x H becomes H x W (W x H for 180). Other angles give a null image.
QImage quarterTurn(const QImage &picture, int degrees);

// The same into `target`, whose buffer is reused when it already has the
// turned size and the RGB32 format; returns false for other angles or when
// memory runs out.
bool quarterTurnInto(const QImage &picture, int degrees, QImage &target);
