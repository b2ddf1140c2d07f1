// Judging a bitmap's or an icon's first bytes before the rest is read, and
// the readers that do so.
#include "fuzz/hostilefiles.h"
#include "imaging/jpegcodec.h"
#include "imaging/picture.h"
#include "imaging/pictureheaders.h"
#include "support/browserfixture.h"

#include <QTest>

namespace {
// Overwrites `size` bytes, at most 4, lowest first; higher bytes of `value` are dropped. The range
// must lie inside `bytes`. Writing detaches a shared array, so `topDown` can change while `whole`
// stays as it was.
void setLittleEndian(QByteArray &bytes, qsizetype at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// An uncompressed bitmap as our writer makes it, 24 bits, rows of 8 bytes
// of which the last two are padding.
QByteArray bitmap24()
{
    return BrowserFixture::pictureBytes(QSize(2, 3), "bmp");
}
} // namespace

// The tests go from the pure checks, which see only first bytes and a file size, to the file
// readers that rely on them. Claims come from hostile::bitmapClaim() or from patching single
// header fields, so that each row differs from a good file in one respect.
class TstPictureHeaders : public QObject {
    Q_OBJECT
private slots:
    void bitmapClaims_data();
    void bitmapClaims();
    void bitmapReaderRefusesClaimsBeyondItsFile();
    void iconStarts_data();
    void iconStarts();
    void jpegFileReadWholeOnlyAfterItsHeader();
};

void TstPictureHeaders::bitmapClaims_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("claimsMore");

    const QByteArray whole = bitmap24();
    QVERIFY(!whole.isEmpty());
    QTest::newRow("whole file") << whole << false;
    // A row is 2 x 3 = 6 bytes of colour and 2 of padding. Losing the last padding loses no pixel
    // and is allowed; a third byte, in the next row, belongs to a pixel.
    QTest::newRow("last row without its padding") << whole.chopped(2) << false;
    QTest::newRow("last row cut") << whole.chopped(3) << true;
    QTest::newRow("no pixels at all") << whole.left(54) << true;
    QByteArray topDown = whole;
    // Offset 22 is the height. A negative one means top row first, so the rows must be counted by
    // its magnitude, 3.
    setLittleEndian(topDown, 22, quint32(-3), 4);
    QTest::newRow("stored top row first") << topDown << false;
    QTest::newRow("top row first, cut") << topDown.chopped(3) << true;
    // 16384 x 16383 x 4 bytes is just under 1 GiB, against 64 bytes after the 54 of headers.
    QTest::newRow("1 GB claimed in 118 bytes")
        << hostile::bitmapClaim(QSize(16384, 16383), 32, 64) << true;
    // Four bytes for each of these pixels come to nearly 2^64, beyond a signed 64-bit number; a
    // wrapped product could look small enough to fit.
    QTest::newRow("largest claim, counted without overflow")
        << hostile::bitmapClaim(QSize(0x7fffffff, 0x7fffffff), 32, 64) << true;
    // Rows fill up to 4 bytes: 32 pixels take 4, two rows 8, which is all there is. The 33rd pixel
    // makes a row 8 bytes and the total 16.
    QTest::newRow("1-bit rows fit") << hostile::bitmapClaim(QSize(32, 2), 1, 8) << false;
    QTest::newRow("1-bit rows short") << hostile::bitmapClaim(QSize(33, 2), 1, 8) << true;
    using hostile::Coding;
    // A run is two bytes, count and colour, and covers at most 255 pixels. 8 bytes are 4 runs,
    // 1020 pixels: exactly 255 x 4, but fewer than the 1024 of the next row.
    QTest::newRow("run-length codes for every pixel")
        << hostile::bitmapClaim(QSize(255, 4), 8, 8, Coding::RunLength8) << false;
    QTest::newRow("run-length codes one pixel short")
        << hostile::bitmapClaim(QSize(256, 4), 8, 8, Coding::RunLength8) << true;
    QTest::newRow("4-bit run-length, 268 MB claimed in 200 bytes")
        << hostile::bitmapClaim(QSize(16384, 16383), 4, 64, Coding::RunLength4) << true;
    // This coding is not defined for 24 bits, so no claim is worked out. False means only that
    // this check has no objection.
    QTest::newRow("run-length of 24 bits: left to the reader")
        << hostile::bitmapClaim(QSize(16384, 16383), 24, 64, Coding::RunLength8) << false;
    QByteArray bitFields = hostile::bitmapClaim(QSize(16384, 16383), 32, 64);
    // Offset 30 holds the compression; 3 is bit fields, whose pixels take their full 32 bits and
    // are counted as uncompressed ones are.
    setLittleEndian(bitFields, 30, 3, 4);
    QTest::newRow("bit fields are uncompressed") << bitFields << true;
    // 14 bytes of file header and the 12-byte header whose own size stands at 14. Width and height
    // are 16-bit there, and the pixels start at 26. 4000 x 4000 at 24 bits need 48 MB; 100 bytes
    // follow.
    QByteArray core = hostile::bitmapClaim(QSize(1, 1), 24, 64).left(26);
    setLittleEndian(core, 14, 12, 4);
    setLittleEndian(core, 18, 4000, 2);
    setLittleEndian(core, 20, 4000, 2);
    setLittleEndian(core, 22, 1, 2);
    setLittleEndian(core, 24, 24, 2);
    setLittleEndian(core, 10, 26, 4);
    QTest::newRow("oldest header, 16-bit sizes") << core + QByteArray(100, '\0') << true;
    QTest::newRow("not a bitmap") << QByteArray("just some words, not a picture at all") << false;
    // The cut comes before the height at 22, so there is nothing to compare and the answer is
    // false.
    QTest::newRow("too short to judge") << whole.left(20) << false;
}

void TstPictureHeaders::bitmapClaims()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, claimsMore);
    // The check gets the first bytes alone and the size of the whole file, as a reader has them
    // before it loads the rest.
    QCOMPARE(bitmapClaimsMoreThanItHolds(file.left(kBitmapHeaderBytes), file.size()), claimsMore);
}

void TstPictureHeaders::bitmapReaderRefusesClaimsBeyondItsFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.bmp"));
    BrowserFixture::writeFile(path, bitmap24());
    QCOMPARE(readBitmapFile(path).value_or(QImage()).size(), QSize(2, 3));

    BrowserFixture::writeFile(path, hostile::bitmapClaim(QSize(16384, 16383), 32, 64));
    QVERIFY(!readBitmapFile(path));
    BrowserFixture::writeFile(path, bitmap24().chopped(3));
    QVERIFY(!readBitmapFile(path));
    BrowserFixture::writeFile(
        path, hostile::bitmapClaim(QSize(16384, 16383), 8, 64, hostile::Coding::RunLength8));
    QVERIFY(!readBitmapFile(path));

    // Pictures of other kinds named .bmp: a PNG, and a 30-byte GIF that
    // claims 66 x 11335 pixels.
    BrowserFixture::writeFile(path, BrowserFixture::pictureBytes(QSize(16, 12), "png"));
    // The suffix does not decide: contents of another kind are refused here, even when the picture
    // is sound.
    QVERIFY(!readBitmapFile(path));
    BrowserFixture::writeFile(
        path, QByteArray::fromBase64("R0lGODdhQgBHLEdCTSwAAAEALAAAAAAAAAAAAAAA"));
    QVERIFY(!readBitmapFile(path));
}

void TstPictureHeaders::iconStarts_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("starts");
    // Three little-endian 16-bit numbers: zero, the type (1 icon, 2 cursor) and the number of
    // images, which must not be zero.
    QTest::newRow("icon") << QByteArray("\0\0\1\0\1\0", 6) << true;
    QTest::newRow("cursor") << QByteArray("\0\0\2\0\3\0", 6) << true;
    QTest::newRow("no images") << QByteArray("\0\0\1\0\0\0", 6) << false;
    QTest::newRow("zeros") << QByteArray(6, '\0') << false;
    QTest::newRow("bitmap") << bitmap24().left(6) << false;
    QTest::newRow("too short") << QByteArray("\0\0\1", 3) << false;
}

void TstPictureHeaders::iconStarts()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, starts);
    QCOMPARE(startsAsIcon(header), starts);
}

void TstPictureHeaders::jpegFileReadWholeOnlyAfterItsHeader()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.jpg"));
    const QByteArray good = BrowserFixture::pictureBytes(QSize(16, 12), "jpg");
    BrowserFixture::writeFile(path, good);
    // The bytes come back exactly as stored, not decoded and encoded again.
    QCOMPARE(readJpegFileBytes(path), std::optional<QByteArray>(good));
    // Over 4 billion pixels claimed: the header alone must be enough to refuse the file.
    BrowserFixture::writeFile(path, hostile::baselineJpeg(QSize(65500, 65500)));
    QCOMPARE(readJpegFileBytes(path), std::nullopt);
    BrowserFixture::writeFile(path, QByteArray(100000, '\0'));
    QCOMPARE(readJpegFileBytes(path), std::nullopt);
    QCOMPARE(readJpegFileBytes(folder.filePath(QStringLiteral("gone.jpg"))), std::nullopt);
}

QTEST_MAIN(TstPictureHeaders)
#include "tst_pictureheaders.moc"
