#pragma once

#include <QByteArrayView>

#include <functional>

// Walks a JPEG's marker segments before its first scan, in file order,
// giving each segment's code and body (what follows its length) and where
// that body lies in the bytes. Every length is checked against the bytes:
// the walk ends at the first scan, at the end of the picture, at a segment
// that does not fit, or when `visit` returns false.
void forEachJpegSegment(QByteArrayView jpeg,
    const std::function<bool(unsigned char code, QByteArrayView body, qsizetype bodyOffset)>
        &visit);
