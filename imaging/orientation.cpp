/*
 * Expresses an EXIF orientation as a clockwise turn followed by a left-to-right mirror, and
 * applies that pair to pictures. The table in orientationSteps serves both directions: turnedSteps
 * adds a turn to its entry, orientationOf searches it. Mirroring before turning would exchange
 * orientations 5 and 7.
 */
#include "imaging/orientation.h"

#include "imaging/quarterturn.h"

QSize orientedSize(QSize stored, int orientation)
{
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

OrientationSteps orientationSteps(int orientation)
{
    switch (orientation) {
    case 2:
        return {0, true};
    case 3:
        return {180, false};
    case 4:
        return {180, true};
    case 5:
        return {90, true};
    case 6:
        return {90, false};
    case 7:
        return {270, true};
    case 8:
        return {270, false};
    default:
        return {};
    }
}

int orientationOf(OrientationSteps steps)
{
    // Degrees must already be within 0 to 270: 360 matches no entry and gives 1.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const OrientationSteps candidate = orientationSteps(orientation);
        if (candidate.degrees == steps.degrees && candidate.mirrored == steps.mirrored)
            return orientation;
    }
    return 1;
}

OrientationSteps turnedSteps(int orientation, int degrees)
{
    const OrientationSteps upright = orientationSteps(orientation);
    // A mirror followed by a clockwise turn is the opposite turn followed by
    // the mirror.
    const int total = upright.mirrored ? upright.degrees - degrees : upright.degrees + degrees;
    // A negative total leaves a negative remainder, hence the added 360: orientation 5 turned by
    // 180 gives 90 - 180 = -90, then 270, the steps of 7.
    return {((total % 360) + 360) % 360, upright.mirrored};
}

bool orientInPlace(QImage &picture, int orientation, QImage &spare)
{
    return applySteps(picture, orientationSteps(orientation), spare);
}

bool applySteps(QImage &picture, OrientationSteps steps, QImage &spare)
{
    if (picture.isNull())
        return true;
    // Both steps together equal one top-to-bottom flip, so `spare` stays untouched.
    if (steps.degrees == 180 && steps.mirrored) {
        picture = std::move(picture).mirrored(false, true); // 4: upside down
        return !picture.isNull();
    }
    if (steps.degrees != 0) {
        if (!quarterTurnInto(picture, steps.degrees, spare))
            return false;
        // Swapped before the mirror, which must act on the turned pixels.
        std::swap(picture, spare);
    }
    if (steps.mirrored)
        picture = std::move(picture).mirrored(true, false);
    return !picture.isNull();
}
