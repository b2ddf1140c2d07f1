// The HEIF decoder of the decoding process, on files heif-enc writes here
// from pictures drawn here: sizes, pixels, thumbnails, the container's turn,
// and the files it must refuse.
#include "imaging/external/heifdecode.h"
#include "support/allocationwatch.h"
#include "support/quadrantpictures.h"

#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <cstdlib>

namespace {
const QSize kPictureSize(640, 480);
// Ceiling for a single allocation while a file is being refused: 64 MiB, or 67108864 bytes. The
// 640 x 480 picture needs about 1.2 MB at four bytes a pixel, while a claim of 20000 x 20000 would
// need 1.6 GB, so the two cases lie far apart on either side.
constexpr size_t kBombRequestBytes = size_t(64) << 20;

QImage quadrants(bool transparent)
{
    return quadrantPicture(kPictureSize, transparent);
}

// Replaces the body of the first box of `type` inside `file`, keeping its size.
bool patchBox(QByteArray &file, const char *type, const char *newType, QByteArrayView body)
{
    // The search takes the first place where the four type bytes occur, and the box's size field
    // is the four bytes before them. The check below therefore covers both a type that is not
    // found (-1) and a match too near the start to have a size.
    const qsizetype at = file.indexOf(type);
    if (at < 4)
        return false;
    // The size is a big-endian 32-bit number that counts the whole box, including its own four
    // bytes and the type's four. The body is thus size - 8 bytes: an ispe box of 20 bytes has a
    // body of 12.
    const auto size = qsizetype((uchar(file[at - 4]) << 24) | (uchar(file[at - 3]) << 16)
        | (uchar(file[at - 2]) << 8) | uchar(file[at - 1]));
    if (body.size() > size - 8)
        return false;
    file.replace(at, 4, newType, 4);
    // The rest of the old body is zeroed rather than cut, so the file keeps its length and the
    // offsets stored in other boxes still point at the coded data.
    for (qsizetype i = 0; i < size - 8; ++i)
        file[at + 4 + i] = i < body.size() ? body[i] : '\0';
    return true;
}

// Most significant byte first, as box fields are stored: 100000 is 0x000186a0 and becomes 00 01 86
// a0.
QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}
} // namespace

class HeifDecodeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void profiles_data();
    void profiles();
    void refusals_data();
    void refusals();

private:
    // Writes `picture` as a PNG and has heif-enc encode it with `options`;
    // empty when heif-enc could not.
    QByteArray encode(const QImage &picture, const QStringList &options, const QString &name);

    QTemporaryDir folder;
    QString encoder;
    QHash<QString, QByteArray> files; // by name; a missing one heif-enc could not write
    QHash<QString, QImage> drawn; // what each file's picture should look like, upright
};

QByteArray HeifDecodeTest::encode(
    const QImage &picture, const QStringList &options, const QString &name)
{
    // The PNG gets the full name plus a suffix, such as plain.heic.png, so that the input and the
    // output of one call differ. Names must differ between calls too, or a later file would
    // overwrite an earlier one.
    const QString png = folder.filePath(name + QStringLiteral(".png"));
    const QString out = folder.filePath(name);
    if (!QImageWriter(png, "png").write(picture))
        return {};
    QProcess process;
    process.start(encoder, options + QStringList {QStringLiteral("-o"), out, png});
    // This also catches a program that did not start, because waitForFinished returns false then.
    // After 60 seconds the encoding counts as failed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void HeifDecodeTest::initTestCase()
{
    QVERIFY(folder.isValid());
    encoder = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    QVERIFY2(!encoder.isEmpty(), "heif-enc (libheif-examples, scripts/setup.sh) is needed");

    const QImage opaque = quadrants(false);
    files["plain.heic"] = encode(opaque, {}, "plain.heic");
    files["thumbnail.heic"] = encode(opaque, {"-t", "320"}, "thumbnail.heic");
    files["alpha.heic"] = encode(quadrants(true), {}, "alpha.heic");
    // These three and icc.heic below are required, so a failure to write them fails the whole test
    // class. AVIF alone may be missing, and its rows are skipped.
    QVERIFY(!files["plain.heic"].isEmpty() && !files["thumbnail.heic"].isEmpty()
        && !files["alpha.heic"].isEmpty());
    QImage adobe = opaque;
    // This only labels the image and leaves its pixel values as they are. The label reaches
    // heif-enc as the ICC profile that Qt writes into the PNG.
    adobe.setColorSpace(QColorSpace::AdobeRgb);
    files["icc.heic"] = encode(adobe, {}, "icc.heic");
    QVERIFY(!files["icc.heic"].isEmpty());
    // Only the AVIF writer stores an nclx box, and only where an AV1 encoder
    // is; it leaves primaries and transfer unspecified whatever it is told,
    // so Display P3 (12) with sRGB's curve (13) is written in place.
    if (const QByteArray avif = encode(opaque, {"-A"}, "plain.avif"); !avif.isEmpty()) {
        files["plain.avif"] = avif;
        // The eight bytes found are the box type and its colour type. Primaries and transfer
        // follow as two 16-bit numbers, which is why four bytes are replaced at nclx + 8: 000c000d
        // gives 12 and 13.
        const qsizetype nclx = avif.indexOf("colrnclx");
        QVERIFY(nclx > 0);
        // Reserved primaries (3), which libheif reports as an error.
        for (const auto &[name, values] :
            {std::pair {"p3.avif", "000c000d"}, {"odd.avif", "0003000d"}})
            files[name] = QByteArray(avif).replace(nclx + 8, 4, QByteArray::fromHex(values));
    }
    // The entry for plain.avif is set even where no AVIF could be written. That does no harm,
    // since the tests look in files first.
    drawn["plain.heic"] = drawn["thumbnail.heic"] = drawn["plain.avif"] = opaque;
    drawn["alpha.heic"] = quadrants(true);

    // heif-enc writes no turn: the pixel information property, which the
    // decoder does not need, is rewritten in place as a turn by 90 degrees
    // anticlockwise.
    QByteArray turned = files["plain.heic"];
    // An irot body is one byte counting quarter turns anticlockwise, so 1 means 90 degrees.
    // Properties are tied to a picture by their position in the list, so the rewritten box still
    // belongs to the picture.
    QVERIFY(patchBox(turned, "pixi", "irot", QByteArray(1, '\1')));
    files["irot.heic"] = turned;
    // Qt's positive angles turn clockwise on an image, whose y axis points down, so anticlockwise
    // is -90. The 640 x 480 picture becomes 480 x 640.
    drawn["irot.heic"] = opaque.transformed(QTransform().rotate(-90));

    // Small files whose headers claim 100000 x 100000, and 20000 x 20000:
    // sides libheif takes by itself, an area beyond the bound.
    for (const int side : {100000, 20000}) {
        QByteArray huge = files["plain.heic"];
        // The type stays the same and only the body changes: four zero bytes for version and
        // flags, then width and height, twelve bytes in all. The coded data still holds the small
        // picture.
        QVERIFY(patchBox(
            huge, "ispe", "ispe", QByteArray(4, '\0') + bigEndian(side) + bigEndian(side)));
        files[QStringLiteral("huge%1.heic").arg(side)] = huge;
    }
}

void HeifDecodeTest::answers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("want");
    QTest::addColumn<QSize>("atLeast");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("imageSize"); // empty: no pixels

    // Kept as int because the test column is an int; answers() turns it back into an ExternalWant.
    const int header = int(ExternalWant::Header), preview = int(ExternalWant::Preview),
              atLeast = int(ExternalWant::AtLeast), full = int(ExternalWant::Full);
    const QSize turned = kPictureSize.transposed();
    // clang-format off
    QTest::newRow("header: size, no pixel")        << "plain.heic" << header << QSize() << kPictureSize << QSize();
    QTest::newRow("full")                          << "plain.heic" << full << QSize() << kPictureSize << kPictureSize;
    QTest::newRow("full, avif")                    << "plain.avif" << full << QSize() << kPictureSize << kPictureSize;
    QTest::newRow("full, alpha premultiplied")     << "alpha.heic" << full << QSize() << kPictureSize << kPictureSize;
    QTest::newRow("preview: the thumbnail")        << "thumbnail.heic" << preview << QSize() << kPictureSize << QSize(320, 240);
    QTest::newRow("at least 160x120: thumbnail")   << "thumbnail.heic" << atLeast << QSize(160, 120) << kPictureSize << QSize(320, 240);
    QTest::newRow("at least 320x240: thumbnail")   << "thumbnail.heic" << atLeast << QSize(320, 240) << kPictureSize << QSize(320, 240);
    // The thumbnail is 320 x 240, so it just satisfies the row above and is too small for this
    // one. The next row asks for more than the picture has and gets the picture at its own size,
    // not enlarged.
    QTest::newRow("at least 330x250: picture")     << "thumbnail.heic" << atLeast << QSize(330, 250) << kPictureSize << kPictureSize;
    QTest::newRow("at least 2000x2000: picture")   << "thumbnail.heic" << atLeast << QSize(2000, 2000) << kPictureSize << kPictureSize;
    QTest::newRow("at least, no thumbnail")        << "plain.heic" << atLeast << QSize(160, 120) << kPictureSize << kPictureSize;
    QTest::newRow("irot header: turned size")      << "irot.heic" << header << QSize() << turned << QSize();
    QTest::newRow("irot full: turned once")        << "irot.heic" << full << QSize() << turned << turned;
    // clang-format on
}

void HeifDecodeTest::answers()
{
    QFETCH(QString, file);
    QFETCH(int, want);
    QFETCH(QSize, atLeast);
    QFETCH(QSize, size);
    QFETCH(QSize, imageSize);
    if (!files.contains(file))
        QSKIP("heif-enc cannot write this kind here");

    const auto picture = decodeHeif(files[file], {ExternalWant(want), atLeast});
    QVERIFY(picture);
    // The reported size is that of the full picture as seen upright, even when the pixels returned
    // are the thumbnail's.
    QCOMPARE(picture->size, size);
    // Orientation 1 means nothing is left to turn. The irot rows rely on this: the decoder has
    // applied the turn already, and a second one by the caller would be wrong.
    QCOMPARE(picture->orientation, 1);
    QVERIFY(picture->iccProfile.isEmpty());
    if (imageSize.isEmpty()) {
        QVERIFY(picture->image.isNull());
        return;
    }
    QCOMPARE(picture->image.size(), imageSize);
    const bool alpha = drawn[file].hasAlphaChannel();
    QCOMPARE(picture->image.format(),
        alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const QImage expected
        = drawn[file].scaled(imageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Lossy coding and a different scaler rule out an exact match, so the mean difference is
    // bounded instead. A turn in the wrong direction would give the right size, but with the
    // colours in the wrong quadrants, and shows up here.
    const double difference = meanDifference(picture->image, expected);
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
}

void HeifDecodeTest::profiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QColorSpace>("expected"); // invalid: no profile
    QTest::newRow("none") << "plain.heic" << QColorSpace();
    QTest::newRow("ICC kept") << "icc.heic" << QColorSpace(QColorSpace::AdobeRgb);
    QTest::newRow("nclx sRGB: none") << "plain.avif" << QColorSpace();
    QTest::newRow("nclx Display P3") << "p3.avif" << QColorSpace(QColorSpace::DisplayP3);
    QTest::newRow("nclx reserved primaries: none") << "odd.avif" << QColorSpace();
}

void HeifDecodeTest::profiles()
{
    QFETCH(QString, file);
    QFETCH(QColorSpace, expected);
    if (!files.contains(file))
        QSKIP("heif-enc cannot write this kind here");
    // The header answer must carry the same profile as the full decode, though it returns no
    // pixels.
    for (const ExternalWant want : {ExternalWant::Header, ExternalWant::Full}) {
        const auto picture = decodeHeif(files[file], {want, {}});
        QVERIFY(picture);
        if (!expected.isValid())
            QVERIFY(picture->iccProfile.isEmpty());
        else
            QCOMPARE(QColorSpace::fromIccProfile(picture->iccProfile), expected);
    }
}

void HeifDecodeTest::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("wants");

    const QList<int> all {int(ExternalWant::Header), int(ExternalWant::Preview),
        int(ExternalWant::AtLeast), int(ExternalWant::Full)};
    const QByteArray plain = files["plain.heic"];
    QTest::newRow("garbage") << QByteArray(4000, 'x') << all;
    QTest::newRow("empty") << QByteArray() << all;
    // The boxes at the start are intact in this row, but half of the file's bytes are gone. Even a
    // header request must be refused.
    QTest::newRow("truncated: first half") << plain.left(plain.size() / 2) << all;
    QTest::newRow("header claims 100000 x 100000") << files["huge100000.heic"] << all;
    QTest::newRow("header claims 20000 x 20000") << files["huge20000.heic"] << all;
    // The same file answers the other requests in answers(); what is refused here is just the
    // preview, as there is no thumbnail to give.
    QTest::newRow("preview without thumbnail") << plain << QList<int> {int(ExternalWant::Preview)};
}

void HeifDecodeTest::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, wants);
    for (const int want : wants) {
        // The record is cleared before each request, so that a large allocation made for one kind
        // of answer is not blamed on the next. Where allocations are not watched, the refusal
        // itself is still checked.
        resetLargestAllocation();
        QVERIFY2(!decodeHeif(bytes, {ExternalWant(want), QSize(100, 100)}),
            qPrintable(QString::number(want)));
        if (allocationsWatched())
            QVERIFY2(largestAllocation() < kBombRequestBytes,
                qPrintable(QString::number(largestAllocation())));
    }
}

QTEST_GUILESS_MAIN(HeifDecodeTest)
#include "tst_heifdecode.moc"
