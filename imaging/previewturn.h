#pragma once

#include "imaging/losslessturn.h"

#include <QByteArray>

// Turns the camera's preview in a JPEG's Exif block (the small JPEG IFD1
// points at) by `transform`, as the photo's own blocks were moved, so that
// the two keep standing alike. The preview is moved without loss where its
// size allows, else decoded, turned and encoded anew at quality 90. It goes
// back where it was when it fits there, or grows the block when it is the
// block's last bytes; otherwise, or when it does not decode, IFD1 is cut
// off: no preview is better than one lying against its photo. Every other
// byte of the block is kept.
void turnCameraPreview(QByteArray &jpeg, JpegTransform transform);
