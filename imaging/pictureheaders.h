#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>

// Judgements made on the first bytes of a bitmap or icon file, before the
// rest of it is read.

// How many leading bytes bitmapClaimsMoreThanItHolds looks at.
constexpr qint64 kBitmapHeaderBytes = 34;

// Whether a Windows bitmap claims more pixel data than its file holds after
// the data offset: 118 bytes can claim a gigabyte, which the reader would
// make into a picture of that size. Only the last row may lack its padding;
// run-length codes describe at most 255 pixels with every two bytes. Headers
// the reader refuses anyway are not judged here.
bool bitmapClaimsMoreThanItHolds(QByteArrayView header, qint64 fileSize);

// How many leading bytes startsAsIcon looks at.
constexpr qint64 kIconHeaderBytes = 6;

// Whether the bytes start an icon (or cursor) directory with at least one
// image: a file that does not is refused without reading the rest of it.
bool startsAsIcon(QByteArrayView header);

// How large a JPEG file claiming `size` may be. Entropy-coded data cannot
// sensibly reach 16 bytes a pixel: even four components of noise at
// quality 100 stay well under that. 64 MB more leave room for metadata,
// embedded previews and what some cameras append after the picture. A
// larger file, such as a header followed by gigabytes of nothing, is
// refused by its size before it is read.
qint64 jpegFileBytesBound(QSize size);

// How many leading bytes of an icon file hold its directory, from the count
// in its first kIconHeaderBytes.
qint64 iconDirectoryBytes(QByteArrayView header);

// How large an icon file with this directory may be: its images end where
// the directory says, and a few writers pad the file a little beyond. 0
// when the directory is cut short.
qint64 iconFileBytesBound(QByteArrayView directory);
