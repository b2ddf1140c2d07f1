#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <memory>
#include <optional>

// The frames of an animated picture, read one at a time as they fall due,
// so a long animation never holds more than the frame on its way. The first
// frame is the one the view already shows: it is read at the start only for
// its delay.
class PictureAnimation {
public:
    // A delay shorter than this plays too fast to be meant: shown for
    // kShortDelayMs, as web browsers do.
    static constexpr int kShortestDelayMs = 20;
    static constexpr int kShortDelayMs = 100;

    // The animation of the file at `path` read by Qt's reader `qtName`,
    // upright by its orientation when asked; null when it has one frame or
    // its first cannot be read.
    static std::unique_ptr<PictureAnimation> open(
        const QString &path, const QByteArray &qtName, bool upright);
    ~PictureAnimation();

    // How long the frame last given (the first, at the start) stays, in ms.
    int delay() const { return frameDelay; }
    // The next frame, after the last from the first again as long as the
    // file loops; nullopt when the play has ended or the file broke off.
    std::optional<QImage> next();

private:
    PictureAnimation(const QString &path, const QByteArray &qtName, bool upright);
    bool start(); // opens the file, to read it from its first frame
    bool readFrame(QImage *image); // the next frame and its delay; false at the end

    QString path;
    QByteArray qtName;
    bool upright = false;
    std::unique_ptr<QFile> file;
    std::unique_ptr<QImageReader> reader;
    int orientation = 1;
    QSize frameBound; // the header's size: no frame may be larger
    int loops = 0; // how many times it plays again after the first; -1 for ever
    int played = 0; // plays ended
    int frameDelay = kShortDelayMs;
};
