#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Metadata and lays of JPEG files as cameras and phones write them, beside
// the EXIF blocks of support/metadatafiles.h.

// An APP1 XMP packet naming `creator`.
QByteArray xmpSegment(const QByteArray &creator = "Brindlewick test");
// An APP2 ICC_PROFILE segment holding Qt's sRGB profile in one chunk.
QByteArray iccSegment();

// `jpeg` with `segments` right after its JFIF segment (or its start).
QByteArray withTestSegments(const QByteArray &jpeg, const QList<QByteArray> &segments);

// The upright picture laid as a file tagged `orientation` stores it, by the
// EXIF definition of where the stored first row and first column belong.
QImage storedForOrientation(const QImage &upright, int orientation);

// The JPEG a camera stores for the upright JPEG `upright` when it tags it
// `orientation`: its blocks moved by TurboJPEG so that a viewer obeying the
// tag shows `upright` again, exactly. Empty when the size does not allow it.
QByteArray storedJpegForOrientation(const QByteArray &upright, int orientation);

// TurboJPEG's lossless turn of a whole file, the check a test compares
// against: `op` is a TJXOP_* value. Empty on failure.
QByteArray turboTransform(const QByteArray &jpeg, int op);

// Which of the four quadrant colours (red, green, blue, yellow: 'r', 'g',
// 'b', 'y') a pixel is nearest, and those of an image's four corners (top
// left, top right, bottom left, bottom right), `inset` pixels in: a wrong
// turn or mirror shows at once.
char quadrantOf(QRgb pixel);
QString quadrantCorners(const QImage &image, int inset);

// The APP segments of a JPEG up to its first scan, each whole.
QList<QByteArray> appSegments(const QByteArray &jpeg);
