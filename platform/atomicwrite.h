#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writes a picture file atomically: the data goes into a temporary file
// beside `path`, which takes the file's place only once `fill` has written
// it whole. A failed or interrupted write leaves the old file whole and no
// partial file behind. An existing read-only file (owner-write bit clear) is
// not replaced, as the platform the program was designed for refuses it.
// Returns true when the new file is in place.
bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &fill);

// The ordinary filler: all of `bytes`, or false.
bool writeWhole(QIODevice &device, const QByteArray &bytes);
