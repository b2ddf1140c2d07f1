// Pictures read through Qt's readers: PNG, GIF, WebP and TIFF rows of the
// table, their refusals, bombs, orientation and transparency.
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// The largest single request for memory, counted by standing in for the
// C library's allocator: bombs must be refused before their pixels are asked for.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
}
namespace {
size_t largestRequest = 0;
void noteRequest(size_t size)
{
    if (size > largestRequest)
        largestRequest = size;
}
} // namespace
extern "C" {
void *malloc(size_t size)
{
    noteRequest(size);
    return __libc_malloc(size);
}
void *calloc(size_t count, size_t size)
{
    noteRequest(count * size);
    return __libc_calloc(count, size);
}
void *realloc(void *pointer, size_t size)
{
    noteRequest(size);
    return __libc_realloc(pointer, size);
}
}

namespace {
constexpr size_t kBombRequestBytes = size_t(256) << 20;

// Four colours in blocks, so a palette of four keeps every pixel.
const QRgb kColours[]
    = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(240, 240, 0)};

QImage blocks(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, kColours[(x / 8 + 2 * (y / 8)) % 4]);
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

void putLittle(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

void putBig(QByteArray &out, quint32 value)
{
    for (int i = 3; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

quint32 crc32Of(QByteArrayView bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, QByteArrayView payload)
{
    QByteArray chunk;
    putBig(chunk, quint32(payload.size()));
    const QByteArray typed = QByteArray(type) + payload.toByteArray();
    chunk += typed;
    putBig(chunk, crc32Of(typed));
    return chunk;
}

// A PNG whose header claims `claimed`, with a few bytes of image data.
QByteArray pngClaim(QSize claimed)
{
    QByteArray header;
    putBig(header, quint32(claimed.width()));
    putBig(header, quint32(claimed.height()));
    header += QByteArray("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9))
        + pngChunk("IEND", {});
}

// A GIF of a picture of kColours, coded with a clear code before every two
// pixels so the codes stay three bits wide; its screen and frame may claim
// other sizes than the pixels given.
QByteArray gifBytes(const QImage &image, QSize screen, QSize frame)
{
    QByteArray out("GIF89a");
    putLittle(out, quint32(screen.width()), 2);
    putLittle(out, quint32(screen.height()), 2);
    out += QByteArray("\xf1\x00\x00", 3); // global table of four colours
    for (const QRgb colour : kColours) {
        out += char(qRed(colour));
        out += char(qGreen(colour));
        out += char(qBlue(colour));
    }
    out += char(0x2c);
    putLittle(out, 0, 4);
    putLittle(out, quint32(frame.width()), 2);
    putLittle(out, quint32(frame.height()), 2);
    out += char(0);
    out += char(2); // smallest code size
    QByteArray codes;
    quint32 bits = 0;
    int used = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << used;
        used += 3;
        while (used >= 8) {
            codes += char(bits & 0xff);
            bits >>= 8;
            used -= 8;
        }
    };
    int pixel = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x, ++pixel) {
            if (pixel % 2 == 0)
                put(4);
            const QRgb p = image.pixel(x, y);
            put(int(std::find(std::begin(kColours), std::end(kColours), p) - std::begin(kColours)));
        }
    }
    put(5);
    if (used > 0)
        codes += char(bits & 0xff);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    out += char(0x3b);
    return out;
}

// A little-endian TIFF of 8-bit grey whose one strip lies beyond the file.
QByteArray tiffClaim(QSize claimed, quint32 strips)
{
    QByteArray out("II*\0", 4);
    putLittle(out, 8, 4);
    const quint16 entries = 9;
    putLittle(out, entries, 2);
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        putLittle(out, tag, 2);
        putLittle(out, type, 2);
        putLittle(out, count, 4);
        putLittle(out, value, 4);
    };
    const quint32 far = 0x7fff0000;
    entry(256, 4, 1, quint32(claimed.width()));
    entry(257, 4, 1, quint32(claimed.height()));
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(273, 4, strips, strips == 1 ? 200 : far);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, strips == 1 ? quint32(claimed.height()) : 1);
    entry(279, 4, strips, strips == 1 ? quint32(claimed.width()) : far);
    putLittle(out, 0, 4);
    out += QByteArray(64, '\0');
    return out;
}

// A WebP of one chunk: `chunk` ("VP8L" or "VP8 ") whose header claims `claimed`.
QByteArray webpClaim(const char *chunk, QSize claimed)
{
    QByteArray payload;
    if (QByteArrayView(chunk) == "VP8L") {
        payload += char(0x2f);
        const quint32 packed = quint32(claimed.width() - 1) | (quint32(claimed.height() - 1) << 14);
        putLittle(payload, packed, 4);
        payload += QByteArray(16, '\0');
    } else {
        // A key frame shown, of a first partition of ten bytes; then the start
        // code and the size.
        putLittle(payload, (1u << 4) | (10u << 5), 3);
        payload += QByteArray("\x9d\x01\x2a", 3);
        putLittle(payload, quint32(claimed.width()), 2);
        putLittle(payload, quint32(claimed.height()), 2);
        payload += QByteArray(16, '\0');
    }
    QByteArray body("WEBP");
    body += chunk;
    putLittle(body, quint32(payload.size()), 4);
    body += payload;
    QByteArray out("RIFF");
    putLittle(out, quint32(body.size()), 4);
    return out + body;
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
        return gifBytes(image, image.size(), image.size());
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
    void orientationIsObeyedWhenUpright();
    void transparencyOverWhiteWhereTheKindHasNone_data();
    void transparencyOverWhiteWhereTheKindHasNone();
    void transparentPictureTurnsWithItsAlpha();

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
    const QImage tiny = blocks(QSize(4, 4));
    QTest::newRow("png 60000x60000") << "a.png" << pngClaim(huge) << true;
    QTest::newRow("gif 60000x60000") << "a.gif" << gifBytes(tiny, huge, huge) << true;
    QTest::newRow("gif frame 60000x60000 on a small screen")
        << "a.gif" << gifBytes(tiny, QSize(4, 4), huge) << false;
    QTest::newRow("gif 16000x16000 of 16 pixels")
        << "a.gif" << gifBytes(tiny, QSize(16000, 16000), QSize(16000, 16000)) << true;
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
    largestRequest = 0;
    const auto header = format->readHeader(path, true);
    const auto shown = format->decode(path, {});
    const auto slide = readSlidePicture(path, QSize(32, 32));
    const size_t largest = largestRequest;
    if (headerRefused)
        QVERIFY(!header);
    // A frame beyond its screen is cut to the screen.
    QVERIFY(!shown || (header && shown->fullSize == header->size));
    QVERIFY(slide.outcome != SlidePicture::Outcome::Ready || shown);
    QVERIFY2(largest <= kBombRequestBytes, qPrintable(QString::number(largest)));
}

// Orientation 6: the stored picture is turned clockwise to stand upright.
// (Qt's WebP writer keeps no orientation; its reader's is Qt's too.)
void TstQtFormats::orientationIsObeyedWhenUpright()
{
    const QImage stored = blocks(QSize(64, 48));
    const QString path = write(QStringLiteral("a.tif"),
        qtWritten(stored, "tiff", QImageIOHandler::TransformationRotate90));
    const PictureFormat *format = formatOfFile(path);
    const auto header = format->readHeader(path, true);
    QVERIFY(header);
    QCOMPARE(header->orientation, 6);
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
#include "tst_qtformats.moc"
