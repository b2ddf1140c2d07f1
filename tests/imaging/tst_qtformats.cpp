// Pictures read through Qt's readers: PNG, GIF, WebP and TIFF rows of the
// table, their refusals, bombs, orientation and transparency.
#include "fuzz/qtformatfiles.h"
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"
#include "support/allocationwatch.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdlib>
#include <zlib.h>

namespace {
constexpr size_t kBombRequestBytes = size_t(256) << 20;

// Four colours in blocks, so a palette of four keeps every pixel.

QImage blocks(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qtfiles::kGifColours[(x / 8 + 2 * (y / 8)) % 4]);
    }
    return image;
}

QByteArray qtWritten(const QImage &image, const char *format,
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    if (!writer.write(image))
        qFatal("%s not written: %s", format, qPrintable(writer.errorString()));
    return data;
}

// A picture of kGifColours as a GIF.
QByteArray gifBytes(const QImage &image)
{
    QByteArray indices;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            indices += char(std::find(std::begin(qtfiles::kGifColours),
                                std::end(qtfiles::kGifColours), image.pixel(x, y))
                - std::begin(qtfiles::kGifColours));
    }
    return qtfiles::gifClaim(image.size(), image.size(), indices);
}

int maxDifference(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

// Lossy coding blurs edges: judged on the whole, as the eye does.
double meanDifference(const QImage &a, const QImage &b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

QByteArray fileBytes(const QImage &image, const QString &kind)
{
    if (kind == u"GIF")
        return gifBytes(image);
    return qtWritten(image, kind == u"WEBP" ? "webp" : kind.startsWith(u"TIF") ? "tiff" : "png");
}
} // namespace

class TstQtFormats : public QObject {
    Q_OBJECT
private slots:
    void init() { folder = std::make_unique<QTemporaryDir>(); }

    void readsItsOwnKind_data();
    void readsItsOwnKind();
    void refusesAnotherKindOrNothing_data();
    void refusesAnotherKindOrNothing();
    void bombsAreRefusedBeforeTheirPixels_data();
    void bombsAreRefusedBeforeTheirPixels();
    void orientationIsObeyedWhenUpright_data();
    void orientationIsObeyedWhenUpright();
    void transparencyOverWhiteWhereTheKindHasNone_data();
    void transparencyOverWhiteWhereTheKindHasNone();
    void transparentPictureTurnsWithItsAlpha();
    void profileIsApplied_data();
    void profileIsApplied();

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    std::unique_ptr<QTemporaryDir> folder;
};

void TstQtFormats::readsItsOwnKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lossy");
    QTest::newRow("png") << QStringLiteral("a.png") << false;
    QTest::newRow("gif") << QStringLiteral("a.gif") << false;
    QTest::newRow("webp") << QStringLiteral("a.webp") << true;
    QTest::newRow("tif") << QStringLiteral("a.tif") << false;
    QTest::newRow("tiff") << QStringLiteral("a.TIFF") << false;
}

void TstQtFormats::readsItsOwnKind()
{
    QFETCH(QString, name);
    QFETCH(bool, lossy);
    const QImage picture = blocks(QSize(64, 48));
    const QString path = write(name, fileBytes(picture, name.section(u'.', -1).toUpper()));
    const PictureFormat *format = formatOfFile(name);
    QVERIFY(format);

    const auto header = format->readHeader(path, true);
    QVERIFY(header);
    QCOMPARE(header->size, picture.size());

    const auto shown = format->decode(path, {});
    QVERIFY(shown);
    QCOMPARE(shown->fullSize, picture.size());
    QCOMPARE(shown->picture.image.size(), picture.size());
    if (lossy)
        QVERIFY(meanDifference(shown->picture.image, picture) < 20); // chroma at half size
    else
        QCOMPARE(maxDifference(shown->picture.image, picture), 0);

    const SlidePicture slide = readSlidePicture(path, QSize(32, 32));
    QCOMPARE(slide.outcome, SlidePicture::Outcome::Ready);
    QCOMPARE(slide.picture.image.size(), QSize(32, 24));
}

void TstQtFormats::refusesAnotherKindOrNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QImage picture = blocks(QSize(64, 48));
    const QByteArray jpeg = qtWritten(picture, "jpeg");
    for (const char *kind : {"png", "gif", "webp", "tif", "tiff"}) {
        const QString name = QStringLiteral("a.") + QLatin1String(kind);
        const QByteArray own = fileBytes(picture, QString::fromLatin1(kind).toUpper());
        QTest::addRow("%s: a JPEG", kind) << name << jpeg;
        QTest::addRow("%s: empty", kind) << name << QByteArray();
        QTest::addRow("%s: cut to its first bytes", kind) << name << own.left(12);
        QTest::addRow("%s: cut in half", kind) << name << own.left(own.size() / 2);
    }
}

// A file cut short may still give its header, never a picture.
void TstQtFormats::refusesAnotherKindOrNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = write(name, bytes);
    const PictureFormat *format = formatOfFile(name);
    QVERIFY(format);
    const auto shown = format->decode(path, {});
    const bool cutInHalf = QByteArray(QTest::currentDataTag()).endsWith("cut in half");
    if (cutInHalf && shown) {
        // Some readers give what they have of a picture cut short: never more.
        QCOMPARE(shown->fullSize, QSize(64, 48));
        return;
    }
    QVERIFY(!shown);
    const auto outcome = readSlidePicture(path, QSize(32, 32)).outcome;
    QVERIFY(outcome == SlidePicture::Outcome::Unreadable
        || outcome == SlidePicture::Outcome::Undecodable);
    if (!cutInHalf && bytes.size() < 16)
        QVERIFY(!format->readHeader(path, true));
}

void TstQtFormats::bombsAreRefusedBeforeTheirPixels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("headerRefused");
    const QSize huge(60000, 60000);
    const QByteArray sixteen(16, '\1');
    using namespace qtfiles;
    QTest::newRow("png 60000x60000") << "a.png" << pngClaim(huge) << true;
    // A 24 x 16 header, then an eXIf chunk claiming a gigabyte in 80 bytes.
    QTest::newRow("png chunk beyond its file")
        << "a.png"
        << QByteArray::fromBase64(
               "iVBORw0KGgoAAAANSUhEUgAAABgAAAAQCAIAAACDRijCQAAACWVYSWYAAA9hAAAPYQG"
               "oP0lFTkQAQUlEQVQyjWNkXWDgRgQSnQEqTUYBXv99mg==")
        << true;
    QTest::newRow("gif 60000x60000") << "a.gif" << gifClaim(huge, huge, sixteen) << true;
    QTest::newRow("gif frame 60000x60000 on a small screen")
        << "a.gif" << gifClaim(QSize(4, 4), huge, sixteen) << false;
    QTest::newRow("gif screen 16000x16000 over a frame of 4x4")
        << "a.gif" << gifClaim(QSize(16000, 16000), QSize(4, 4), sixteen) << false;
    QTest::newRow("gif 16000x16000 of 16 pixels")
        << "a.gif" << gifClaim(QSize(16000, 16000), QSize(16000, 16000), sixteen) << true;
    QTest::newRow("tiff 60000x60000") << "a.tif" << tiffClaim(huge, 1) << true;
    QTest::newRow("tiff of a billion strips")
        << "a.tiff" << tiffClaim(QSize(8, 1 << 30), 1u << 30) << true;
    QTest::newRow("tiff 16000x16000 of 16000 strips")
        << "a.tiff" << tiffClaim(QSize(16000, 16000), 16000) << false;
    // Within the pixel bound, far beyond what a file this small holds.
    QTest::newRow("png 16000x16000") << "a.png" << pngClaim(QSize(16000, 16000)) << true;
    QTest::newRow("webp lossless 16384x16384")
        << "a.webp" << webpClaim("VP8L", QSize(16384, 16384)) << true;
    QTest::newRow("webp lossy 16383x16383")
        << "a.webp" << webpClaim("VP8 ", QSize(16383, 16383)) << true;
}

void TstQtFormats::bombsAreRefusedBeforeTheirPixels()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, headerRefused);
    const QString path = write(name, bytes);
    const PictureFormat *format = formatOfFile(name);
    QVERIFY(format);
    resetLargestAllocation();
    const auto header = format->readHeader(path, true);
    const auto shown = format->decode(path, {});
    const auto slide = readSlidePicture(path, QSize(32, 32));
    const size_t largest = largestAllocation();
    if (headerRefused)
        QVERIFY(!header);
    // A frame beyond its screen is cut to the screen.
    QVERIFY(!shown || (header && shown->fullSize == header->size));
    QVERIFY(slide.outcome != SlidePicture::Outcome::Ready || shown);
    if (allocationsWatched())
        QVERIFY2(largest <= kBombRequestBytes, qPrintable(QString::number(largest)));
}

namespace {
// An EXIF block of one tag: Orientation 6.
QByteArray orientationSixTiff()
{
    QByteArray tiff("II*\0\x08\0\0\0\x01\0", 10);
    tiff.append("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12); // 0x0112 SHORT 1 = 6
    tiff.append("\0\0\0\0", 4);
    return tiff;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A PNG with an eXIf chunk after IHDR, or after its picture data, where
// it no longer counts.
QByteArray pngWithExif(const QImage &image, bool afterData)
{
    const QByteArray png = qtWritten(image, "png");
    const QByteArray tiff = orientationSixTiff();
    const QByteArray body = "eXIf" + tiff;
    const QByteArray chunk = bigEndian32(quint32(tiff.size())) + body
        + bigEndian32(quint32(
            crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    const qsizetype at = afterData ? png.size() - 12 : 33; // before IEND, or after IHDR
    return png.left(at) + chunk + png.mid(at);
}

// A lossless WebP in the extended layout with an EXIF chunk after the picture.
QByteArray webpWithExif(const QImage &image)
{
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100); // lossless
    if (!writer.write(image))
        return {};
    const QByteArray tiff = orientationSixTiff();
    QByteArray vp8x = "VP8X" + littleEndian32(10) + QByteArray("\x08\0\0\0", 4);
    vp8x += littleEndian32(quint32(image.width() - 1)).left(3);
    vp8x += littleEndian32(quint32(image.height() - 1)).left(3);
    const QByteArray body
        = "WEBP" + vp8x + webp.mid(12) + "EXIF" + littleEndian32(quint32(tiff.size())) + tiff;
    return "RIFF" + littleEndian32(quint32(body.size())) + body;
}
} // namespace

void TstQtFormats::orientationIsObeyedWhenUpright_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("orientation");
    const QImage stored = blocks(QSize(64, 48));
    QTest::newRow("TIFF tag") << QStringLiteral("a.tif")
                              << qtWritten(stored, "tiff", QImageIOHandler::TransformationRotate90)
                              << 6;
    QTest::newRow("PNG eXIf") << QStringLiteral("a.png") << pngWithExif(stored, false) << 6;
    QTest::newRow("PNG eXIf after the picture data")
        << QStringLiteral("b.png") << pngWithExif(stored, true) << 1;
    QTest::newRow("WebP EXIF") << QStringLiteral("a.webp") << webpWithExif(stored) << 6;
}

// Orientation 6: the stored picture is turned clockwise to stand upright.
// Qt's readers give a TIFF's tag; a PNG's and a WebP's EXIF chunk are read
// by the program.
void TstQtFormats::orientationIsObeyedWhenUpright()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, orientation);
    const QImage stored = blocks(QSize(64, 48));
    const QString path = write(name, bytes);
    const PictureFormat *format = formatOfFile(path);
    const auto header = format->readHeader(path, true);
    QVERIFY(header);
    QCOMPARE(header->orientation, orientation);
    if (orientation == 1) {
        QCOMPARE(format->decode(path, {})->fullSize, QSize(64, 48));
        return;
    }
    QCOMPARE(header->upright(), QSize(48, 64));
    const auto upright = format->decode(path, {});
    QVERIFY(upright);
    QCOMPARE(upright->fullSize, QSize(48, 64));
    QCOMPARE(maxDifference(upright->picture.image, stored.transformed(QTransform().rotate(90))), 0);
    ViewDecode asStored;
    asStored.upright = false;
    const auto plain = format->decode(path, asStored);
    QVERIFY(plain);
    QCOMPARE(plain->fullSize, QSize(64, 48));
    QCOMPARE(maxDifference(plain->picture.image, stored), 0);
    QCOMPARE(format->readHeader(path, false)->orientation, 1);
    QCOMPARE(readSlidePicture(path, QSize(32, 32)).picture.image.size(), QSize(24, 32));
}

void TstQtFormats::transparencyOverWhiteWhereTheKindHasNone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("keepsAlpha");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("jpg") << QStringLiteral("JPG") << false << 64; // the edge rings
    QTest::newRow("bmp") << QStringLiteral("BMP") << false << 0;
    QTest::newRow("png") << QStringLiteral("PNG") << true << 0;
}

void TstQtFormats::transparencyOverWhiteWhereTheKindHasNone()
{
    QFETCH(QString, kind);
    QFETCH(bool, keepsAlpha);
    QFETCH(int, tolerance);
    // The left half clear, the right half opaque green.
    QImage picture(QSize(32, 16), QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x)
            picture.setPixel(x, y, x < 16 ? qRgba(0, 0, 0, 0) : qRgba(0, 160, 0, 255));
    }
    const QString png = write(QStringLiteral("clear.png"), qtWritten(picture, "png"));
    const auto shown = formatOfFile(png)->decode(png, {});
    QVERIFY(shown);
    QVERIFY(shown->picture.image.hasAlphaChannel());
    const auto data = pictureFileData(shown->picture, kind);
    QVERIFY(data);
    const QImage written = QImage::fromData(*data);
    QCOMPARE(written.size(), picture.size());
    QCOMPARE(written.hasAlphaChannel(), keepsAlpha);
    const QImage expected = keepsAlpha ? picture : [&] {
        QImage over(picture.size(), QImage::Format_ARGB32);
        over.fill(Qt::white);
        for (int y = 0; y < 16; ++y) {
            for (int x = 16; x < 32; ++x)
                over.setPixel(x, y, picture.pixel(x, y));
        }
        return over;
    }();
    QVERIFY(maxDifference(written.convertToFormat(QImage::Format_ARGB32), expected) <= tolerance);
}

void TstQtFormats::transparentPictureTurnsWithItsAlpha()
{
    QImage picture(QSize(32, 16), QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x)
            picture.setPixel(x, y, (x + y) % 3 == 0 ? qRgba(0, 0, 0, 0) : qRgb(x * 8, y * 16, 90));
    }
    const QString png = write(QStringLiteral("clear.png"), qtWritten(picture, "png"));
    const auto turned = decodeTurned(*formatOfFile(png), png, 90, true);
    QVERIFY(turned);
    QVERIFY(turned->hasAlphaChannel());
    QCOMPARE(turned->size(), QSize(16, 32));
    const QImage expected = picture.transformed(QTransform().rotate(90));
    QCOMPARE(maxDifference(turned->convertToFormat(QImage::Format_ARGB32), expected), 0);
}

QTEST_MAIN(TstQtFormats)
void TstQtFormats::profileIsApplied_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG iCCP") << QStringLiteral("p3.png") << QByteArray("png");
    QTest::newRow("TIFF profile") << QStringLiteral("p3.tif") << QByteArray("tiff");
    QTest::newRow("WebP ICCP") << QStringLiteral("p3.webp") << QByteArray("webp");
}

// A picture in Display P3 keeps its profile when shown (the view converts
// what it draws) and its slide is drawn in sRGB, as a JPEG's. Within a
// lossy WebP's error; the conversion moves red by some 60.
void TstQtFormats::profileIsApplied()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QImage stored(32, 24, QImage::Format_RGB32);
    stored.fill(qRgb(60, 150, 210));
    stored.setColorSpace(QColorSpace::DisplayP3);
    const QString path = write(name, qtWritten(stored, format.constData()));
    const auto shown = formatOfFile(path)->decode(path, {});
    QVERIFY(shown);
    QCOMPARE(shown->picture.image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    const QRgb expected = stored.convertedToColorSpace(QColorSpace::SRgb).pixel(0, 0);
    QVERIFY(expected != stored.pixel(0, 0));
    const SlidePicture slide = readSlidePicture(path, QSize(16, 12));
    QCOMPARE(slide.outcome, SlidePicture::Outcome::Ready);
    const QRgb drawn = slide.picture.image.pixel(8, 6);
    QVERIFY2(std::abs(qRed(drawn) - qRed(expected)) <= 6
            && std::abs(qGreen(drawn) - qGreen(expected)) <= 6
            && std::abs(qBlue(drawn) - qBlue(expected)) <= 6,
        qPrintable(QStringLiteral("%1 for %2").arg(drawn, 0, 16).arg(expected, 0, 16)));
}

#include "tst_qtformats.moc"
