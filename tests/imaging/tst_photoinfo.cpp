// What a photo says of itself, read with exiv2: the values as cameras write
// them, the lies some files tell, and blocks made to hang or crash a reader.
#include "imaging/photoinfo.h"
#include "imaging/picturefile.h"
#include "support/metadatafiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {
// The sides differ so that a swapped width and height would show; the rows that check a size
// expect "40x30".
const QSize kPicture(40, 30);

// Qt's JPEG writer embeds an ICC profile when the image has a valid colour space, so the default
// argument gives a file with neither EXIF nor profile, and a named space gives the files that
// profiles() reads.
QByteArray plainJpeg(QColorSpace space = {})
{
    QImage image(kPicture, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (space.isValid())
        image.setColorSpace(space);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return buffer.data();
}

// `picture` with EXIF entries written by exiv2, each "key=value" in
// exiv2's own string form of the tag's type ("1/250", "48/1 51/1 0/1").
QByteArray withExifEntries(const QByteArray &picture, const QByteArrayList &entries)
{
    // The image works on the caller's bytes in memory, and `picture` outlives it, being held by
    // reference for the whole call. The kind of file is told from the bytes, so the same helper
    // serves JPEG and PNG.
    auto image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte *>(picture.constData()), long(picture.size()));
    // Writing puts back the whole set of metadata held by `image`, so what the picture already has
    // is read first and kept.
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    for (const QByteArray &entry : entries) {
        // Split at the first '=', so a value may hold further ones; the key may not.
        const qsizetype equals = entry.indexOf('=');
        // Indexing adds the key when it is absent, and assigning a string parses it by the tag's
        // own type: "1/250" becomes a rational, "400" a short. A key given twice keeps the later
        // value.
        exif[entry.left(equals).toStdString()] = entry.mid(equals + 1).toStdString();
    }
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    // After writing, the position may be anywhere in the rewritten file; read() starts from it, so
    // it goes back to the beginning first.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf data = io.read(io.size());
    // Copied with an explicit length, as the bytes hold zeros and `data` frees its buffer on
    // return.
    return QByteArray(reinterpret_cast<const char *>(data.pData_), data.size_);
}

// Byte-level TIFF blocks for what exiv2 would never write.
struct Entry {
    // One directory entry, 12 bytes on disk. `count` counts elements of `type`, not bytes, and is
    // written as given without being compared with `data`: that is how rows claim 4 billion
    // letters while holding eight.
    quint16 tag;
    quint16 type; // 1 BYTE, 2 ASCII, 4 LONG, 7 UNDEFINED
    quint32 count;
    QByteArray data; // inline when 4 bytes or fewer
};

QByteArray le16(quint16 v)
{
    QByteArray out(2, '\0');
    qToLittleEndian(v, out.data());
    return out;
}
QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

// The size an IFD of `entries` takes with its values after it.
qsizetype ifdBytes(const QList<Entry> &entries)
{
    // Two bytes for the number of entries, 12 for each, four for the next pointer. A value over 4
    // bytes follows, padded to an even length: a lone "Loop" with its zero is 5 bytes, stored as
    // 6, so 2 + 12 + 4 + 6 = 24. This sum must match what appendIfd() writes, because tiffBlock()
    // places the Exif directory by it.
    qsizetype size = 2 + 12 * entries.size() + 4;
    for (const Entry &e : entries)
        size += e.data.size() > 4 ? e.data.size() + (e.data.size() & 1) : 0;
    return size;
}

// Writes the directory in one pass: entries go straight to `out`, long values gather in `values`
// and are added last. Offsets count from the start of `out`, so `out` must begin with the TIFF
// header and hold nothing before it.
void appendIfd(QByteArray &out, const QList<Entry> &entries, quint32 next)
{
    // Where the first long value will land, known before any entry is written because the entries
    // have a fixed size.
    qsizetype valuesAt = out.size() + 2 + 12 * entries.size() + 4;
    QByteArray values;
    out += le16(quint16(entries.size()));
    for (const Entry &e : entries) {
        out += le16(e.tag) + le16(e.type) + le32(e.count);
        if (e.data.size() <= 4) {
            // Short values sit in the offset field itself, at its start, filled up with zeros to
            // keep the entry at 12 bytes.
            out += e.data + QByteArray(4 - e.data.size(), '\0');
        } else {
            // `values` holds what earlier entries stored, so its current size is this value's
            // distance from valuesAt. Take the offset before appending the value.
            out += le32(quint32(valuesAt + values.size()));
            values += e.data;
            if (e.data.size() & 1)
                values += '\0';
        }
    }
    out += le32(next) + values;
}

// A little-endian TIFF block: IFD0 at 8 (its next pointer `next0`), and an
// Exif directory after it that IFD0 points to when `exif` is not empty.
QByteArray tiffBlock(QList<Entry> ifd0, const QList<Entry> &exif = {}, quint32 next0 = 0)
{
    // The pointer entry goes in before the size is taken, since its own 12 bytes move the Exif
    // directory. Its data may still be empty then: up to 4 bytes count as inline either way. With
    // only "Loop" as make, IFD0 takes 2 + 24 + 4 + 6 = 36 bytes and the pointer becomes 8 + 36 =
    // 44.
    if (!exif.isEmpty()) {
        ifd0 << Entry {0x8769, 4, 1, {}};
        ifd0.last().data = le32(quint32(8 + ifdBytes(ifd0)));
    }
    // "II" for little-endian, the number 42, and the offset of IFD0, which follows at once. The
    // length is passed because the literal holds zeros, at which a plain conversion would stop.
    QByteArray out("II*\0\x08\0\0\0", 8);
    appendIfd(out, ifd0, next0);
    if (!exif.isEmpty())
        appendIfd(out, exif, 0);
    return out;
}

// An ASCII value ends in a zero byte that its count includes: "Loop" has count 5.
Entry ascii(quint16 tag, const QByteArray &text)
{
    return {tag, 2, quint32(text.size() + 1), text + '\0'};
}

QByteArray withTiffExif(const QByteArray &tiff)
{
    // EXIF in a JPEG is an APP1 segment that starts with "Exif" and two zeros; offsets in the
    // block count from the TIFF header after them. A segment's length field has 16 bits, which
    // keeps its data to 65533 bytes and is why the large maker note stops at 65000.
    return withMarkers(plainJpeg(), jpegMarker(0xe1, QByteArray("Exif\0\0", 6) + tiff));
}

// A Nikon maker note whose directory claims 65535 entries of 0xff bytes.
QByteArray hostileMakerNote(qsizetype size)
{
    // Ten bytes of Nikon heading, then a TIFF header of the note's own whose directory offset 8
    // leads to byte 18, where 0xffff is the number of entries. `size` must be at least these 20
    // bytes.
    QByteArray note("Nikon\0\x02\x10\0\0II*\0\x08\0\0\0\xff\xff", 20);
    return note + QByteArray(size - note.size(), '\xff');
}

// One field of PhotoInfo as text, empty when absent; numbers in full.
QString shown(const PhotoInfo &info, const QString &field)
{
    // Takes an optional of whatever number type. Eight significant digits are enough to tell a
    // coordinate to about a metre and give -2/3 as "-0.66666667".
    const auto number = [](const auto &value) {
        return value ? QString::number(double(*value), 'g', 8) : QString();
    };
    // ISODate prints an offset only when the date carries one, so the text also tells
    // "2023-05-01T12:30:00+03:00" from a local time.
    if (field == u"date")
        return info.dateTaken ? info.dateTaken->toString(Qt::ISODate) : QString();
    if (field == u"datetext")
        return info.dateTakenText;
    // Text and number are joined so that one row checks both: "1/250 с=0.004". A lone "=" means
    // that both are absent.
    if (field == u"exposure")
        return info.exposureText + u'=' + number(info.exposureSeconds);
    const QHash<QString, QString> texts {{"make", info.make}, {"model", info.model},
        {"lens", info.lens}, {"serial", info.serialNumber}, {"flash", info.flash},
        {"wb", info.whiteBalance}, {"metering", info.meteringMode}, {"profile", info.colorProfile}};
    if (texts.contains(field))
        return texts[field];
    // Whole numbers are turned into optional doubles so that one table and one format serve; an
    // absent value stays absent instead of becoming 0.
    const QHash<QString, std::optional<double>> numbers {{"f", info.fNumber},
        {"iso", info.iso ? std::optional<double>(*info.iso) : std::nullopt},
        {"focal", info.focalLength},
        {"focal35",
            info.focalLength35mm ? std::optional<double>(*info.focalLength35mm) : std::nullopt},
        {"bias", info.exposureBias}, {"lat", info.latitude}, {"lon", info.longitude},
        {"alt", info.altitude},
        {"orientation",
            info.orientation ? std::optional<double>(*info.orientation) : std::nullopt}};
    if (numbers.contains(field))
        return number(numbers[field]);
    if (field == u"size")
        return info.pixelSize
            ? QStringLiteral("%1x%2").arg(info.pixelSize->width()).arg(info.pixelSize->height())
            : QString();
    // A misspelt field ends the run. Returned as empty text, it would pass in the many rows that
    // expect an absent value.
    qFatal("no field %s", qPrintable(field));
}
} // namespace

// Each test writes a file into one temporary folder and reads it back with readPhotoInfo(),
// readDateTaken() or both. Qt Test runs initTestCase() first, then the other slots, calling each
// "_data" slot to fill the table whose rows its namesake goes through. values() has exiv2 write
// well-formed entries, hostileBlocks() uses the blocks built by hand above, and the rest cover
// profiles, refusals, the quick way to a date, and HEIC.
class PhotoInfoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void values_data();
    void values();
    void hostileBlocks_data();
    void hostileBlocks();
    void profiles_data();
    void profiles();
    void unreadableFiles();
    void dateTaken_data();
    void dateTaken();
    void heic();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // Removed with all its files when the test object goes.
    QTemporaryDir folder;
};

// Rewrites the file when the name is used again, as the data-driven tests do for each row. `file`
// closes on return, so the bytes are on disk before a reader opens the path. Failure ends the run,
// since a test could only mislead without its file.
QString PhotoInfoTest::write(const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void PhotoInfoTest::initTestCase()
{
    // When this fails Qt Test runs none of the tests, so none of them works with a folder that
    // does not exist.
    QVERIFY(folder.isValid());
}

// A row names the entries to write, the one field to look at as shown() knows it, and its text. An
// empty expectation means the value must be absent, not zero.
void PhotoInfoTest::values_data()
{
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    const QByteArray date = "Exif.Photo.DateTimeOriginal=";
    const QByteArray lat = "Exif.GPSInfo.GPSLatitude=";
    const QByteArray lon = "Exif.GPSInfo.GPSLongitude=";
    const QByteArray north = "Exif.GPSInfo.GPSLatitudeRef=N";
    const QByteArray alt = "Exif.GPSInfo.GPSAltitude=";
    // clang-format off
    QTest::newRow("date with its offset") << QByteArrayList {date + "2023:05:01 12:30:00", "Exif.Photo.OffsetTimeOriginal=+03:00"} << "date" << "2023-05-01T12:30:00+03:00";
    // The text form keeps the camera's colons and adds the offset after a space.
    QTest::newRow("date text with its offset") << QByteArrayList {date + "2023:05:01 12:30:00", "Exif.Photo.OffsetTimeOriginal=-05:30"} << "datetext" << "2023:05:01 12:30:00 -05:30";
    QTest::newRow("date without offset: local") << QByteArrayList {date + "2023:05:01 12:30:00"} << "date" << "2023-05-01T12:30:00";
    // A bad offset costs only the offset: the date stays and is taken as local time.
    QTest::newRow("offset out of range: local") << QByteArrayList {date + "2023:05:01 12:30:00", "Exif.Photo.OffsetTimeOriginal=+25:00"} << "date" << "2023-05-01T12:30:00";
    QTest::newRow("unset clock's zeros") << QByteArrayList {date + "0000:00:00 00:00:00"} << "date" << "";
    QTest::newRow("zeros leave no text") << QByteArrayList {date + "0000:00:00 00:00:00"} << "datetext" << "";
    // Well-formed, yet refused: the years accepted end somewhere before 9999, and begin after
    // 1799.
    QTest::newRow("year 9999") << QByteArrayList {date + "9999:12:31 23:59:59"} << "date" << "";
    QTest::newRow("year 1799") << QByteArrayList {date + "1799:01:01 00:00:00"} << "date" << "";
    QTest::newRow("month 13") << QByteArrayList {date + "2023:13:01 00:00:00"} << "date" << "";
    QTest::newRow("blank date") << QByteArrayList {date + "    :  :     :  :  "} << "date" << "";
    QTest::newRow("exposure 1/250") << QByteArrayList {"Exif.Photo.ExposureTime=1/250"} << "exposure" << "1/250 с=0.004";
    // Reduced by the common factor 10, so both spellings give the same text and 0.004 s.
    QTest::newRow("exposure 10/2500 reduced") << QByteArrayList {"Exif.Photo.ExposureTime=10/2500"} << "exposure" << "1/250 с=0.004";
    QTest::newRow("exposure 2 s") << QByteArrayList {"Exif.Photo.ExposureTime=2/1"} << "exposure" << "2 с=2";
    QTest::newRow("exposure 0/0") << QByteArrayList {"Exif.Photo.ExposureTime=0/0"} << "exposure" << "=";
    // Zero is a proper rational here, unlike 0/0 above, but no exposure lasts no time, so it too
    // counts as absent.
    QTest::newRow("exposure 0/1") << QByteArrayList {"Exif.Photo.ExposureTime=0/1"} << "exposure" << "=";
    QTest::newRow("f-number") << QByteArrayList {"Exif.Photo.FNumber=28/10"} << "f" << "2.8";
    QTest::newRow("f-number 0/0") << QByteArrayList {"Exif.Photo.FNumber=0/0"} << "f" << "";
    QTest::newRow("ISO") << QByteArrayList {"Exif.Photo.ISOSpeedRatings=400"} << "iso" << "400";
    QTest::newRow("ISO 0") << QByteArrayList {"Exif.Photo.ISOSpeedRatings=0"} << "iso" << "";
    QTest::newRow("focal length") << QByteArrayList {"Exif.Photo.FocalLength=50/1"} << "focal" << "50";
    QTest::newRow("focal length 1/0") << QByteArrayList {"Exif.Photo.FocalLength=1/0"} << "focal" << "";
    QTest::newRow("35 mm focal length") << QByteArrayList {"Exif.Photo.FocalLengthIn35mmFilm=75"} << "focal35" << "75";
    QTest::newRow("35 mm focal length 0") << QByteArrayList {"Exif.Photo.FocalLengthIn35mmFilm=0"} << "focal35" << "";
    QTest::newRow("exposure bias") << QByteArrayList {"Exif.Photo.ExposureBiasValue=-2/3"} << "bias" << "-0.66666667";
    QTest::newRow("exposure bias 1/0") << QByteArrayList {"Exif.Photo.ExposureBiasValue=1/0"} << "bias" << "";
    QTest::newRow("flash in exiv2's words") << QByteArrayList {"Exif.Photo.Flash=1"} << "flash" << "Fired";
    QTest::newRow("white balance") << QByteArrayList {"Exif.Photo.WhiteBalance=0"} << "wb" << "Auto";
    QTest::newRow("metering mode") << QByteArrayList {"Exif.Photo.MeteringMode=5"} << "metering" << "Multi-segment";
    // 48 + 51/60 + 29.64/3600 = 48.858233; the seconds come as hundredths, 2964/100.
    QTest::newRow("latitude north") << QByteArrayList {lat + "48/1 51/1 2964/100", north} << "lat" << "48.858233";
    // South turns the sign: -(33 + 52/60) = -33.866667.
    QTest::newRow("latitude south") << QByteArrayList {lat + "33/1 52/1 0/1", "Exif.GPSInfo.GPSLatitudeRef=S"} << "lat" << "-33.866667";
    QTest::newRow("latitude 1000°") << QByteArrayList {lat + "1000/1 0/1 0/1", north} << "lat" << "";
    // One undefined part drops the whole coordinate; 48 degrees alone would be a wrong place, not
    // a rough one.
    QTest::newRow("latitude 0/0 minutes") << QByteArrayList {lat + "48/1 0/0 0/1", north} << "lat" << "";
    // Without N or S the sign is unknown, so nothing is given.
    QTest::newRow("latitude without its reference") << QByteArrayList {lat + "48/1 51/1 0/1"} << "lat" << "";
    // 2 + 17/60 + 40.2/3600 = 2.2945, negative for west.
    QTest::newRow("longitude west") << QByteArrayList {lon + "2/1 17/1 4020/100", "Exif.GPSInfo.GPSLongitudeRef=W"} << "lon" << "-2.2945";
    QTest::newRow("longitude 200°") << QByteArrayList {lon + "200/1 0/1 0/1", "Exif.GPSInfo.GPSLongitudeRef=E"} << "lon" << "";
    QTest::newRow("altitude") << QByteArrayList {alt + "35/1", "Exif.GPSInfo.GPSAltitudeRef=0"} << "alt" << "35";
    // Reference 1 means below sea level: 35/2 = 17.5 becomes -17.5.
    QTest::newRow("altitude below sea level") << QByteArrayList {alt + "35/2", "Exif.GPSInfo.GPSAltitudeRef=1"} << "alt" << "-17.5";
    QTest::newRow("altitude 0/0") << QByteArrayList {alt + "0/0"} << "alt" << "";
    QTest::newRow("make") << QByteArrayList {"Exif.Image.Make=Canon"} << "make" << "Canon";
    // A lone 0xe9 is not valid UTF-8 and turns into the replacement character; the letters before
    // it survive.
    QTest::newRow("make in Latin-1") << QByteArrayList {"Exif.Image.Make=Caf\xe9"} << "make" << "Caf\uFFFD";
    QTest::newRow("make padded with spaces") << QByteArrayList {"Exif.Image.Make=NIKON   "} << "make" << "NIKON";
    QTest::newRow("model with a control byte") << QByteArrayList {"Exif.Image.Model=EOS\x01 R5"} << "model" << "EOS R5";
    // Cut to 255 characters with an ellipsis after them, 256 in all.
    QTest::newRow("make of 1000 letters") << QByteArrayList {"Exif.Image.Make=" + QByteArray(1000, 'x')} << "make" << QString(255, u'x') + QChar(0x2026);
    QTest::newRow("lens") << QByteArrayList {"Exif.Photo.LensModel=RF24-105mm F4 L IS USM"} << "lens" << "RF24-105mm F4 L IS USM";
    QTest::newRow("body serial") << QByteArrayList {"Exif.Photo.BodySerialNumber=012345"} << "serial" << "012345";
    QTest::newRow("orientation") << QByteArrayList {"Exif.Image.Orientation=6"} << "orientation" << "6";
    // EXIF defines orientations 1 to 8; others are dropped.
    QTest::newRow("orientation 9") << QByteArrayList {"Exif.Image.Orientation=9"} << "orientation" << "";
    // Orientation 6 asks for a quarter turn, but the size stays that of the stored pixels and is
    // not swapped to 30x40.
    QTest::newRow("pixel size as stored") << QByteArrayList {"Exif.Image.Orientation=6"} << "size" << "40x30";
    // clang-format on
}

void PhotoInfoTest::values()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const QString path = write("values.jpg", withExifEntries(plainJpeg(), entries));
    const std::optional<PhotoInfo> info = readPhotoInfo(path);
    QVERIFY(info);
    QCOMPARE(shown(*info, field), expected);
}

void PhotoInfoTest::hostileBlocks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("date");

    const Entry make = ascii(0x010f, "Loop");
    const Entry date = ascii(0x9003, "2020:02:02 10:00:00");
    // Laid out as 8 bytes of header, 58 of IFD0 and 38 of the Exif directory, 104 in all; the cut
    // rows below depend on this.
    const QByteArray full = tiffBlock({ascii(0x010f, "Cut short"), ascii(0x0110, "Model")}, {date});
    // Carries its own 0x8769 entry, pointing to offset 8. It is passed without an `exif` list, so
    // tiffBlock() adds no second pointer.
    QList<Entry> exifLoop {make, Entry {0x8769, 4, 1, le32(8)}};
    // clang-format off
    QTest::newRow("IFD0's next points to itself") << withTiffExif(tiffBlock({make}, {date}, 8)) << "Loop" << "2020-02-02T10:00:00";
    QTest::newRow("Exif pointer back to IFD0") << withTiffExif(tiffBlock(exifLoop)) << "Loop" << "";
    QTest::newRow("Exif pointer past the block") << withTiffExif(tiffBlock({make, Entry {0x8769, 4, 1, le32(0xfffffff0)}})) << "Loop" << "";
    // No JPEG surrounds this one, so its own width and length tags, 0x0100 and 0x0101, supply the
    // 40x30 that hostileBlocks() expects of each row.
    QTest::newRow("TIFF file whose IFD0 is its own next") << tiffBlock({make, Entry {0x0100, 4, 1, le32(40)}, Entry {0x0101, 4, 1, le32(30)}}, {date}, 8) << "Loop" << "2020-02-02T10:00:00";
    // 20 bytes are the header, the entry count and 10 of the first entry's 12 bytes, so not even
    // the make is whole.
    QTest::newRow("block cut in IFD0") << withTiffExif(full.left(20)) << "" << "";
    // The Exif directory itself is complete; of the date's 20 bytes only the first 4 remain. IFD0
    // lies before the cut and must still give the make.
    QTest::newRow("block cut in the Exif directory") << withTiffExif(full.left(full.size() - 16)) << "Cut short" << "";
    QTest::newRow("64 KB maker note") << withTiffExif(tiffBlock({ascii(0x010f, "NIKON CORPORATION")}, {date, Entry {0x927c, 7, 65000, hostileMakerNote(65000)}})) << "NIKON CORPORATION" << "2020-02-02T10:00:00";
    // The count claims 65536 bytes where 2000 follow; the date beside it must survive.
    QTest::newRow("maker note past the block") << withTiffExif(tiffBlock({ascii(0x010f, "NIKON CORPORATION")}, {date, Entry {0x927c, 7, 0x10000, hostileMakerNote(2000)}})) << "NIKON CORPORATION" << "2020-02-02T10:00:00";
    // The literal is split because "C" and "a" are hex digits and would otherwise be taken into
    // the \x80 escape. Each stray byte becomes one replacement character and the control byte is
    // dropped.
    QTest::newRow("make in no encoding") << withTiffExif(tiffBlock({ascii(0x010f, "\xff\xfe\x80" "Cam\x01")})) << "\uFFFD\uFFFD\uFFFDCam" << "";
    QTest::newRow("count of 4 billion") << withTiffExif(tiffBlock({Entry {0x010f, 2, 0xffffffff, "abcdefgh"}, ascii(0x0110, "Model")}, {date})) << "" << "2020-02-02T10:00:00";
    // clang-format on
}

// Each block is read as far as it can be, in bounded time, without a crash.
void PhotoInfoTest::hostileBlocks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, make);
    QFETCH(QString, date);
    // The name has no suffix, so only the contents tell what kind of file it is.
    const QString path = write("hostile", file);
    const std::optional<PhotoInfo> info = readPhotoInfo(path);
    QVERIFY(info);
    QCOMPARE(info->make, make);
    QCOMPARE(shown(*info, "date"), date);
    QCOMPARE(shown(*info, "size"), QStringLiteral("40x30"));
    // The quick reader must agree with the full one; an absent date becomes an invalid QDateTime,
    // whose text is empty.
    QCOMPARE(readDateTaken(path).value_or(QDateTime()).toString(Qt::ISODate), date);
}

void PhotoInfoTest::profiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << plainJpeg() << "";
    // Qt is asked for the expected name too, so the row does not depend on how a Qt version words
    // it.
    QTest::newRow("Display P3") << plainJpeg(QColorSpace::DisplayP3)
                                << QColorSpace(QColorSpace::DisplayP3).description();
    QTest::newRow("Adobe RGB") << plainJpeg(QColorSpace::AdobeRgb)
                               << QColorSpace(QColorSpace::AdobeRgb).description();
    QByteArray broken = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    // An ICC profile has a 128-byte header and a 4-byte tag count, so its table starts at 132.
    const qsizetype desc = broken.indexOf("desc", 132); // its entry in the tag table
    // Entries take 12 bytes. Staying within the first 20 makes sure that a table entry was found,
    // not the same four letters at the start of the tag's data further on.
    QVERIFY(desc > 0 && desc < 132 + 12 * 20);
    // An entry is signature, offset, size, all big-endian; this replaces the offset, four bytes
    // in, with one far past the end. The rest stays valid, so only the bounds of this tag are at
    // stake.
    qToBigEndian<quint32>(0x7ffffff0, broken.data() + desc + 4);
    QTest::newRow("desc past the profile") << withIccProfile(plainJpeg(), broken) << "";
}

void PhotoInfoTest::profiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    const std::optional<PhotoInfo> info = readPhotoInfo(write("profile.jpg", file));
    QVERIFY(info);
    QCOMPARE(info->colorProfile, expected);
}

// Nothing is read of what is no regular file, too large, or stopped; a file
// of no known kind still gives an empty answer.
void PhotoInfoTest::unreadableFiles()
{
    // Opening a FIFO to read waits for a writer, and there is none: a reader that did not check
    // the kind of file first would hang here.
    const QString fifo = folder.filePath("fifo.jpg");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!readPhotoInfo(fifo));
    QVERIFY(!readDateTaken(fifo));
    QVERIFY(!readPhotoInfo(folder.filePath("missing.jpg")));

    const QString large = folder.filePath("large.jpg");
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A proper photo stands at the front, so only the size, one byte over the limit, can be
        // the reason for refusing it. The inner scope closes the file before it is read.
        QVERIFY(file.write(withExifEntries(plainJpeg(), {"Exif.Image.Make=Big"})) > 0);
        QVERIFY(file.resize(kMaxPictureFileBytes + 1)); // sparse: costs no disk
    }
    QVERIFY(!readPhotoInfo(large));
    QVERIFY(!readDateTaken(large));

    const QString photo = write("stop.jpg", withExifEntries(plainJpeg(), {"Exif.Image.Make=Cam"}));
    // Set before the call, so the reader must notice it without anything changing meanwhile.
    // Reading the same file without the flag then shows that the file was not the cause.
    const std::atomic<bool> stop = true;
    QVERIFY(!readPhotoInfo(photo, &stop));
    QCOMPARE(readPhotoInfo(photo)->make, QStringLiteral("Cam"));

    const std::optional<PhotoInfo> text = readPhotoInfo(write("notes.jpg", "no picture at all"));
    QVERIFY(text);
    QVERIFY(!text->pixelSize && text->make.isEmpty() && !text->dateTaken);
}

void PhotoInfoTest::dateTaken_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    const QByteArray jpeg = plainJpeg();
    const QByteArray dated = "Exif.Photo.DateTimeOriginal=2021:07:14 09:05:00";
    // EXIF after 300 KB of other segments lies beyond the first bytes read.
    QByteArray padding;
    // 5 x 60000 = 300000 bytes, more than the 262144 that the check below asks for; one segment
    // could not hold them.
    for (int i = 0; i < 5; ++i)
        padding += jpegMarker(0xe2, QByteArray(60000, 'p'));
    const QByteArray exifFirst = withExifEntries(jpeg, {dated});
    const QByteArray exifLate = withMarkers(exifFirst, padding);
    // Guards the row itself: if the padding landed after the EXIF, the test would pass without
    // trying anything.
    QVERIFY(exifLate.indexOf("Exif") > 256 * 1024);

    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImage(kPicture, QImage::Format_RGB32).save(&png, "PNG");

    // clang-format off
    QTest::newRow("JPEG") << exifFirst << "2021-07-14T09:05:00";
    QTest::newRow("JPEG with offset") << withExifEntries(jpeg, {dated, "Exif.Photo.OffsetTimeOriginal=+02:00"}) << "2021-07-14T09:05:00+02:00";
    QTest::newRow("JPEG without EXIF") << jpeg << "";
    QTest::newRow("unset clock") << withExifEntries(jpeg, {"Exif.Photo.DateTimeOriginal=0000:00:00 00:00:00"}) << "";
    QTest::newRow("EXIF behind 300 KB") << exifLate << "2021-07-14T09:05:00";
    QTest::newRow("PNG") << withExifEntries(png.data(), {dated}) << "2021-07-14T09:05:00";
    // clang-format on
}

void PhotoInfoTest::dateTaken()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    const QString path = write("dated", file);
    // Both readers go through the same rows, so a shortcut in readDateTaken() cannot drift from
    // what readPhotoInfo() says.
    QCOMPARE(readDateTaken(path).value_or(QDateTime()).toString(Qt::ISODate), expected);
    QCOMPARE(shown(*readPhotoInfo(path), "date"), expected);
}

// heif-enc carries a JPEG's EXIF into the HEIC it writes, which exiv2 reads
// only with its BMFF reader turned on.
void PhotoInfoTest::heic()
{
    const QString encoder = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (encoder.isEmpty())
        QSKIP("heif-enc is not installed");
    const QString jpeg = write("camera.jpg",
        withExifEntries(plainJpeg(),
            {"Exif.Image.Make=HeifCam", "Exif.Photo.DateTimeOriginal=2022:03:04 05:06:07"}));
    const QString heic = folder.filePath("camera.heic");
    QProcess process;
    process.start(encoder, {QStringLiteral("-o"), heic, jpeg});
    QVERIFY(process.waitForFinished(60000));
    // An encoder may be installed without a codec for HEIC; that says nothing about the reader, so
    // the test is skipped, not failed.
    if (process.exitCode() != 0 || !QFile::exists(heic))
        QSKIP("heif-enc cannot write HEIC here");
    const std::optional<PhotoInfo> info = readPhotoInfo(heic);
    QVERIFY(info);
    // Its size only exiv2's BMFF reader gives (the coded size, which
    // heif-enc rounds up): Qt reads no HEIC.
    QVERIFY(info->pixelSize);
    // An empty make has two possible causes. exiv2 is asked directly: if it finds EXIF,
    // readPhotoInfo() lost it and the test fails; if it finds none, this build of exiv2 cannot
    // read it and the test is skipped.
    if (info->make.isEmpty()) {
        Exiv2::enableBMFF(true);
        auto image = Exiv2::ImageFactory::open(heic.toStdString());
        image->readMetadata();
        QVERIFY2(image->exifData().empty(), "exiv2 reads it, readPhotoInfo does not");
        QSKIP("this exiv2 does not read the EXIF of a HEIC");
    }
    QCOMPARE(info->make, QStringLiteral("HeifCam"));
    QCOMPARE(shown(*info, "date"), QStringLiteral("2022-03-04T05:06:07"));
    QCOMPARE(readDateTaken(heic), info->dateTaken);
}

#pragma GCC diagnostic pop

// QImage and its file formats need no window system, so a core application is enough and the tests
// run without a display.
QTEST_GUILESS_MAIN(PhotoInfoTest)
#include "tst_photoinfo.moc"
