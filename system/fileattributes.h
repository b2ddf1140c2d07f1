#pragma once

#include <QString>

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
