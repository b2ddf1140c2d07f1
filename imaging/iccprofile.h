#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColorSpace>

// The ICC profile a JPEG embeds in its APP2 "ICC_PROFILE" segments (a
// profile larger than one segment spans several, each numbered with its
// place and the count), joined in their numbered order. Empty when there is
// none, or when the pieces do not add up: a number missing, repeated or out
// of range, or counts that disagree.
QByteArray readIccProfile(QByteArrayView jpeg);

// The colour space a JPEG's pixels are in by its embedded profile; invalid
// (meaning sRGB, as for every other picture) when it has none, when the
// profile cannot be read, when it is sRGB already, or when its colour space
// is not the picture's: an RGB profile only for a colour (YCbCr or RGB)
// picture, a grey one only for a greyscale picture, none for CMYK, whose
// pixels are converted without one. The frame header must lie in `jpeg`.
QColorSpace embeddedColorSpace(QByteArrayView jpeg);

// Whether drawing `image` needs its colours converted to sRGB first.
bool needsSrgbConversion(const QImage &image);
// `image` converted to sRGB when it is in another colour space.
void convertToSrgb(QImage &image);
// A copy of `image` in sRGB, for whatever leaves the program (a bitmap file,
// the clipboard), where the colour space is not carried along; `image`
// itself when it is in sRGB already.
QImage inSrgb(const QImage &image);
