#pragma once

#include <QString>

#include <optional>

// A file's attributes as the program's commands see them on every machine.

// A read-only file is one whose owner-write bit is clear. Read from the mode
// bits, so it holds for every user, root included.
bool isReadOnlyFile(const QString &path);

// Sets a file's attributes to normal: its owner may write it again. False
// when that could not be done.
bool setNormalAttributes(const QString &path);

// Deletes a file at once, without a trash folder. A read-only file is not
// deleted (the platform the program was designed for refuses it), so it
// survives. True when the file is gone.
bool deleteFile(const QString &path);

// What tells one file from every other, and from itself rewritten: where it
// lives (device and inode), its size and its modification time. A file
// replaced under the same name, or a name made to lead elsewhere, has
// another identity.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0; // nanoseconds since the epoch
    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file `path` leads to, links followed; nullopt when
// nothing is there.
std::optional<FileIdentity> fileIdentity(const QString &path);
// The identity of an open file.
std::optional<FileIdentity> openFileIdentity(int descriptor);
