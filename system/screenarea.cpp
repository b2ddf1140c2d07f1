/*
 * Fits stored window places and sizes, one axis at a time, into the screens' usable area.
 */
#include "system/screenarea.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QRect screenArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableVirtualGeometry() : QRect();
}

int lengthWithin(int stored, int minimum, int available)
{
    // A minimum above the space gives way to it: stored 50, minimum 300, available 200 yields 200.
    return std::max(std::min(stored, available), std::min(minimum, available));
}

int startWithin(int stored, int length, int areaStart, int areaLength)
{
    // 64-bit, as a stored start may be anywhere in the 32-bit range.
    const qint64 last = std::max<qint64>(areaStart, qint64(areaStart) + areaLength - length);
    return int(std::clamp<qint64>(stored, areaStart, last));
}
