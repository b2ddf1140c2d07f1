#include "imaging/photoinfo.h"

#include "imaging/iccprofile.h"
#include "imaging/picturefile.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <mutex>

// exiv2 0.27 hands its images and values out in std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {
// A JPEG's EXIF block lies in its first 64 KB, behind little more than a
// JFIF segment or a profile; this much holds it in nearly every photo.
constexpr qint64 kDatePrefixBytes = qint64(256) << 10;
constexpr qint64 kReadChunkBytes = qint64(4) << 20;
// A text longer than this is no name of a camera or lens.
constexpr qsizetype kLongestText = 256;

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// exiv2 prints its warnings on standard error, and its XMP parser must be
// set up once before threads use it.
void setUpExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize();
        // HEIC, AVIF and CR3 are read only when asked for.
        Exiv2::enableBMFF(true);
    });
}

// The first `limit` bytes of the file (all of it when it is shorter), read
// a piece at a time so that `stop` is heard. `fileSize` is the file's size.
std::optional<QByteArray> readFileStart(
    const QString &path, qint64 limit, const std::atomic<bool> *stop, qint64 &fileSize)
{
    const std::unique_ptr<QFile> file = openPictureFile(path);
    if (!file)
        return std::nullopt;
    fileSize = file->size();
    const qint64 wanted = std::min(fileSize, limit);
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 got = 0;
    while (got < wanted) {
        if (stopped(stop))
            return std::nullopt;
        const qint64 read = file->read(bytes.data() + got, std::min(kReadChunkBytes, wanted - got));
        if (read < 0)
            return std::nullopt;
        if (read == 0) // it shrank meanwhile
            break;
        got += read;
    }
    bytes.truncate(got);
    return bytes;
}

// How far the segments of a JPEG's start in `bytes` can be followed from
// `next`, the place of a marker: Scan when the first scan's marker is
// reached (all metadata, tables and the frame header lie before it), More
// when a segment runs past the bytes, Broken when they are no JPEG.
enum class JpegWalk { Scan, More, Broken };

JpegWalk walkJpegSegments(QByteArrayView bytes, qsizetype &next)
{
    const auto at = [&](qsizetype i) { return uchar(bytes[i]); };
    while (next + 2 <= bytes.size()) {
        if (at(next) != 0xFF)
            return JpegWalk::Broken;
        const uchar code = at(next + 1);
        if (code == 0xFF) { // fill before a marker
            ++next;
            continue;
        }
        if (code == 0xDA)
            return JpegWalk::Scan;
        if (code == 0xD9)
            return JpegWalk::Broken;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) { // markers without a length
            next += 2;
            continue;
        }
        if (next + 4 > bytes.size())
            return JpegWalk::More;
        const qsizetype length = (qsizetype(at(next + 2)) << 8) | at(next + 3);
        if (length < 2)
            return JpegWalk::Broken;
        if (next + 2 + length + 2 > bytes.size())
            return JpegWalk::More;
        next += 2 + length;
    }
    return JpegWalk::More;
}

// A JPEG from its start up to its first scan, read as its segments' lengths
// ask: everything exiv2 and we read of it, without the picture behind,
// which is most of the file. nullopt when the file is no JPEG, its segments
// do not hold together, it ends before a scan, or `stop` is set; the caller
// then reads it as any other file.
std::optional<QByteArray> readJpegHead(const QString &path, const std::atomic<bool> *stop)
{
    // Enough for a JPEG without a camera's EXIF; one more read for one with.
    constexpr qint64 kFirstRead = qint64(16) << 10;
    const std::unique_ptr<QFile> file = openPictureFile(path);
    if (!file)
        return std::nullopt;
    const qint64 fileSize = file->size();
    QByteArray bytes;
    qsizetype next = 2;
    qint64 wanted = kFirstRead;
    while (!stopped(stop)) {
        const qsizetype had = bytes.size();
        wanted = std::min(wanted, fileSize);
        if (wanted <= had)
            return std::nullopt; // the file ends within its segments
        bytes.resize(wanted);
        const qint64 read = file->read(bytes.data() + had, wanted - had);
        if (read <= 0)
            return std::nullopt;
        bytes.truncate(had + read);
        if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
            return std::nullopt;
        switch (walkJpegSegments(bytes, next)) {
        case JpegWalk::Scan:
            return bytes;
        case JpegWalk::Broken:
            return std::nullopt;
        case JpegWalk::More:
            // The segment that runs past (at most 64 KB) and the next ones.
            wanted = next + (qint64(64) << 10) + kFirstRead;
            break;
        }
    }
    return std::nullopt;
}

// exiv2's image of the bytes, metadata read; null when it knows no such
// file or cannot read it. The bytes must outlive it.
Exiv2::Image::AutoPtr openImage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Exiv2::Image::AutoPtr();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
        if (image.get())
            image->readMetadata();
        return image;
    } catch (const std::exception &) {
    } catch (...) {
    }
    return Exiv2::Image::AutoPtr();
}

// A text as it can be shown: invalid UTF-8 replaced, control characters
// (NULs padding a field among them) dropped, spaces trimmed, kept short.
QString displayText(const std::string &raw)
{
    QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    text = text.simplified();
    if (text.size() > kLongestText)
        text = text.left(kLongestText - 1) + QChar(0x2026);
    return text;
}

// The entry of the first of `keys` the file holds with a value; null when
// none. A key this exiv2 does not know is passed over.
const Exiv2::Exifdatum *entry(const Exiv2::ExifData &exif, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        try {
            const auto found = exif.findKey(Exiv2::ExifKey(key));
            if (found != exif.end() && found->count() > 0)
                return &*found;
        } catch (const std::exception &) {
        }
    }
    return nullptr;
}

QString textOf(const Exiv2::ExifData &exif, std::initializer_list<const char *> keys)
{
    const Exiv2::Exifdatum *datum = entry(exif, keys);
    return datum ? displayText(datum->toString()) : QString();
}

// exiv2's interpretation of a value ("Auto", "Fired, return light detected").
QString printed(const Exiv2::ExifData &exif, const char *key)
{
    const Exiv2::Exifdatum *datum = entry(exif, {key});
    if (!datum)
        return {};
    try {
        return displayText(datum->print(&exif));
    } catch (const std::exception &) {
        return {};
    }
}

// The `index`th rational of an entry, when its denominator is not 0.
std::optional<Exiv2::Rational> rationalOf(const Exiv2::Exifdatum *datum, long index = 0)
{
    if (!datum || datum->count() <= index)
        return std::nullopt;
    const Exiv2::Rational value = datum->toRational(index);
    if (value.second == 0 || datum->value().ok() == false)
        return std::nullopt;
    return value;
}

std::optional<double> numberOf(const Exiv2::Exifdatum *datum, long index = 0)
{
    const auto value = rationalOf(datum, index);
    if (!value)
        return std::nullopt;
    const double number = double(value->first) / double(value->second);
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

std::optional<long> integerOf(const Exiv2::Exifdatum *datum)
{
    if (!datum)
        return std::nullopt;
    const long value = datum->toLong(0);
    return datum->value().ok() ? std::optional(value) : std::nullopt;
}

// Seconds of exposure as a photographer reads them: a fraction of a second
// as 1/n, anything longer in seconds.
QString exposureText(Exiv2::Rational time, double seconds)
{
    if (seconds >= 1 || time.first <= 0)
        return QString::number(seconds, 'g', 3) + QStringLiteral(" с");
    const double denominator = double(time.second) / double(time.first);
    // 10/2500 is 1/250; 2/3 is not a fraction of that kind.
    if (std::abs(denominator - std::round(denominator)) < 0.05 || denominator >= 10)
        return QStringLiteral("1/%1 с").arg(std::llround(denominator));
    return QString::number(seconds, 'g', 2) + QStringLiteral(" с");
}

// "YYYY:MM:DD HH:MM:SS" as a time, with "+hh:mm" when the file gives it,
// else in `zone` (local time when it is invalid); nullopt for the zeros of an
// unset clock and for years no photo has.
std::optional<QDateTime> dateOf(const QString &text, const QString &offset, const QTimeZone &zone)
{
    // Read by hand: QDateTime::fromString's parser costs more than exiv2's
    // whole reading of the file when thousands of dates are sorted.
    const auto number = [&](qsizetype at, qsizetype digits) {
        int value = 0;
        for (qsizetype i = at; i < at + digits; ++i) {
            if (i >= text.size() || !text[i].isDigit() || text[i].unicode() > '9')
                return -1;
            value = value * 10 + (text[i].unicode() - '0');
        }
        return value;
    };
    const auto separated
        = [&](qsizetype at, char16_t c) { return at < text.size() && text[at] == c; };
    if (!separated(4, u':') || !separated(7, u':') || !separated(10, u' ') || !separated(13, u':')
        || !separated(16, u':'))
        return std::nullopt;
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    if (!day.isValid() || day.year() < 1800 || day.year() > 2200 || hour < 0 || minute < 0
        || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    const QDateTime local = zone.isValid() ? QDateTime(day, QTime(hour, minute, second), zone)
                                           : QDateTime(day, QTime(hour, minute, second));
    if (!local.isValid())
        return std::nullopt;
    static const QRegularExpression offsetForm(QStringLiteral("^([+-])(\\d\\d):(\\d\\d)$"));
    if (const QRegularExpressionMatch match
        = offset.isEmpty() ? QRegularExpressionMatch() : offsetForm.match(offset);
        match.hasMatch()) {
        const int hours = match.captured(2).toInt();
        const int minutes = match.captured(3).toInt();
        if (hours <= 14 && minutes < 60) {
            const int seconds = (hours * 60 + minutes) * 60 * (match.captured(1) == u'-' ? -1 : 1);
            return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, seconds);
        }
    }
    return local;
}

struct DateTaken {
    std::optional<QDateTime> when;
    QString text;
};

DateTaken dateTakenOf(const Exiv2::ExifData &exif, const QTimeZone &zone = QTimeZone())
{
    const QString text = textOf(exif, {"Exif.Photo.DateTimeOriginal"});
    const QString offset = textOf(exif, {"Exif.Photo.OffsetTimeOriginal"});
    DateTaken date;
    date.when = dateOf(text, offset, zone);
    if (date.when)
        date.text = offset.isEmpty() ? text : text + u' ' + offset;
    return date;
}

// Degrees from the three rationals of a GPS position and its reference
// letter; nullopt when any is missing or the place is off the globe.
std::optional<double> degreesOf(const Exiv2::ExifData &exif, const char *key, const char *refKey,
    char negative, char positive, double bound)
{
    const Exiv2::Exifdatum *datum = entry(exif, {key});
    const QString ref = textOf(exif, {refKey}).toUpper();
    if (!datum || datum->count() < 3 || ref.size() != 1
        || (ref[0] != QLatin1Char(negative) && ref[0] != QLatin1Char(positive)))
        return std::nullopt;
    double degrees = 0;
    double unit = 1;
    for (long i = 0; i < 3; ++i, unit *= 60) {
        const auto part = numberOf(datum, i);
        if (!part || *part < 0)
            return std::nullopt;
        degrees += *part / unit;
    }
    if (!std::isfinite(degrees) || degrees > bound)
        return std::nullopt;
    return ref[0] == QLatin1Char(negative) ? -degrees : degrees;
}

// The "desc" tag of an ICC profile: ASCII in a version 2 profile, UTF-16 in
// version 4's multi-localized form (the first of its records). Every offset
// is checked against the profile, which may come from a hostile file.
QString iccDescription(QByteArrayView icc)
{
    const auto be32 = [&](qsizetype at) -> quint32 {
        return at >= 0 && at + 4 <= icc.size() ? qFromBigEndian<quint32>(icc.data() + at) : 0;
    };
    constexpr qsizetype kTagTable = 128;
    const quint32 tags = be32(kTagTable);
    for (quint32 i = 0; i < tags && kTagTable + 4 + 12 * qsizetype(i) + 12 <= icc.size(); ++i) {
        const qsizetype at = kTagTable + 4 + 12 * qsizetype(i);
        if (icc.sliced(at, 4) != "desc")
            continue;
        const qsizetype offset = be32(at + 4);
        const qsizetype size = be32(at + 8);
        if (offset < 0 || size < 12 || offset > icc.size() || size > icc.size() - offset)
            return {};
        const QByteArrayView tag = icc.sliced(offset, size);
        if (tag.startsWith("desc")) {
            const qsizetype length = std::min<qsizetype>(be32(offset + 8), size - 12);
            const QByteArrayView ascii = tag.sliced(12, length);
            return displayText(std::string(ascii.data(), ascii.size()));
        }
        if (tag.startsWith("mluc") && size >= 28 && be32(offset + 8) > 0) {
            const qsizetype length = be32(offset + 20);
            const qsizetype start = be32(offset + 24);
            if (start > size || length > size - start)
                return {};
            const QByteArrayView utf16 = tag.sliced(start, length & ~qsizetype(1));
            QString text(utf16.size() / 2, Qt::Uninitialized);
            for (qsizetype c = 0; c < text.size(); ++c)
                text[c] = QChar(qFromBigEndian<quint16>(utf16.data() + 2 * c));
            return displayText(text.toStdString());
        }
        return {};
    }
    return {};
}

void readExif(PhotoInfo &info, const Exiv2::ExifData &exif)
{
    if (const auto orientation = integerOf(entry(exif, {"Exif.Image.Orientation"}));
        orientation && *orientation >= 1 && *orientation <= 8)
        info.orientation = int(*orientation);

    info.make = textOf(exif, {"Exif.Image.Make"});
    info.model = textOf(exif, {"Exif.Image.Model"});
    info.lens = textOf(exif, {"Exif.Photo.LensModel"});
    try {
        // A maker note's lens, where exiv2 names it rather than numbers it.
        const auto lens = info.lens.isEmpty() ? Exiv2::lensName(exif) : exif.end();
        if (lens != exif.end()) {
            const QString name = displayText(lens->print(&exif));
            const bool named
                = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); });
            if (named && !name.startsWith(u'('))
                info.lens = name;
        }
        info.serialNumber = textOf(exif, {"Exif.Photo.BodySerialNumber"});
        const auto serial = info.serialNumber.isEmpty() ? Exiv2::serialNumber(exif) : exif.end();
        if (serial != exif.end())
            info.serialNumber = displayText(serial->toString());
    } catch (const std::exception &) {
    }

    const DateTaken date = dateTakenOf(exif);
    info.dateTaken = date.when;
    info.dateTakenText = date.text;

    const Exiv2::Exifdatum *exposure = entry(exif, {"Exif.Photo.ExposureTime"});
    if (const auto seconds = numberOf(exposure); seconds && *seconds > 0) {
        info.exposureSeconds = seconds;
        info.exposureText = exposureText(*rationalOf(exposure), *seconds);
    }
    if (const auto f = numberOf(entry(exif, {"Exif.Photo.FNumber"})); f && *f > 0)
        info.fNumber = f;
    if (const auto iso = integerOf(
            entry(exif, {"Exif.Photo.ISOSpeedRatings", "Exif.Photo.PhotographicSensitivity"}));
        iso && *iso > 0)
        info.iso = int(*iso);
    if (const auto focal = numberOf(entry(exif, {"Exif.Photo.FocalLength"})); focal && *focal > 0)
        info.focalLength = focal;
    if (const auto focal = integerOf(entry(exif, {"Exif.Photo.FocalLengthIn35mmFilm"}));
        focal && *focal > 0)
        info.focalLength35mm = int(*focal);
    if (const auto bias = numberOf(entry(exif, {"Exif.Photo.ExposureBiasValue"}));
        bias && std::abs(*bias) <= 100)
        info.exposureBias = bias;
    info.flash = printed(exif, "Exif.Photo.Flash");
    info.whiteBalance = printed(exif, "Exif.Photo.WhiteBalance");
    info.meteringMode = printed(exif, "Exif.Photo.MeteringMode");

    info.latitude
        = degreesOf(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S', 'N', 90);
    info.longitude = degreesOf(
        exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W', 'E', 180);
    // Higher than any aircraft flies or deeper than the sea is a lie.
    if (const auto altitude = numberOf(entry(exif, {"Exif.GPSInfo.GPSAltitude"}));
        altitude && *altitude >= 0 && *altitude <= 100000) {
        const auto below = integerOf(entry(exif, {"Exif.GPSInfo.GPSAltitudeRef"}));
        info.altitude = below == 1 ? -*altitude : *altitude;
    }
}

// The size by the picture's own header, for the kinds exiv2 gives none of.
std::optional<QSize> headerSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QSize size = QImageReader(&buffer).size();
    return size.isValid() && !size.isEmpty() ? std::optional(size) : std::nullopt;
}
} // namespace

std::optional<PhotoInfo> readPhotoInfo(const QString &path, const std::atomic<bool> *stop)
{
    setUpExiv2();
    qint64 fileSize = 0;
    // A JPEG's data all come before its picture, which may be a thousand
    // times larger: only that start is read. Other files are read whole.
    std::optional<QByteArray> bytes = readJpegHead(path, stop);
    if (!bytes && !stopped(stop))
        bytes = readFileStart(path, kMaxPictureFileBytes, stop, fileSize);
    if (!bytes || stopped(stop))
        return std::nullopt;

    PhotoInfo info;
    QByteArray icc;
    if (Exiv2::Image::AutoPtr image = openImage(*bytes); image.get()) {
        try {
            if (image->pixelWidth() > 0 && image->pixelHeight() > 0)
                info.pixelSize = QSize(image->pixelWidth(), image->pixelHeight());
            if (image->iccProfileDefined())
                icc = QByteArray(reinterpret_cast<const char *>(image->iccProfile()->pData_),
                    image->iccProfile()->size_);
            readExif(info, image->exifData());
        } catch (const std::exception &) {
        } catch (...) {
        }
    }
    if (!info.pixelSize)
        info.pixelSize = headerSize(*bytes);
    if (icc.isEmpty())
        icc = readIccProfile(*bytes);
    info.colorProfile = iccDescription(icc);
    return info;
}

std::optional<QDateTime> readDateTaken(const QString &path, const QTimeZone &zone)
{
    setUpExiv2();
    if (const std::optional<QByteArray> head = readJpegHead(path, nullptr)) {
        if (Exiv2::Image::AutoPtr image = openImage(*head); image.get()) {
            try {
                return dateTakenOf(image->exifData(), zone).when;
            } catch (const std::exception &) {
                return std::nullopt;
            }
        }
    }
    qint64 fileSize = 0;
    const std::optional<QByteArray> start
        = readFileStart(path, kDatePrefixBytes, nullptr, fileSize);
    if (!start)
        return std::nullopt;
    bool whole = start->size() >= fileSize;
    Exiv2::Image::AutoPtr image = openImage(*start);
    // A JPEG's EXIF block comes before its picture: when exiv2 read the
    // start as a JPEG, the rest holds no date. Anything else may keep its
    // EXIF further on (a TIFF's directory at its end).
    const bool needsMore = !image.get()
        || (image->imageType() != Exiv2::ImageType::jpeg
            && dateTakenOf(image->exifData(), zone).when == std::nullopt);
    if (!needsMore || whole) {
        try {
            return image.get() ? dateTakenOf(image->exifData(), zone).when : std::nullopt;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    const std::optional<QByteArray> all
        = readFileStart(path, kMaxPictureFileBytes, nullptr, fileSize);
    if (!all)
        return std::nullopt;
    Exiv2::Image::AutoPtr full = openImage(*all);
    try {
        return full.get() ? dateTakenOf(full->exifData(), zone).when : std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

#pragma GCC diagnostic pop
