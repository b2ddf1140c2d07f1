#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QTimeZone>

#include <atomic>
#include <optional>

// What a photo is, as its camera recorded it, already in the form shown:
// texts ready to display (an empty text is absent), numbers in their
// units. Whatever a file holds that cannot be true (a date in the year 0,
// an exposure of 0/0, a latitude of 1000°) is left out rather than shown.
struct PhotoInfo {
    // Снимок
    std::optional<QSize> pixelSize; // as stored, before any turn
    QString colorProfile; // the ICC profile's description
    std::optional<int> orientation; // the EXIF tag, 1 to 8

    // Камера
    QString make;
    QString model;
    QString lens;
    QString serialNumber; // the body's

    // Съёмка
    std::optional<QDateTime> dateTaken; // with its offset from UTC when the file gives one
    QString dateTakenText; // as the file writes it: "2023:05:01 12:30:00", then "+03:00"
    QString exposureText; // "1/250 с", "2 с"
    std::optional<double> exposureSeconds;
    std::optional<double> fNumber;
    std::optional<int> iso;
    std::optional<double> focalLength; // millimetres
    std::optional<int> focalLength35mm; // millimetres, in 35 mm film terms
    std::optional<double> exposureBias; // EV
    QString flash; // exiv2's own words for these three
    QString whiteBalance;
    QString meteringMode;

    // Место
    std::optional<double> latitude; // degrees, north positive
    std::optional<double> longitude; // degrees, east positive
    std::optional<double> altitude; // metres, below sea level negative
};

// Reads what the file at `path` says of itself. nullopt only when it cannot
// be read at all: not a regular file (a FIFO or a device is never waited
// on), larger than kMaxPictureFileBytes, unreadable, or `stop` set while it
// is read. A file without metadata, or of a kind with none, gives what it
// has. Safe on any thread.
std::optional<PhotoInfo> readPhotoInfo(
    const QString &path, const std::atomic<bool> *stop = nullptr);

// The date a photo was taken, as readPhotoInfo gives it, from no more of
// the file than it needs: its first bytes, where a JPEG's EXIF lies, and
// the whole file only when those do not parse. For sorting thousands of
// files. nullopt when the file gives none that can be true. A date written
// without its offset is read in `zone`, or as local time when `zone` is
// invalid; a zone made once spares thousands of dates local time's lock.
std::optional<QDateTime> readDateTaken(const QString &path, const QTimeZone &zone = QTimeZone());
