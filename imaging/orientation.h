#pragma once

#include <QImage>
#include <QSize>

// Pictures as seen by an EXIF orientation (1 to 8): how the stored pixels
// are turned and mirrored to stand upright.

// The upright size of a stored size: 5 to 8 swap width and height.
QSize orientedSize(QSize stored, int orientation);

// Makes `picture` upright. 1 (or any value outside 2..8) leaves it as it
// is; mirrors are made in place; a turn is made into `spare` (its buffer
// reused when it has the turned size) and the two are then swapped, so
// `spare` holds the stored buffer for reuse. False when memory runs out;
// `picture` is then as stored.
bool orientInPlace(QImage &picture, int orientation, QImage &spare);

// The clockwise turn, in degrees, and the mirror that follows it (left to
// right) that together make an orientation upright.
struct OrientationSteps {
    int degrees = 0;
    bool mirrored = false;
};
OrientationSteps orientationSteps(int orientation);
// The steps that make an orientation upright and then turn the upright
// picture clockwise by `degrees` (0, 90, 180 or 270), as one turn and at
// most one mirror.
OrientationSteps turnedSteps(int orientation, int degrees);

// The orientation whose steps these are.
int orientationOf(OrientationSteps steps);

// Applies steps as orientInPlace does.
bool applySteps(QImage &picture, OrientationSteps steps, QImage &spare);
