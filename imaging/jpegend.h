#pragma once

#include <QByteArrayView>

#include <optional>

// Where a JPEG's picture ends: just past its end-of-picture marker, found
// the way libjpeg reads the file, so that the bytes up to there decode
// exactly as the whole file does. Phones and some cameras write more after
// it (a motion photo's video, a second picture), and a hostile file may be
// padded to hundreds of megabytes; none of that is the picture.
//
// The walk goes from marker to marker as libjpeg's does: past any bytes up
// to an FF and its fill FFs, over stuffed zeros and restart markers (which
// stand alone, as in the entropy-coded data of every scan), and over each
// segment by its length. It gives up, so that the file is taken whole as
// before, where libjpeg would stop with an error or go another way: a
// second start-of-picture, a marker libjpeg does not know, a length below 2.
class JpegEndWalk {
public:
    enum class Found {
        NotYet, // the bytes so far end before the end marker
        End, // at end()
        Never, // no end to be found by this walk: take the file whole
    };
    // Walks on over `bytes`: the file from its start as far as it has been
    // read, the same start each time and no shorter than before.
    Found walkOn(QByteArrayView bytes);
    // Just past the end-of-picture marker, once walkOn has found it.
    qsizetype end() const { return endAt; }

private:
    qsizetype at = 0; // the next byte to look at; may lie past the bytes read
    qsizetype endAt = -1;
};

// The end of the picture in `jpeg` as JpegEndWalk finds it in the whole
// bytes; nullopt when it finds none.
std::optional<qsizetype> jpegPictureEnd(QByteArrayView jpeg);
