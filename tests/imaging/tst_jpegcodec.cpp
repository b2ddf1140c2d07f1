/*
 * Tests JPEG encoding and decoding with pictures drawn here, files written straight through
 * libjpeg, and damaged or hostile files. Ordinary pictures have four flat quadrants that are
 * encoded, decoded at some scale and compared at their centres within a tolerance, as the coding
 * is lossy. Multi-scan files are instead compared exactly with plainDecode, which runs libjpeg on
 * its own. The limits on size and working memory are checked by counting how often the decoder
 * asks its caller for an image, which must be zero when it refuses. Each test builds its own
 * input, so the tests do not depend on their order.
 */
#include "fuzz/hostilefiles.h"
#include "imaging/jpegcodec.h"
#include "support/jpegfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// Indexed by 2 * bottom + right, so the order is top left, top right, bottom left, bottom right.
// quadrantPicture and quadrantMismatch both rely on it.
const QColor kQuadrants[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// Four flat quadrants; sizes are multiples of 16 so no chroma block straddles
// two colours and the centres stay clean even at 1/8.
QImage quadrantPicture(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Integer division puts the middle row and column in the lower and right halves. For a 1 x
        // 1 picture both halves start at 0, so its one pixel is the bottom right colour, yellow.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, kQuadrants[(y >= height / 2) * 2 + (x >= width / 2)].rgb());
    }
    return image.convertToFormat(format);
}

// Alpha is not compared here; callers that need an opaque pixel check it themselves.
bool near(QRgb actual, QColor expected, int tolerance)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance
        && qAbs(qGreen(actual) - expected.green()) <= tolerance
        && qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

QString describe(QRgb pixel)
{
    return QStringLiteral("(%1,%2,%3,a%4)")
        .arg(qRed(pixel))
        .arg(qGreen(pixel))
        .arg(qBlue(pixel))
        .arg(qAlpha(pixel));
}

// Checks the centre of each quadrant; returns an empty string when all match.
QString quadrantMismatch(const QImage &image, int tolerance)
{
    const int w = image.width(), h = image.height();
    // For 96 x 64 these are (24,16), (72,16), (24,48) and (72,48). At 1/8 the picture is 12 x 8
    // and they become (3,2), (9,2), (3,6) and (9,6), still away from the colour edges.
    const QPoint centres[4]
        = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i) {
        const QRgb pixel = image.pixel(centres[i]);
        if (!near(pixel, kQuadrants[i], tolerance) || qAlpha(pixel) != 255)
            return QStringLiteral("quadrant %1 is %2, expected %3")
                .arg(i)
                .arg(describe(pixel), kQuadrants[i].name());
    }
    return {};
}

// Writes a JPEG straight through libjpeg, for source layouts encodeJpeg never
// produces (grayscale, Adobe CMYK). Every pixel has the same component values.
QByteArray writeFlatJpeg(J_COLOR_SPACE space, const QByteArray &pixel, int width, int height)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error handler ends the process on a fatal error, so this helper is for known
    // good arguments and cannot report a failure.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and enlarges it as needed. The
    // pointer and size are final once jpeg_finish_compress has run, and the caller must then free
    // the buffer.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = int(pixel.size());
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so that has to be set first. The quality comes after,
    // because this call would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One row serves for the whole picture, since all pixels are the same.
    QByteArray row = pixel.repeated(width);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rowPointer = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // This copies the bytes, so the buffer from libjpeg can be freed before returning.
    QByteArray result(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return result;
}

struct Segment {
    int marker;
    QByteArray payload;
};

// Marker segments from SOI up to and including SOS, walked by their lengths.
QList<Segment> headerSegments(const QByteArray &jpeg)
{
    QList<Segment> segments;
    // Starts behind the two bytes of SOI, which has no length field.
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xff) {
        const int marker = uchar(jpeg[pos + 1]);
        // The length counts its own two bytes but not the marker's two. A frame header for three
        // components has length 17: its payload is 15 bytes, and the next marker is 19 bytes
        // further on.
        const int length = (uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]);
        segments.append({marker, jpeg.mid(pos + 4, length - 2)});
        pos += 2 + length;
        // Entropy-coded data follows SOS and has no lengths to walk by, so the walk must end here.
        if (marker == 0xda)
            break;
    }
    return segments;
}

// Offset of the first entropy-coded byte, just past the SOS segment.
qsizetype entropyStart(const QByteArray &jpeg)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size()) {
        const int marker = uchar(jpeg[pos + 1]);
        const int length = (uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]);
        pos += 2 + length;
        if (marker == 0xda)
            return pos;
    }
    // No SOS was found before the bytes ran out. Callers check for a positive result before using
    // it as an index.
    return -1;
}

QByteArray sampleJpeg()
{
    return encodeJpeg(quadrantPicture(96, 64, QImage::Format_RGB32)).value_or(QByteArray());
}

// Noise compresses badly, so most of the file is entropy-coded data and
// cutting it in half lands well inside the scan.
QByteArray noisyJpeg()
{
    QImage image(96, 64, QImage::Format_RGB32);
    // A fixed seed gives the same noise in each run, so the places where the file is cut or
    // overwritten stay the same.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xff000000u | random.bounded(0x1000000u));
    }
    // An encoding failure gives an empty array, which damagedInput_data checks for before it
    // builds its rows.
    return encodeJpeg(image).value_or(QByteArray());
}

// libjpeg left to itself, with its own memory manager: the reference for
// files whose coefficients our decoder keeps in memory of its own.
QImage plainDecode(const QByteArray &bytes, int denominator, bool fastDct)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // As in writeFlatJpeg, a fatal libjpeg error would end the process. The files given to this
    // function must therefore have a readable header, though their scan data may stop early.
    cinfo.err = jpeg_std_error(&err);
    err.emit_message = [](j_common_ptr, int) {}; // a file cut short is meant
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header fills in default settings, so the scale, the DCT and the output colours
    // must be set after it and before jpeg_start_decompress.
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    cinfo.dct_method = fastDct ? JDCT_IFAST : JDCT_ISLOW;
    // Format_RGB32 keeps a pixel as the 32-bit number 0xffRRGGBB, which lies in memory as B, G, R,
    // A on a little-endian machine and as A, R, G, B on a big-endian one. With the matching order
    // libjpeg can write straight into the image's rows.
    cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&cinfo);
    // The output size is known only after jpeg_start_decompress has applied the scale.
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

} // namespace

class TstJpegCodec : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void scaledSizesRoundUp_data();
    void scaledSizesRoundUp();
    void encodesBaselineYCbCr();
    void encodesAnyFormat_data();
    void encodesAnyFormat();
    void refusesNullImage();
    void decodeIntoReusesBuffer();
    void decodeIntoLeavesCopiesAlone();
    void convertsOtherSources_data();
    void convertsOtherSources();
    void damagedInput_data();
    void damagedInput();
    void dataThatEndsEarlyIsToldApart_data();
    void dataThatEndsEarlyIsToldApart();
    void refusesClaimsBeyondTheLimit_data();
    void refusesClaimsBeyondTheLimit();
    void takesTheLargestClaimAllowed();
    void boundsItsWorkingMemory_data();
    void boundsItsWorkingMemory();
    void readsTheHeaderFromAFile();
    void multiScanFilesAsLibjpegDecodesThem_data();
    void multiScanFilesAsLibjpegDecodesThem();
    void aStoppedDecodeGivesUp_data();
    void aStoppedDecodeGivesUp();
    void scansBeyondWhatEncodersWriteAreRefused_data();
    void scansBeyondWhatEncodersWriteAreRefused();
};

void TstJpegCodec::roundTrip_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<DctMethod>("dct");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("1") << 1 << DctMethod::Default << QSize(96, 64);
    QTest::newRow("2") << 2 << DctMethod::Default << QSize(48, 32);
    QTest::newRow("4") << 4 << DctMethod::Default << QSize(24, 16);
    QTest::newRow("8") << 8 << DctMethod::Default << QSize(12, 8);
    QTest::newRow("1 fast") << 1 << DctMethod::FastInteger << QSize(96, 64);
    QTest::newRow("8 fast") << 8 << DctMethod::FastInteger << QSize(12, 8);
    // A denominator other than 1, 2, 4 or 8 is treated as 8, whether it is between the allowed
    // ones, zero or too large. So 96 x 64 becomes 12 x 8 in these three rows.
    QTest::newRow("3 means 8") << 3 << DctMethod::Default << QSize(12, 8);
    QTest::newRow("0 means 8") << 0 << DctMethod::Default << QSize(12, 8);
    QTest::newRow("16 means 8") << 16 << DctMethod::FastInteger << QSize(12, 8);
}

void TstJpegCodec::roundTrip()
{
    QFETCH(int, scale);
    QFETCH(DctMethod, dct);
    QFETCH(QSize, expected);

    // Go through a real file, as the program does.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("quadrants.jpg"));
    {
        const auto encoded = encodeJpeg(quadrantPicture(96, 64, QImage::Format_RGB32));
        QVERIFY(encoded);
        // The inner block closes this file, and so flushes it, before the same path is opened for
        // reading below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(*encoded), encoded->size());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    QString error;
    QCOMPARE(readJpegSize(bytes, &error), std::optional<QSize>(QSize(96, 64)));

    const auto image = decodeJpeg(bytes, scale, dct, &error);
    QVERIFY2(image, qPrintable(error));
    QCOMPARE(image->format(), QImage::Format_RGB32);
    QCOMPARE(image->size(), expected);
    // A tolerance of 24 per channel leaves room for the lossy coding, while the quadrant colours
    // differ by far more than that.
    const QString mismatch = quadrantMismatch(*image, 24);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TstJpegCodec::scaledSizesRoundUp_data()
{
    QTest::addColumn<QSize>("full");
    // Sizes that are not multiples of 8 show the rounding, and 1 x 1 shows that a side does not
    // shrink to zero.
    QTest::newRow("61x37") << QSize(61, 37);
    QTest::newRow("1x1") << QSize(1, 1);
    QTest::newRow("9x17") << QSize(9, 17);
}

void TstJpegCodec::scaledSizesRoundUp()
{
    QFETCH(QSize, full);
    const auto bytes
        = encodeJpeg(quadrantPicture(full.width(), full.height(), QImage::Format_RGB32));
    QVERIFY(bytes);
    QCOMPARE(readJpegSize(*bytes), std::optional<QSize>(full));
    for (int n : {1, 2, 4, 8}) {
        const auto image = decodeJpeg(*bytes, n);
        QVERIFY(image);
        // Rounds up in integers: for 61 x 37 at 1/8, 68 / 8 gives 8 and 44 / 8 gives 5. A side of
        // 1 stays 1 at each scale.
        const QSize expected((full.width() + n - 1) / n, (full.height() + n - 1) / n);
        QCOMPARE(image->size(), expected);
    }
}

void TstJpegCodec::encodesBaselineYCbCr()
{
    const QByteArray jpeg = sampleJpeg();
    QVERIFY(jpeg.startsWith("\xff\xd8"));
    QVERIFY(jpeg.endsWith("\xff\xd9"));

    const QList<Segment> segments = headerSegments(jpeg);
    QVERIFY(!segments.isEmpty());
    // Ending on SOS shows that the lengths led through the whole header, so no frame marker was
    // missed by a walk that broke off early.
    QCOMPARE(segments.last().marker, 0xda);
    int baselineFrames = 0;
    for (const Segment &segment : segments) {
        QVERIFY2(segment.marker != 0xc2, "progressive frame written");
        if (segment.marker == 0xc0) {
            ++baselineFrames;
            // precision, height(2), width(2), then the component count
            QVERIFY(segment.payload.size() >= 6);
            QCOMPARE(int(uchar(segment.payload[0])), 8);
            QCOMPARE(int(uchar(segment.payload[5])), 3);
            // component ids 1, 2, 3: Y, Cb, Cr
            QCOMPARE(int(uchar(segment.payload[6])), 1);
        }
    }
    // Without this count, a file whose frame had some other marker would pass, since the loop
    // examines baseline frames and rejects just the progressive marker.
    QCOMPARE(baselineFrames, 1);
}

void TstJpegCodec::encodesAnyFormat_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("RGBA8888") << QImage::Format_RGBA8888;
    QTest::newRow("indexed") << QImage::Format_Indexed8;
}

void TstJpegCodec::encodesAnyFormat()
{
    QFETCH(QImage::Format, format);
    const QImage source = quadrantPicture(64, 64, format);
    // Makes sure the conversion took place, so that each row really hands the encoder the format
    // it names.
    QCOMPARE(source.format(), format);
    QString error;
    const auto bytes = encodeJpeg(source, 90, &error);
    QVERIFY2(bytes, qPrintable(error));
    const auto image = decodeJpeg(*bytes, 1);
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(64, 64));
    const QString mismatch = quadrantMismatch(*image, 24);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TstJpegCodec::refusesNullImage()
{
    QString error;
    QVERIFY(!encodeJpeg(QImage(), 90, &error));
    QVERIFY(!error.isEmpty());
}

void TstJpegCodec::decodeIntoReusesBuffer()
{
    const QByteArray jpeg = sampleJpeg();
    QImage target;
    QVERIFY(decodeJpegInto(jpeg, 1, DctMethod::Default, target));
    QCOMPARE(target.size(), QSize(96, 64));
    // constBits does not detach, so this address identifies the buffer. If it is unchanged after
    // the next decode, the image was reused and not allocated again.
    const uchar *first = target.constBits();

    target.fill(Qt::black); // proves the second decode really writes
    QVERIFY(decodeJpegInto(jpeg, 1, DctMethod::FastInteger, target));
    QCOMPARE(target.constBits(), first);
    QVERIFY(quadrantMismatch(target, 24).isEmpty());

    // A different output size cannot use the old buffer, so the target has to be replaced by an
    // image of the new size.
    QVERIFY(decodeJpegInto(jpeg, 2, DctMethod::Default, target));
    QCOMPARE(target.size(), QSize(48, 32));
    QCOMPARE(target.format(), QImage::Format_RGB32);

    // Right size but wrong format must not be written as if it were RGB32.
    QImage other(96, 64, QImage::Format_RGB888);
    QVERIFY(decodeJpegInto(jpeg, 1, DctMethod::Default, other));
    QCOMPARE(other.format(), QImage::Format_RGB32);
    QVERIFY(quadrantMismatch(other, 24).isEmpty());
}

void TstJpegCodec::decodeIntoLeavesCopiesAlone()
{
    QImage white(96, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage target = white; // shares the buffer
    QVERIFY(decodeJpegInto(sampleJpeg(), 1, DctMethod::Default, target));
    QVERIFY(quadrantMismatch(target, 24).isEmpty());
    // This point lies in the red quadrant of the decoded picture. It would have turned red if the
    // decoder had written into the buffer the two images share, instead of giving the target its
    // own.
    QCOMPARE(white.pixel(10, 10), qRgb(255, 255, 255));
}

void TstJpegCodec::convertsOtherSources_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<QByteArray>("pixel");
    QTest::addColumn<QColor>("expected");

    // A grey sample becomes all three channels: 0x64 is 100.
    QTest::newRow("gray") << int(JCS_GRAYSCALE) << QByteArray("\x64", 1) << QColor(100, 100, 100);
    // Adobe-style inverted ink: stored 255 means no ink.
    QTest::newRow("cmyk red") << int(JCS_CMYK) << QByteArray("\xff\x00\x00\xff", 4)
                              << QColor(255, 0, 0);
    // Each channel is its stored ink value times the stored black, divided by 255. Here 255 * 128
    // / 255 gives 128 for all three. In the row above, no cyan and full magenta and yellow leave
    // 255, 0, 0.
    QTest::newRow("cmyk half grey")
        << int(JCS_CMYK) << QByteArray("\xff\xff\xff\x80", 4) << QColor(128, 128, 128);
}

void TstJpegCodec::convertsOtherSources()
{
    QFETCH(int, space);
    QFETCH(QByteArray, pixel);
    QFETCH(QColor, expected);

    const QByteArray jpeg = writeFlatJpeg(J_COLOR_SPACE(space), pixel, 24, 16);
    QCOMPARE(readJpegSize(jpeg), std::optional<QSize>(QSize(24, 16)));
    for (int n : {1, 8}) {
        QString error;
        const auto image = decodeJpeg(jpeg, n, DctMethod::Default, &error);
        QVERIFY2(image, qPrintable(error));
        QCOMPARE(image->format(), QImage::Format_RGB32);
        // 24 x 16 divides evenly by 8, giving 3 x 2, so no rounding is involved.
        QCOMPARE(image->size(), QSize(24 / n, 16 / n));
        // Two opposite corners are enough for a flat picture: they show that the first and the
        // last row were both converted, to the end of the row.
        for (const QPoint p : {QPoint(0, 0), QPoint(image->width() - 1, image->height() - 1)}) {
            const QRgb actual = image->pixel(p);
            QVERIFY2(
                near(actual, expected, 4) && qAlpha(actual) == 255, qPrintable(describe(actual)));
        }
    }
}

void TstJpegCodec::damagedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("mustFail");

    const QByteArray good = noisyJpeg();
    QVERIFY(!good.isEmpty());
    const qsizetype start = entropyStart(good);
    QVERIFY(start > 0);
    // With the header in the first quarter, a cut at half the file is sure to fall inside the
    // scan, as the rows below need.
    QVERIFY(start < good.size() / 4);

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("text") << QByteArray("Just some notes, not a picture.\n") << true;
    QTest::newRow("SOI only") << QByteArray("\xff\xd8", 2) << true;
    QTest::newRow("header cut") << good.left(start / 2) << true;
    // From here on the header is intact and just the scan is damaged. A decoder may fill in what
    // is missing or give up, so these rows do not demand failure.
    QTest::newRow("first half") << good.left(good.size() / 2) << false;
    QTest::newRow("no entropy data") << good.left(start) << false;

    for (quint32 seed : {1u, 2u, 3u}) {
        QByteArray garbage = good;
        QRandomGenerator random(seed);
        // The last two bytes, the end marker, are kept. Random bytes may also form markers by
        // chance, and the three seeds give three different cases of that.
        for (qsizetype i = start; i < garbage.size() - 2; ++i)
            garbage[i] = char(random.bounded(256));
        QTest::addRow("garbage %u", seed) << garbage << false;
    }
    QByteArray allMarkers = good;
    for (qsizetype i = start; i < allMarkers.size() - 2; ++i)
        allMarkers[i] = char(0xff);
    QTest::newRow("0xff run") << allMarkers << false;
}

void TstJpegCodec::damagedInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mustFail);

    QString error;
    const auto size = readJpegSize(bytes, &error);
    if (mustFail) {
        QVERIFY(!size);
        QVERIFY(!error.isEmpty());
    }

    for (int n : {1, 8}) {
        error.clear();
        const auto image = decodeJpeg(bytes, n, DctMethod::Default, &error);
        if (mustFail) {
            QVERIFY(!image);
            QVERIFY(!error.isEmpty());
        } else if (image) {
            // An image without a readable size would be a contradiction, as both come from the
            // same header.
            QVERIFY(size);
            QCOMPARE(image->size(), QSize(96 / n, 64 / n));
        } else {
            QVERIFY(!error.isEmpty());
        }

        // A failed decode leaves the target usable.
        QImage target(96 / n, 64 / n, QImage::Format_RGB32);
        // The target already has the right size and format. Whether or not the decode succeeds, it
        // must come back as a valid image of that size; its pixels are not checked here.
        const bool decoded = decodeJpegInto(bytes, n, DctMethod::FastInteger, target);
        QVERIFY(!(decoded && mustFail));
        QVERIFY(!target.isNull());
        QCOMPARE(target.size(), QSize(96 / n, 64 / n));
    }
}

void TstJpegCodec::dataThatEndsEarlyIsToldApart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("partial");
    const QByteArray good = noisyJpeg();
    const QByteArray progressive = multiScanJpeg(detailedPicture(QSize(96, 64)));
    const qsizetype start = entropyStart(good);
    QTest::newRow("whole") << good << false;
    QTest::newRow("whole, progressive") << progressive << false;
    // A camera's stray bytes between segments lose no block.
    const qsizetype scan = good.indexOf(QByteArray("\xff\xda", 2));
    // libjpeg skips such bytes with a warning and decodes every block. A warning alone must
    // therefore not be taken as a sign of missing data.
    QTest::newRow("stray bytes before the scan")
        << good.left(scan) + QByteArray(8, '\0') + good.mid(scan) << false;
    QTest::newRow("junk after the end") << good + QByteArray(64, 'x') << false;
    QTest::newRow("cut in half") << good.left(good.size() / 2) << true;
    QTest::newRow("progressive, cut in half") << progressive.left(progressive.size() / 2) << true;
    QTest::newRow("no entropy data") << good.left(start) << true;
}

void TstJpegCodec::dataThatEndsEarlyIsToldApart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, partial);
    for (const int n : {1, 8}) {
        QImage target;
        // Starts as the opposite of the expected answer, so the comparison fails if the decoder
        // leaves the flag untouched.
        bool told = !partial;
        // The decode must succeed even when data is missing; the flag is what tells a partial
        // picture from a whole one.
        QVERIFY(decodeJpegUprightInto(
            bytes, n, DctMethod::Default, 1, target, {}, nullptr, nullptr, &told));
        QCOMPARE(told, partial);
    }
    bool told = !partial;
    QVERIFY(decodeJpegSlide(bytes, &told));
    QCOMPARE(told, partial);
}

void TstJpegCodec::refusesClaimsBeyondTheLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    using hostile::Sampling;
    QTest::newRow("progressive, 65498 x 31256")
        << hostile::progressiveJpeg(QSize(65498, 31256), Sampling::Quarter);
    // 65500 is the largest side libjpeg itself accepts, so this claim has to be refused by the
    // codec's own limit.
    QTest::newRow("baseline, 65500 x 65500") << hostile::baselineJpeg(QSize(65500, 65500));
    // The companion of takesTheLargestClaimAllowed, where 16384 x 16384 passes. The two together
    // fix the limit exactly.
    QTest::newRow("one row past the limit") << hostile::baselineJpeg(QSize(16384, 16385));
}

// Refused when the header is read, so nobody allocates for the claim.
void TstJpegCodec::refusesClaimsBeyondTheLimit()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QCOMPARE(readJpegSize(bytes, &error), std::nullopt);
    QVERIFY(error.contains(QStringLiteral("too large")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(readJpegFileSize(path), std::nullopt);

    for (const int n : {8, 4, 2, 1}) {
        for (const DctMethod dct : {DctMethod::Default, DctMethod::FastInteger}) {
            QImage target;
            int taken = 0;
            // The decoder calls this to get an image for its output. The counter must stay at 0,
            // which shows the refusal comes before memory is asked for, even at 1/8.
            const auto take = [&taken](QSize size) {
                ++taken;
                return QImage(size, QImage::Format_RGB32);
            };
            QVERIFY(!decodeJpegInto(bytes, n, dct, target, take));
            QCOMPARE(taken, 0);
            QVERIFY(!decodeJpeg(bytes, n, dct));
        }
    }
}

void TstJpegCodec::takesTheLargestClaimAllowed()
{
    const QByteArray bytes = hostile::baselineJpeg(QSize(16384, 16384));
    // 16384 x 16384 is 268435456 pixels, or 1 GiB at four bytes each. The decode below uses 1/8,
    // whose 2048 x 2048 output takes 16 MiB.
    QCOMPARE(readJpegSize(bytes), std::optional<QSize>(QSize(16384, 16384)));
    // The data behind the header is missing: the decoder fills in grey.
    QCOMPARE(decodeJpeg(bytes, 8).value_or(QImage()).size(), QSize(2048, 2048));
}

void TstJpegCodec::boundsItsWorkingMemory_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");
    using hostile::Sampling;
    // Two bytes a sample for every coefficient, at any scale.
    QTest::newRow("progressive 4:4:4, 1.5 GB of coefficients")
        << hostile::progressiveJpeg(QSize(16384, 16384), Sampling::Full) << false;
    QTest::newRow("progressive 4:2:0, 768 MB of coefficients")
        << hostile::progressiveJpeg(QSize(16384, 16384), Sampling::Quarter) << false;
    QTest::newRow("several sequential scans, 1.5 GB")
        << hostile::multiScanJpeg(QSize(16384, 16384)) << false;
    QTest::newRow("progressive 4:2:0, 24 MB")
        << hostile::progressiveJpeg(QSize(4096, 2048), Sampling::Quarter) << true;
}

// The picture's size is within the limit, but libjpeg's own buffers for it
// are not: the decode fails before any pixels are asked for.
void TstJpegCodec::boundsItsWorkingMemory()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    const auto size = readJpegSize(bytes);
    QVERIFY(size);
    // A smaller output does not help the large files, because the coefficients of the whole
    // picture are kept at any scale. So 1/8 must fail as surely as 1/1.
    for (const int n : {8, 4, 2, 1}) {
        if (decodes && n < 8)
            break; // one decode shows it; larger ones only cost time
        QImage target;
        int taken = 0;
        const auto take = [&taken](QSize output) {
            ++taken;
            return QImage(output, QImage::Format_RGB32);
        };
        QString error;
        QCOMPARE(decodeJpegInto(bytes, n, DctMethod::FastInteger, target, take, &error), decodes);
        // One request for an image on success, and none on failure: the working memory is judged
        // before the output is allocated.
        QCOMPARE(taken, decodes ? 1 : 0);
        if (decodes)
            QCOMPARE(target.size(), QSize(size->width() / n, size->height() / n));
        else
            QVERIFY(!error.isEmpty());
    }
}

void TstJpegCodec::readsTheHeaderFromAFile()
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its bytes are on disk before the reader opens
    // the returned path. If it could not be opened, the path is returned all the same and the
    // check that reads it fails.
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return file.fileName();
    };
    const QByteArray good = sampleJpeg();
    QCOMPARE(readJpegFileSize(write(QStringLiteral("good.jpg"), good)),
        std::optional<QSize>(QSize(96, 64)));
    // A header longer than one read of the file.
    QByteArray longHeader = good;
    // Position 2 is right behind SOI. The comment's 60000 bytes fit in one segment, whose 16-bit
    // length allows up to 65533, and push the frame header with the size far into the file.
    longHeader.insert(2, hostile::jpegSegment(0xfe, QByteArray(60000, 'x')));
    QCOMPARE(readJpegFileSize(write(QStringLiteral("long.jpg"), longHeader)),
        std::optional<QSize>(QSize(96, 64)));
    QString error;
    QCOMPARE(
        readJpegFileSize(write(QStringLiteral("text.jpg"), "not a picture"), &error), std::nullopt);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readJpegFileSize(write(QStringLiteral("empty.jpg"), {})), std::nullopt);
    QCOMPARE(readJpegFileSize(write(QStringLiteral("cut.jpg"), good.left(100))), std::nullopt);
    // A file that does not exist gives the same empty result as one that is empty, cut or not a
    // JPEG.
    QCOMPARE(readJpegFileSize(dir.filePath(QStringLiteral("gone.jpg"))), std::nullopt);
}

void TstJpegCodec::multiScanFilesAsLibjpegDecodesThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Neither side is a multiple of 8 or 16, so the blocks at the right and bottom edges are only
    // partly used. 203 is 12 * 16 + 11 and 157 is 9 * 16 + 13.
    const QImage picture = detailedPicture(QSize(203, 157));
    const QByteArray progressive = multiScanJpeg(picture);
    QTest::newRow("progressive 4:2:0") << progressive;
    QTest::newRow("progressive 4:4:4") << multiScanJpeg(picture, JpegScans::Progressive, 1, 1);
    QTest::newRow("progressive grey") << multiScanJpeg(picture, JpegScans::Progressive, 1, 1, true);
    QTest::newRow("one scan per component") << multiScanJpeg(picture, JpegScans::Sequential, 2, 1);
    // Coefficients no scan reached must read as zero, as libjpeg's own
    // memory gives them.
    QTest::newRow("progressive, cut short") << progressive.left(progressive.size() / 3);
}

void TstJpegCodec::multiScanFilesAsLibjpegDecodesThem()
{
    QFETCH(QByteArray, bytes);
    for (const int n : {1, 2, 8}) {
        for (const bool fast : {false, true}) {
            const auto decoded
                = decodeJpeg(bytes, n, fast ? DctMethod::FastInteger : DctMethod::Default);
            QVERIFY(decoded);
            // An exact match can be asked for, since libjpeg does the arithmetic on both sides
            // with the same DCT and scale. A difference means that coefficients were stored or
            // read back wrongly.
            QCOMPARE(*decoded, plainDecode(bytes, n, fast));
        }
    }
}

void TstJpegCodec::aStoppedDecodeGivesUp_data()
{
    QTest::addColumn<QByteArray>("file");
    const QImage picture = detailedPicture(QSize(64, 48));
    QTest::newRow("baseline") << *encodeJpeg(picture);
    QTest::newRow("progressive") << multiScanJpeg(picture);
}

void TstJpegCodec::aStoppedDecodeGivesUp()
{
    QFETCH(QByteArray, file);
    std::atomic<bool> stop {false};
    QImage target;
    // Passing a flag that is not set must not change anything: this decode succeeds, so the
    // failure below is due to the flag alone.
    QVERIFY(decodeJpegInto(file, 1, DctMethod::Default, target, {}, nullptr, &stop));
    QCOMPARE(target.size(), QSize(64, 48));

    // Asked to stop, it gives up as soon as libjpeg looks, as a closing
    // window wants of a picture read ahead.
    stop = true;
    QString error;
    QImage stopped;
    QVERIFY(!decodeJpegInto(file, 1, DctMethod::Default, stopped, {}, &error, &stop));
    // The exact text matters here, as it tells a stopped decode from one that failed over damaged
    // data.
    QCOMPARE(error, QStringLiteral("Decoding stopped"));
}

void TstJpegCodec::scansBeyondWhatEncodersWriteAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refusal"); // empty: decoded
    const QImage picture = detailedPicture(QSize(64, 48));
    // libjpeg's script: ten scans, the luma's last refinement last.
    const QByteArray progressive = multiScanJpeg(picture);
    const QByteArray sequential = multiScanJpeg(picture, JpegScans::Sequential);
    QTest::newRow("progressive, its ten scans") << progressive << QString();
    // 100 scans are still accepted and 101 are not. The number passed is the total in the file, as
    // the count in the message of the next row shows.
    QTest::newRow("progressive, 100 scans")
        << hostile::scansRepeated(progressive, 100) << QString();
    QTest::newRow("progressive, 101 scans")
        << hostile::scansRepeated(progressive, 101) << QStringLiteral("Too many scans (101)");
    // Counted whole, before the first is decoded.
    QTest::newRow("progressive, 3000 scans")
        << hostile::scansRepeated(progressive, 3000) << QStringLiteral("Too many scans (3000)");
    // The same bound holds for sequential files with several scans, not just for progressive ones.
    QTest::newRow("one scan per component, 100 scans")
        << hostile::scansRepeated(sequential, 100) << QString();
    QTest::newRow("one scan per component, 101 scans")
        << hostile::scansRepeated(sequential, 101) << QStringLiteral("Too many scans (101)");
}

// A file repeating a scan is refused as damaged data at every scale and as a
// slide, whose eighth needs none of the luma's refinements; its header reads.
void TstJpegCodec::scansBeyondWhatEncodersWriteAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    QCOMPARE(readJpegSize(file), std::optional<QSize>(QSize(64, 48)));
    for (const int n : {1, 2, 4, 8}) {
        QString error;
        const auto decoded = decodeJpeg(file, n, DctMethod::Default, &error);
        QCOMPARE(decoded.has_value(), refusal.isEmpty());
        // For accepted files this also requires that the error stays empty after a successful
        // decode.
        QCOMPARE(error, refusal);
    }
    QCOMPARE(decodeJpegSlide(file).has_value(), refusal.isEmpty());
}

QTEST_GUILESS_MAIN(TstJpegCodec)

#include "tst_jpegcodec.moc"
