#pragma once

#include "imaging/picture.h"

#include <QSize>
#include <QString>

// One slide's picture, read from its file. A JPEG is decoded at one eighth
// with the fast DCT, a picture larger than the slide is scaled down to it
// (a slide kept at its decoded size would cost a megabyte and more), and an
// icon gives its image that fits the slide, at its own size.
struct SlidePicture {
    enum class Outcome {
        NotAPicture, // the name has no "." or a kind no reader knows
        Unreadable, // the file cannot be read as its kind: no slide is made
        Undecodable, // read, but its picture cannot be had: an empty slide
        Ready,
    };
    Outcome outcome = Outcome::NotAPicture;
    Picture picture;
};

// What the slides being read at once may hold together: three large
// pictures decoded on every core at once would otherwise take gigabytes.
constexpr qint64 kSlideMemoryBytes = qint64(600) << 20;

class MemoryBudget;
// The budget every readSlidePicture reserves its reading from, for as long
// as it reads: a reading that would exceed it waits for others to end.
MemoryBudget &slideMemory();

// Values in, a value out, no window touched: safe to run on any thread. A
// bitmap larger than kBitmapSampledAbovePixels is read by sampling, never
// held whole. A JPEG is made upright by its orientation tag when `upright`,
// and its colours converted to sRGB from an embedded profile.
SlidePicture readSlidePicture(const QString &path, QSize slideSize, bool upright = true);
