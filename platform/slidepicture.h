#pragma once

#include "platform/picture.h"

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

// Values in, a value out, no window touched: safe to run on any thread.
SlidePicture readSlidePicture(const QString &path, QSize slideSize);
