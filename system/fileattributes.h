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

// Sets the attributes of the file `path` leads to normal for a write that
// is to replace it, and gives that file its own mode bits back when this
// goes out of scope: a write that failed leaves a read-only file read-only.
// Once the write has replaced the file, the file there is another one and
// is left as it is; so is a file replaced by anyone else meanwhile.
class NormalAttributesForWrite {
public:
    explicit NormalAttributesForWrite(const QString &path);
    ~NormalAttributesForWrite();
    NormalAttributesForWrite(const NormalAttributesForWrite &) = delete;
    NormalAttributesForWrite &operator=(const NormalAttributesForWrite &) = delete;

private:
    QString path;
    std::optional<FileIdentity> identity; // of the file made writable
    uint mode = 0; // its own mode bits
};
