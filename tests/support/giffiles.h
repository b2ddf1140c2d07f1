#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QSize>

#include <vector>

// Animated GIFs written byte by byte, as Qt writes none: one colour table
// for the whole file, every frame covering the whole picture.
struct GifFrame {
    std::vector<unsigned char> indices; // one colour index a pixel, row by row
    int delayMs = 0; // stored in hundredths of a second
    int transparent = -1; // the index drawn clear, or none
};

// A GIF of `size` with `palette` (at most 256 colours) playing `frames` in
// turn; `loops` 0 plays for ever, -1 writes no loop count (played once).
QByteArray animatedGif(
    QSize size, const QList<QRgb> &palette, const QList<GifFrame> &frames, int loops = 0);
// The frame data alone (image descriptor, LZW data, delay), to be joined
// with others by gifFile: a long animation can repeat a few encoded frames.
QByteArray gifFrameBytes(QSize size, int colourBits, const GifFrame &frame);
QByteArray gifFile(
    QSize size, const QList<QRgb> &palette, const QList<QByteArray> &frames, int loops = 0);
