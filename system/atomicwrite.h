#pragma once

#include "system/fileattributes.h"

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
// With `replaces`, the file the write replaces (links followed) must be the
// one it names: checked before anything is written and again once the new
// file is on the disk, right before it takes that file's place; when the
// name leads to another file by then, nothing changes and the write fails.
// Returns true when the new file is in place.
bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &fill,
    const FileIdentity *replaces = nullptr);

// Removes from `folder` the temporary files of writeFileAtomically that a
// write killed before it finished left behind (a save stopped by SIGKILL or
// a power cut): names of exactly that pattern, regular files (a link is
// never followed nor removed) owned by the user, last written more than a
// minute ago, so a write under way, here or in another copy of the
// program, keeps its own. Returns how many were removed.
int removeStaleTemporaries(const QString &folder);

// The ordinary filler: all of `bytes`, or false.
bool writeWhole(QIODevice &device, const QByteArray &bytes);
