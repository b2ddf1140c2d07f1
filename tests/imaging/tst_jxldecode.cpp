// The JPEG XL decoder of the decoding process, on files cjxl writes here
// from pictures drawn here: sizes, pixels, the file's orientation, colour
// profiles, and the files it must refuse.
#include "imaging/external/jxldecode.h"
#include "support/allocationwatch.h"
#include "support/quadrantpictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

namespace {
// The sides are in the ratio 4:3, which the rows of answers_data() count on: 160x120 is exactly a
// quarter, 320x240 exactly a half, and a 100x100 box gives 100x75.
const QSize kPictureSize(640, 480);
// 64 MiB, the size that no single allocation may reach while a file is refused. A decoder that
// took the 20000x20000 claim at its word would ask for 1.6 GB at four bytes a pixel.
constexpr size_t kBombRequestBytes = size_t(64) << 20;

QImage quadrants(bool transparent)
{
    return quadrantPicture(kPictureSize, transparent);
}

// A JPEG of `picture` whose EXIF says orientation 6: the stored picture is
// to be turned a quarter clockwise. The APP1 segment goes right after SOI.
QByteArray orientedJpeg(const QImage &stored)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    if (!writer.write(stored))
        return {};
    // Big-endian TIFF, one IFD entry: Orientation (0x0112), SHORT, 1, value 6.
    const QByteArray exif = QByteArray("Exif\0\0", 6)
        + QByteArray::fromHex("4d4d002a00000008"
                              "0001"
                              "011200030000000100060000"
                              "00000000");
    // The segment length counts its own two bytes but not the marker: 6 bytes of "Exif" and its
    // two zeros plus 26 of TIFF make 32, so 34 is written, high byte first.
    const int length = int(exif.size()) + 2;
    const QByteArray segment
        = QByteArray::fromHex("ffe1") + char(length >> 8) + char(length & 0xff) + exif;
    return QByteArray(buffer.data()).insert(2, segment);
}

// A bare codestream whose size header claims `size` and whose metadata are
// all default; nothing follows but zeros.
QByteArray claimedSize(QSize size)
{
    // Of these 128 bits the header below fills 69; the rest stay zero.
    QByteArray bits(16, '\0'); // least significant bit first
    int count = 0;
    // Appends the low `width` bits of `value`, lowest first, and lets `count` run on from call to
    // call, so the order of the calls is the layout of the header. After put(0, 1) and put(3, 2)
    // the first byte holds binary 110.
    const auto put = [&](quint32 value, int width) {
        for (int i = 0; i < width; ++i, ++count)
            bits[count / 8] = char(bits[count / 8] | (((value >> i) & 1) << (count % 8)));
    };
    put(0, 1); // sides not in multiples of 8
    put(3, 2); // height: 1 + 30 bits
    // Sides are stored less one, so 100000 goes in as 99999. A side must lie between 1 and 2^30 to
    // survive the 30 bits.
    put(quint32(size.height() - 1), 30);
    put(0, 3); // no ratio: the width follows
    put(3, 2);
    put(quint32(size.width() - 1), 30);
    put(1, 1); // all metadata default
    return QByteArray::fromHex("ff0a") + bits + QByteArray(64, '\0');
}
} // namespace

// initTestCase() fills `files` and `drawn` before any _data function runs, and those build their
// rows from the names used there. When it skips for want of cjxl, Qt Test runs none of the other
// functions.
class JxlDecodeTest : public QObject {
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
    // Has cjxl encode `input` (written under `name` plus its extension) with
    // `options`; empty when cjxl could not.
    QByteArray encode(const QByteArray &input, const char *extension, const QStringList &options,
        const QString &name);
    // Goes by way of a PNG, which keeps the pixels, the alpha channel and the colour space exact,
    // so whatever is lost is lost in the JPEG XL step.
    QByteArray encode(const QImage &picture, const QStringList &options, const QString &name);

    QTemporaryDir folder;
    QString encoder;
    QHash<QString, QByteArray> files; // by name
    QHash<QString, QImage> drawn; // what each file's picture should look like, upright
};

QByteArray JxlDecodeTest::encode(
    const QByteArray &input, const char *extension, const QStringList &options, const QString &name)
{
    // "lossy.jxl" is encoded from "lossy.jxl.png": the added extension keeps input and output
    // apart in the one folder, and tells cjxl apart from its output by name.
    const QString in = folder.filePath(name + QLatin1Char('.') + QLatin1String(extension));
    const QString out = folder.filePath(name);
    QFile source(in);
    if (!source.open(QIODevice::WriteOnly) || source.write(input) != input.size())
        return {};
    // Closing flushes what QFile still buffers; without it cjxl could read a file that lacks its
    // end.
    source.close();
    QProcess process;
    process.start(encoder, QStringList {in, out} + options);
    // waitForFinished() is also false when the program could not be started. The exit code means
    // something only after a normal exit, so that is asked first.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray JxlDecodeTest::encode(
    const QImage &picture, const QStringList &options, const QString &name)
{
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // The writer is a temporary, gone by the end of this condition, so the buffer holds the whole
    // PNG when it is read below.
    if (!QImageWriter(&png, "png").write(picture))
        return {};
    return encode(png.data(), "png", options, name);
}

void JxlDecodeTest::initTestCase()
{
    QVERIFY(folder.isValid());
    encoder = QStandardPaths::findExecutable(QStringLiteral("cjxl"));
    if (encoder.isEmpty())
        QSKIP("cjxl (libjxl-tools, scripts/setup.sh) is needed");

    const QImage opaque = quadrants(false);
    // The number after -d is cjxl's distance: 0 encodes without loss, larger values lose more.
    files["lossy.jxl"] = encode(opaque, {"-d", "1"}, "lossy.jxl");
    files["lossless.jxl"] = encode(opaque, {"-d", "0"}, "lossless.jxl");
    files["progressive.jxl"] = encode(opaque, {"-d", "1", "-p"}, "progressive.jxl");
    files["alpha.jxl"] = encode(quadrants(true), {"-d", "0"}, "alpha.jxl");
    drawn["lossy.jxl"] = drawn["lossless.jxl"] = drawn["progressive.jxl"] = opaque;
    drawn["alpha.jxl"] = quadrants(true);
    // A JPEG transcoded without loss keeps its EXIF orientation as the
    // file's own.
    const QImage stored = opaque.transformed(QTransform().rotate(-90));
    // The stored picture is 480x640, turned anticlockwise; orientation 6 turns it back, so the
    // upright picture to expect is `opaque` itself at 640x480.
    files["oriented.jxl"] = encode(orientedJpeg(stored), "jpg", {}, "oriented.jxl");
    drawn["oriented.jxl"] = opaque;
    for (const char *colours : {"P3", "Adobe"}) {
        QImage tagged = opaque;
        // Setting the colour space only tags the picture and leaves the pixel values as they are.
        // The names come out as "P3-0.jxl" or "Adobe-1.jxl", the form profiles_data() asks for.
        // These files get no entry in `drawn`, as only their profiles are compared.
        tagged.setColorSpace(
            QByteArray(colours) == "P3" ? QColorSpace::DisplayP3 : QColorSpace::AdobeRgb);
        for (const char *distance : {"0", "1"}) {
            const QString name = QStringLiteral("%1-%2.jxl").arg(colours, distance);
            files[name] = encode(tagged, {"-d", distance}, name);
        }
    }
    // A bare header the size bound refusals below are made from, answered.
    files["claimed.jxl"] = claimedSize(QSize(1000, 1000));
    // encode() reports every failure as an empty array; here that becomes one failure naming the
    // file, instead of odd decoder errors in later tests.
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        QVERIFY2(!file.value().isEmpty(), qPrintable(file.key()));
}

void JxlDecodeTest::answers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("want");
    QTest::addColumn<QSize>("atLeast");
    // The upright size of the whole picture, expected even when the image handed back is scaled
    // down or absent.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("imageSize"); // empty: no pixels

    const int header = int(ExternalWant::Header), preview = int(ExternalWant::Preview),
              atLeast = int(ExternalWant::AtLeast), full = int(ExternalWant::Full);
    const QSize whole = kPictureSize;
    // clang-format off
    QTest::newRow("header: size, no pixel")       << "lossy.jxl" << header << QSize() << whole << 1 << QSize();
    QTest::newRow("full, lossy")                  << "lossy.jxl" << full << QSize() << whole << 1 << whole;
    QTest::newRow("full, lossless")               << "lossless.jxl" << full << QSize() << whole << 1 << whole;
    QTest::newRow("full, progressive")            << "progressive.jxl" << full << QSize() << whole << 1 << whole;
    QTest::newRow("full, alpha premultiplied")    << "alpha.jxl" << full << QSize() << whole << 1 << whole;
    QTest::newRow("preview: the whole picture")   << "lossy.jxl" << preview << QSize() << whole << 1 << whole;
    QTest::newRow("at least 160x120: scaled")     << "lossy.jxl" << atLeast << QSize(160, 120) << whole << 1 << QSize(160, 120);
    // The box limits both sides: 640x480 is scaled by 100/640, the smaller of the two ratios,
    // which gives 100x75 and not a picture that covers 100x100.
    QTest::newRow("at least 100x100: shape kept") << "progressive.jxl" << atLeast << QSize(100, 100) << whole << 1 << QSize(100, 75);
    // A box larger than the picture never enlarges it.
    QTest::newRow("at least 2000x2000: whole")    << "lossless.jxl" << atLeast << QSize(2000, 2000) << whole << 1 << whole;
    QTest::newRow("at least, alpha")              << "alpha.jxl" << atLeast << QSize(320, 240) << whole << 1 << QSize(320, 240);
    QTest::newRow("oriented header: upright size") << "oriented.jxl" << header << QSize() << whole << 6 << QSize();
    // Orientation 6 is still reported although the pixels are already upright. A picture left as
    // stored, or turned twice, would have the wrong sides or the wrong way up.
    QTest::newRow("oriented full: turned once")   << "oriented.jxl" << full << QSize() << whole << 6 << whole;
    QTest::newRow("oriented at least: upright")   << "oriented.jxl" << atLeast << QSize(320, 240) << whole << 6 << QSize(320, 240);
    QTest::newRow("bare header claiming 1000x1000") << "claimed.jxl" << header << QSize() << QSize(1000, 1000) << 1 << QSize();
    // clang-format on
}

void JxlDecodeTest::answers()
{
    QFETCH(QString, file);
    QFETCH(int, want);
    QFETCH(QSize, atLeast);
    QFETCH(QSize, size);
    QFETCH(int, orientation);
    QFETCH(QSize, imageSize);

    const auto picture = decodeJxl(files[file], {ExternalWant(want), atLeast});
    QVERIFY(picture);
    QCOMPARE(picture->size, size);
    QCOMPARE(picture->orientation, orientation);
    QVERIFY(picture->iccProfile.isEmpty());
    // QSize() is -1 by -1 and so counts as empty. Returning here also keeps "claimed.jxl", which
    // has no drawn picture, away from the comparison.
    if (imageSize.isEmpty()) {
        QVERIFY(picture->image.isNull());
        return;
    }
    QCOMPARE(picture->image.size(), imageSize);
    const bool alpha = drawn[file].hasAlphaChannel();
    QCOMPARE(picture->image.format(),
        alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // The sides in the table already keep the 4:3 shape, so ignoring the aspect ratio distorts
    // nothing; it only makes the two sizes agree exactly.
    const QImage expected
        = drawn[file].scaled(imageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference = meanDifference(picture->image, expected);
    // The allowance covers lossy coding and a scaler that rounds differently from Qt's; an exact
    // match could be asked of the lossless, unscaled rows only.
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
}

void JxlDecodeTest::profiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QColorSpace>("expected"); // invalid: no profile
    QTest::newRow("sRGB: none") << "lossless.jxl" << QColorSpace();
    QTest::newRow("Display P3, lossless") << "P3-0.jxl" << QColorSpace(QColorSpace::DisplayP3);
    QTest::newRow("Display P3, lossy") << "P3-1.jxl" << QColorSpace(QColorSpace::DisplayP3);
    QTest::newRow("Adobe RGB, lossless") << "Adobe-0.jxl" << QColorSpace(QColorSpace::AdobeRgb);
}

void JxlDecodeTest::profiles()
{
    QFETCH(QString, file);
    QFETCH(QColorSpace, expected);
    // The profile has to come with the header alone as well as with the pixels.
    for (const ExternalWant want : {ExternalWant::Header, ExternalWant::Full}) {
        const auto picture = decodeJxl(files[file], {want, {}});
        QVERIFY(picture);
        // An invalid colour space in the table stands for "no profile". Otherwise colour spaces
        // are compared and not profile bytes, since the same space can be written as different ICC
        // data.
        if (!expected.isValid())
            QVERIFY(picture->iccProfile.isEmpty());
        else
            QCOMPARE(QColorSpace::fromIccProfile(picture->iccProfile), expected);
    }
}

void JxlDecodeTest::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("wants");

    const QList<int> all {int(ExternalWant::Header), int(ExternalWant::Preview),
        int(ExternalWant::AtLeast), int(ExternalWant::Full)};
    const QList<int> pixels {
        int(ExternalWant::Preview), int(ExternalWant::AtLeast), int(ExternalWant::Full)};
    const QByteArray lossy = files["lossy.jxl"];
    QTest::newRow("garbage") << QByteArray(4000, 'x') << all;
    QTest::newRow("empty") << QByteArray() << all;
    // Half the file still holds a readable header, so only the requests that need pixels are
    // expected to fail.
    QTest::newRow("truncated: first half") << lossy.left(lossy.size() / 2) << pixels;
    QTest::newRow("claims 100000 x 100000") << claimedSize(QSize(100000, 100000)) << all;
    QTest::newRow("claims 20000 x 20000") << claimedSize(QSize(20000, 20000)) << all;
    // Only 7 million pixels, fewer than many pictures have, so this row is about the length of one
    // side and not about the area.
    QTest::newRow("claims 70000 x 100") << claimedSize(QSize(70000, 100)) << all;
    QTest::newRow("claims 1000 x 1000, no pixels") << files["claimed.jxl"] << pixels;
}

void JxlDecodeTest::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, wants);
    for (const int want : wants) {
        // Reset before each call, so that the figure read below belongs to this one decode and not
        // to an earlier request or to the making of the rows.
        resetLargestAllocation();
        QVERIFY2(!decodeJxl(bytes, {ExternalWant(want), QSize(100, 100)}),
            qPrintable(QString::number(want)));
        if (allocationsWatched())
            QVERIFY2(largestAllocation() < kBombRequestBytes,
                qPrintable(QString::number(largestAllocation())));
    }
}

QTEST_GUILESS_MAIN(JxlDecodeTest)
#include "tst_jxldecode.moc"
