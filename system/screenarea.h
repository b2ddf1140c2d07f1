#pragma once

#include <QRect>

// The part of the desktop a window may take: all screens, less their panels.
QRect screenArea();

// Keeping a stored window place and size within that area, one axis at a
// time, so each stored value can be applied as soon as it is read.
// A stored length, no shorter than `minimum` and no longer than `available`.
int lengthWithin(int stored, int minimum, int available);
// A stored start such that [start, start + length) lies within
// [areaStart, areaStart + areaLength) as far as it fits there.
int startWithin(int stored, int length, int areaStart, int areaLength);
