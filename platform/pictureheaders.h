#pragma once

#include <QByteArrayView>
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
