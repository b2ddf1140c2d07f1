#pragma once

#include <QByteArrayView>
#include <QColorSpace>
#include <QImage>
#include <QString>

// How a JPEG's decoded pixels are meant to be seen: upright by its EXIF
// Orientation, in the colour space of its embedded profile.
struct JpegLook {
    int orientation = 1; // 1 when the picture is shown as stored
    QColorSpace colorSpace; // invalid: sRGB, as every other picture

    QSize shownSize(QSize decoded) const;
};

// The look of a JPEG's bytes; with `upright` false its orientation is
// ignored (1), as the user can ask.
JpegLook readJpegLook(QByteArrayView jpeg, bool upright);

// The orientation of a JPEG file, from its first bytes only, for placing a
// picture that is not decoded: 1 when it has none or cannot be read.
int readJpegFileOrientation(const QString &path);

// Gives a decoded picture its look: turned upright (a turn made into
// `spare`, which then holds the stored buffer for reuse; see orientInPlace)
// and marked with its colour space, which drawing converts at the size
// drawn. False when memory runs out.
bool applyJpegLook(QImage &picture, const JpegLook &look, QImage &spare);
// Marks a picture decoded upright already with its look's colour space.
void markColorSpace(QImage &picture, const JpegLook &look);
