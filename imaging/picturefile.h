#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// No picture file is read past this, whatever its header claims: half a
// gigabyte is several times the largest camera file. A larger file is
// refused by its size, as damaged, before any of it is read.
constexpr qint64 kMaxPictureFileBytes = qint64(512) << 20;

// Opens a picture file for reading without ever waiting on it. A FIFO or a
// device may stand where a photo was listed: a plain open or read of one
// can wait for ever. Null unless the path leads (links followed) to a
// regular file at the moment it is opened, judged on the open descriptor so
// the file judged is the file read, and unless that file holds no more than
// kMaxPictureFileBytes. Every picture reader opens its files here.
std::unique_ptr<QFile> openPictureFile(const QString &path);

// The opened file from its start, when it holds no more than `limit` bytes
// (nor kMaxPictureFileBytes): judged by its size before reading, and read no
// further than the limit should it grow meanwhile. nullopt otherwise, or
// when it cannot be read.
std::optional<QByteArray> readPictureBytes(QFile &file, qint64 limit);
