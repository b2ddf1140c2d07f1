// Reading a JPEG's EXIF Orientation, and where its value lies, from files
// as cameras write them and from damaged or hostile ones.
#include "imaging/exiforientation.h"
#include "support/browserfixture.h"
#include "support/metadatafiles.h"

#include <QTest>

namespace {
QByteArray plainJpeg()
{
    return BrowserFixture::pictureBytes(QSize(16, 12), "jpg");
}

ExifFields fields(int orientation, bool bigEndian = false, const QByteArray &make = {})
{
    ExifFields result;
    result.orientation = orientation;
    result.bigEndian = bigEndian;
    result.make = make;
    return result;
}

// The Orientation stored as a LONG, as a few writers do.
ExifFields asLong(ExifFields fields)
{
    fields.orientationType = 4;
    return fields;
}

// The Exif body of `fields` with `change` applied to its bytes, in a file.
QByteArray changedExif(const ExifFields &fields, const std::function<void(QByteArray &)> &change)
{
    QByteArray body = exifBody(fields);
    change(body);
    return withMarkers(plainJpeg(), jpegMarker(0xe1, body));
}

// Where IFD0's first entry starts in an Exif body.
constexpr qsizetype kFirstEntry = 6 + 8 + 2;

void putLittle(QByteArray &bytes, qsizetype at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}
} // namespace

class TstExifOrientation : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void readsNothingOutsideItsMarker();
    void previewDirectoriesWithinTheBlock_data();
    void previewDirectoriesWithinTheBlock();
};

void TstExifOrientation::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("order"); // of the tag's value; empty: not from a tag

    const QByteArray jpeg = plainJpeg();
    QVERIFY(!jpeg.isEmpty());
    QTest::newRow("no metadata") << jpeg << 1 << QString();
    QTest::newRow("Exif without the tag")
        << withExif(jpeg, fields(0, false, "Brindle")) << 1 << QString();
    for (int value = 1; value <= 8; ++value) {
        QTest::addRow("little endian %d", value)
            << withExif(jpeg, fields(value)) << value << QStringLiteral("II");
        QTest::addRow("big endian %d", value)
            << withExif(jpeg, fields(value, true)) << value << QStringLiteral("MM");
    }
    ExifFields camera = fields(6, true, "Brindle Optics");
    camera.dateTimeOriginal = "2024:05:01 10:20:30";
    QTest::newRow("after Make, with an Exif directory")
        << withExif(jpeg, camera) << 6 << QStringLiteral("MM");
    QTest::newRow("after a comment and an XMP APP1") << withMarkers(withExif(jpeg, fields(8)),
        jpegMarker(0xfe, "made here") + jpegMarker(0xe1, "http://ns.adobe.com/xap/1.0/\0<x/>"))
                                                     << 8 << QStringLiteral("II");
    QTest::newRow("fill bytes before the APP1") << withMarkers(withExif(jpeg, fields(3)),
        QByteArray(3, char(0xff))) << 3 << QStringLiteral("II");

    QTest::newRow("0 is out of range")
        << changedExif(fields(6), [](QByteArray &b) { putLittle(b, kFirstEntry + 8, 0, 2); }) << 1
        << QString();
    QTest::newRow("256 is out of range") << withExif(jpeg, fields(0x100)) << 1 << QString();
    QTest::newRow("9 is out of range") << withExif(jpeg, fields(9)) << 1 << QString();
    // Read as the common readers read it; its value set in place by its low
    // 16 bits.
    for (const int value : {6, 8}) {
        QTest::addRow("type LONG, little endian %d", value)
            << withExif(jpeg, asLong(fields(value, false, "Brindle"))) << value
            << QStringLiteral("II");
        QTest::addRow("type LONG, big endian %d", value)
            << withExif(jpeg, asLong(fields(value, true, "Brindle"))) << value
            << QStringLiteral("MM");
    }
    QTest::newRow("type LONG beyond 16 bits")
        << withExif(jpeg, asLong(fields(0x10006))) << 1 << QString();
    QTest::newRow("type LONG, count 2") << changedExif(asLong(fields(6)), [](QByteArray &b) {
        putLittle(b, kFirstEntry + 4, 2, 4);
    }) << 1 << QString();
    QTest::newRow("type SSHORT") << changedExif(fields(6), [](QByteArray &b) {
        putLittle(b, kFirstEntry + 2, 8, 2);
    }) << 1 << QString();
    QTest::newRow("count 2") << changedExif(fields(6), [](QByteArray &b) {
        putLittle(b, kFirstEntry + 4, 2, 4);
    }) << 1 << QString();
    QTest::newRow("IFD0 beyond the marker")
        << changedExif(fields(6), [](QByteArray &b) { putLittle(b, 6 + 4, 0xfffffff0u, 4); }) << 1
        << QString();
    QTest::newRow("IFD0 at the last byte") << changedExif(fields(6), [](QByteArray &b) {
        putLittle(b, 6 + 4, quint32(b.size() - 6 - 1), 4);
    }) << 1 << QString();
    QTest::newRow("a huge entry count") << changedExif(fields(6, false, "M"), [](QByteArray &b) {
        putLittle(b, 6 + 8, 0xffff, 2);
        putLittle(b, kFirstEntry + 12, 0x9999, 2); // the tag is not first
    }) << 1 << QString();
    // A directory running past its block is damaged wherever the tag lies.
    QTest::newRow("a huge entry count, the tag first")
        << changedExif(fields(6), [](QByteArray &b) { putLittle(b, 6 + 8, 0xffff, 2); }) << 1
        << QString();
    QTest::newRow("the next directory's pointer past the block")
        << changedExif(fields(6), [](QByteArray &b) { b.chop(2); }) << 1 << QString();
    QTest::newRow("a truncated directory") << changedExif(
        fields(6, false, "Brindle"), [](QByteArray &b) { b.truncate(kFirstEntry + 12 + 6); })
                                           << 1 << QString();
    QTest::newRow("not a TIFF header")
        << changedExif(fields(6), [](QByteArray &b) { b[6] = 'X'; }) << 1 << QString();
    QTest::newRow("Exif cut short")
        << changedExif(fields(6), [](QByteArray &b) { b.truncate(10); }) << 1 << QString();

    QByteArray afterScan = jpeg;
    afterScan.insert(afterScan.size() - 2, jpegMarker(0xe1, exifBody(fields(6))));
    QTest::newRow("only after the scan") << afterScan << 1 << QString();
    QByteArray lengthBeyond = withExif(jpeg, fields(6)).left(30);
    QTest::newRow("a marker longer than the file") << lengthBeyond << 1 << QString();
    QTest::newRow("not a JPEG") << exifBody(fields(6)) << 1 << QString();
    QTest::newRow("empty") << QByteArray() << 1 << QString();
}

void TstExifOrientation::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    QFETCH(QString, order);

    const ExifOrientation read = readExifOrientation(file);
    QCOMPARE(read.value, expected);
    if (order.isEmpty()) {
        QCOMPARE(read.offset, qsizetype(-1));
        return;
    }
    const bool bigEndian = order == QStringLiteral("MM");
    QCOMPARE(read.bigEndian, bigEndian);
    QVERIFY(read.offset > 0 && read.offset + 2 <= file.size());
    const int high = bigEndian ? 0 : 1;
    QCOMPARE(quint8(file[read.offset + high]), quint8(0));
    QCOMPARE(int(quint8(file[read.offset + 1 - high])), expected);
    // Setting the value in place, as a lossless save does, reads back.
    file[read.offset + 1 - high] = 1;
    QCOMPARE(readExifOrientation(file).value, 1);
    file[read.offset + 1 - high] = 5;
    QCOMPARE(readExifOrientation(file).value, 5);
}

// A marker that says it is shorter than its Exif block: the entry past its
// end lies in the file but must not be read.
void TstExifOrientation::readsNothingOutsideItsMarker()
{
    const QByteArray body = exifBody(fields(6, false, "Brindle"));
    QByteArray marker = jpegMarker(0xe1, body);
    const int shorter = int(kFirstEntry + 12 + 2 + 2);
    marker[2] = char(shorter >> 8);
    marker[3] = char(shorter & 0xff);
    const QByteArray file = withMarkers(plainJpeg(), marker);
    QCOMPARE(readExifOrientation(file).value, 1);
    QCOMPARE(readExifOrientation(withMarkers(plainJpeg(), jpegMarker(0xe1, body))).value, 6);
}

void TstExifOrientation::previewDirectoriesWithinTheBlock_data()
{
    QTest::addColumn<int>("ifd0Count"); // 0: as written
    QTest::addColumn<int>("ifd1Count");
    QTest::addColumn<bool>("found");
    QTest::newRow("as written") << 0 << 0 << true;
    // The preview's two entries come first in IFD1, the Orientation first
    // in IFD0: read entry by entry, either directory would pass.
    QTest::newRow("IFD1 claiming 65535 entries") << 0 << 0xffff << false;
    QTest::newRow("IFD0 claiming 65535 entries") << 0xffff << 0 << false;
}

// The walk to the camera's preview takes a directory only when all of it
// lies within the block.
void TstExifOrientation::previewDirectoriesWithinTheBlock()
{
    QFETCH(int, ifd0Count);
    QFETCH(int, ifd1Count);
    QFETCH(bool, found);
    QByteArray body = exifBody(fields(6), CameraPreview {plainJpeg()});
    // IFD0 at 8 holds the one Orientation entry; its next pointer gives IFD1.
    const qsizetype next = kFirstEntry + 12;
    const qsizetype ifd1 = 6 + qsizetype(quint8(body[next])) + 256 * quint8(body[next + 1]);
    if (ifd0Count)
        putLittle(body, 6 + 8, quint32(ifd0Count), 2);
    if (ifd1Count)
        putLittle(body, ifd1, quint32(ifd1Count), 2);
    const ExifPreview preview = readExifPreview(withMarkers(plainJpeg(), jpegMarker(0xe1, body)));
    QCOMPARE(preview.found(), found);
}

QTEST_MAIN(TstExifOrientation)
#include "tst_exiforientation.moc"
