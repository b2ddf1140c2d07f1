#pragma once

#include "imaging/picture.h"

#include <QSize>
#include <QString>

#include <atomic>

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
class SlideThumbnails;
// The budget every readSlidePicture reserves its reading from, for as long
// as it reads: a reading that would exceed it waits for others to end.
MemoryBudget &slideMemory();

// How slides are read.
struct SlideReading {
    bool upright = true; // a JPEG stands as its orientation tag says
    // The desktop's shared thumbnails, read and written; none when null.
    // They hold upright pictures, so they are left alone unless `upright`.
    SlideThumbnails *thumbnails = nullptr;
    // A JPEG's decode gives up soon after this turns true (a run replaced,
    // a window closing): its slide is then empty, and nothing is recorded.
    const std::atomic<bool> *stop = nullptr;
    // What the reading reserves its memory from; slideMemory() when null.
    MemoryBudget *memory = nullptr;
};

// Values in, a value out, no window touched: safe to run on any thread. A
// bitmap larger than kBitmapSampledAbovePixels is read by sampling, never
// held whole. A JPEG is made upright by its orientation tag when asked,
// and its colours converted to sRGB from an embedded profile. A JPEG or
// bitmap with a current shared thumbnail of the class the slide needs, or
// a JPEG whose camera preview covers the slide, is not decoded at all. A
// preview is reserved for as its photo would be, before it is decoded; one
// larger than its photo, or whose data ends early or breaks off, is not
// used.
SlidePicture readSlidePicture(const QString &path, QSize slideSize, const SlideReading &how = {});
