#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The eight ways a picture can lie: as stored, mirrored left to right, or
// either of those turned clockwise by a quarter, a half or three quarters.
enum class JpegTransform {
    None,
    FlipHorizontal, // left and right swapped
    FlipVertical, // top and bottom swapped
    Transpose, // mirrored about the top-left to bottom-right diagonal
    Transverse, // mirrored about the top-right to bottom-left diagonal
    Rotate90, // clockwise
    Rotate180,
    Rotate270,
};

// What the stored picture goes through to be seen as a file tagged
// `orientation` (1 to 8 as EXIF numbers them; anything else means 1) shows
// it upright and then turned clockwise by `degrees` (0, 90, 180 or 270;
// anything else means 0).
JpegTransform transformFor(int orientation, int degrees);

struct LosslessTurn {
    enum class Status {
        Done, // `jpeg` holds the transformed file
        // The picture's size does not allow a transform that keeps every
        // edge pixel, or TurboJPEG takes no file of this layout: the caller
        // encodes the turned picture instead.
        NotLossless,
        Damaged, // the data does not decode; nothing can be written from it
    };
    Status status = Status::Damaged;
    QByteArray jpeg;
    QString error; // TurboJPEG's or libjpeg's message when not Done
};

// Moves the file's compressed blocks as `transform` says, without decoding
// them, and copies every marker segment the file carries besides the
// picture (EXIF, XMP, ICC profile, comments) as they are. Edge pixels are
// never dropped: a width or height that is not a whole number of blocks in
// a direction the transform moves gives NotLossless.
LosslessTurn transformLosslessly(QByteArrayView jpeg, JpegTransform transform);
