#pragma once

#include <QByteArray>
#include <QList>

// JPEG metadata as cameras and phones write it, put into a JPEG's bytes.

// The EXIF fields a fixture carries. Make lies in IFD0, DateTimeOriginal in
// the Exif directory IFD0 points to, as cameras store them.
struct ExifFields {
    int orientation = 0; // 0: no Orientation entry
    bool bigEndian = false; // "MM" rather than "II"
    QByteArray make; // empty: none
    QByteArray dateTimeOriginal; // "YYYY:MM:DD HH:MM:SS"; empty: none
    quint16 orientationType = 3; // SHORT; 4: LONG, as a few writers store it
};

// The camera's preview, a JPEG that IFD1 points at.
struct CameraPreview {
    QByteArray jpeg; // empty: no IFD1
    qint64 offsetShift = 0; // added to the offset IFD1 gives (a lying file)
    quint32 length = 0; // the length IFD1 gives; 0: the preview's own
};

// The body of an APP1 marker, "Exif\0\0" and the TIFF block.
QByteArray exifBody(const ExifFields &fields, const CameraPreview &preview = {});

// The marker (FF code, length) around a body.
QByteArray jpegMarker(unsigned char code, const QByteArray &body);

// `jpeg` with `markers` put right after its start of image.
QByteArray withMarkers(const QByteArray &jpeg, const QByteArray &markers);

// `jpeg` with an APP1 of these fields.
QByteArray withExif(
    const QByteArray &jpeg, const ExifFields &fields, const CameraPreview &preview = {});

// `jpeg` with an ICC profile in `chunks` APP2 "ICC_PROFILE" markers,
// numbered from 1 in the order given by `order` (empty: in order).
QByteArray withIccProfile(
    const QByteArray &jpeg, const QByteArray &profile, int chunks = 1, QList<int> order = {});
