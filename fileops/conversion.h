#pragma once

#include "imaging/picture.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The extension a file of `kind` is written with ("JPG" gives ".jpg");
// empty for a kind the program does not write.
QString extensionForKind(const QString &kind);

// The file a `toKind` picture chosen as `chosen` is written to: the chosen
// path without the extension of its file-name part (a dot in a folder's
// name stays), then that extension again when it names `toKind` in any
// letter case (IMG_0001.JPG stays itself), else extensionForKind(toKind).
// Empty for a kind the program does not write.
QString targetFileName(const QString &chosen, const QString &toKind);

// The data of a `toKind` file made from the picture the view holds:
// - "JPG", "JPEG": a JPEG picture's data as held, up to the end of its
//   picture (whatever scale it is shown at; a save writes the file itself,
//   read again whole), or a bitmap (a BMP file or any turned picture)
//   encoded anew, baseline, quality 90;
// - "BMP": what is drawn, at 24 bits per pixel: a JPEG picture at the scale
//   it was decoded, a turned picture whole;
// - "ICO": an icon's data exactly as read.
// nullopt when the picture cannot become that kind: an icon as a photo, a
// photo as an icon, nothing shown, or an encoder failure.
std::optional<QByteArray> pictureFileData(const Picture &shown, const QString &toKind);

// The data of a JPEG file for a JPEG photo the user turned: `original`, the
// file's own bytes, has its compressed blocks moved without loss by the lay
// the user saw it in (its Orientation `orientation`, 1 when the view did
// not apply it, then turned clockwise by `degrees`) and keeps every marker;
// the camera's preview is turned with it, and the Orientation becomes 1, as
// the file now stands as it was seen. A size whose edge blocks that lay
// would move cannot be moved without loss: when `mayTag` (the view obeys
// the tag) the lay is written into the Orientation instead, the file
// otherwise as it was (an Exif block of that tag added to a file with
// none); where no tag can be written, or not `mayTag`, `seen`, the picture
// as the user saw it, is encoded anew at quality 90 with the original's
// EXIF, XMP and ICC segments. nullopt when the original does not decode or
// the encoder fails.
std::optional<QByteArray> turnedJpegFileData(
    const QByteArray &original, int orientation, int degrees, const QImage &seen, bool mayTag);
