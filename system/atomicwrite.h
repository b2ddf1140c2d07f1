#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writes a picture file atomically: the data goes into a temporary file of
// a short name (".bw" and six random characters) beside `path`, which takes
// the file's place only once `fill` has written it whole and it is on the
// disk. A failed or interrupted write leaves the old file whole and no
// partial file behind. Any name the file system allows can be written. An
// existing read-only file (owner-write bit clear) is not replaced, as the
// platform the program was designed for refuses it, nor is a folder, and a
// folder that no longer exists is not made again. A symbolic link is kept:
// the file it leads to is replaced. The device `fill` writes to is named
// (objectName) after the file it will become.
// Returns true when the new file is in place.
bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &fill);

// The ordinary filler: all of `bytes`, or false.
bool writeWhole(QIODevice &device, const QByteArray &bytes);
