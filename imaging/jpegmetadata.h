#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The segments of a JPEG file that describe the photo rather than encode
// it: APP1 EXIF, APP1 XMP (and its extension segments) and APP2 ICC
// profile chunks, each whole (marker, length and body), in file order. The
// walk stops at the first scan or at anything that is not a well-formed
// segment, so damaged data gives what came before it.
QList<QByteArray> metadataSegments(QByteArrayView jpeg);

// `jpeg` with `segments` put right after its start marker, or after the
// JFIF segment when one follows it (JFIF must come first). `jpeg` is
// returned as it is when it does not start as a JPEG file.
QByteArray withSegments(const QByteArray &jpeg, const QList<QByteArray> &segments);

// Sets the EXIF Orientation of `jpeg` to 1 where its value stands, and the
// XMP packet's as setXmpOrientation does, every other byte kept; false when
// the file has neither, which then needs nothing.
bool setOrientationUpright(QByteArray &jpeg);

// `jpeg` tagged with the EXIF Orientation `orientation` (1 to 8): the tag's
// value set in place, or, in a file with no Exif block at all, a block of
// that one tag added; the XMP packet's orientation set alike. nullopt when
// the file has an Exif block without the tag, where it could be added only
// by writing the block anew.
std::optional<QByteArray> withOrientation(const QByteArray &jpeg, int orientation);

// Sets the orientation the XMP packet gives (tiff:Orientation, as an
// attribute, tiff:Orientation="6", or as an element,
// <tiff:Orientation>6</tiff:Orientation>) to `orientation` (1 to 8), so
// that a program reading XMP rather than EXIF does not turn the photo
// again. Only a value of one digit from 1 to 8 is set, in place, so no
// length changes, and only within the APP1 segment of the packet before the
// first scan: nothing outside it is read or written. False when there is
// no such value.
bool setXmpOrientation(QByteArray &jpeg, int orientation);
