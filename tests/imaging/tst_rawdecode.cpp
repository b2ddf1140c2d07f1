// Camera RAW files through LibRaw: the header, the camera's embedded
// preview turned as the camera was held, half-size development of a file
// without one, and damaged files refused.
#include "fuzz/rawfiles.h"
#include "imaging/external/rawdecode.h"

#include <QTest>

Q_DECLARE_METATYPE(ExternalRequest)

namespace {
using rawfiles::Dng;

// Index of the brightest quadrant, 0 top left, then clockwise.
int brightestQuadrant(const QImage &image)
{
    const int w = image.width() / 2;
    const int h = image.height() / 2;
    const QPoint centres[4]
        = {{w / 2, h / 2}, {w + w / 2, h / 2}, {w + w / 2, h + h / 2}, {w / 2, h + h / 2}};
    int brightest = 0;
    for (int i = 1; i < 4; ++i) {
        if (qGray(image.pixel(centres[i])) > qGray(image.pixel(centres[brightest])))
            brightest = i;
    }
    return brightest;
}

// The preview's quadrants seen upright: the red one's place, 0 top left,
// then clockwise; -1 when the colours are not the four quadrants.
int redQuadrant(const QImage &image)
{
    const int w = image.width() / 2;
    const int h = image.height() / 2;
    const QPoint centres[4]
        = {{w / 2, h / 2}, {w + w / 2, h / 2}, {w + w / 2, h + h / 2}, {w / 2, h + h / 2}};
    // Clockwise from red: green, blue, white.
    const QRgb order[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) < 48 && qAbs(qGreen(a) - qGreen(b)) < 48
            && qAbs(qBlue(a) - qBlue(b)) < 48;
    };
    for (int red = 0; red < 4; ++red) {
        bool all = true;
        for (int k = 0; k < 4; ++k)
            all = all && near(image.pixel(centres[(red + k) % 4]), order[k]);
        if (all)
            return red;
    }
    return -1;
}

ExternalRequest asking(ExternalWant want, QSize atLeast = {})
{
    ExternalRequest request;
    request.want = want;
    request.atLeast = atLeast;
    return request;
}

QByteArray withPreview(int orientation, qint64 shift = 0)
{
    Dng options;
    options.orientation = orientation;
    options.preview = rawfiles::quadrantsJpeg(QSize(32, 24));
    options.previewShift = shift;
    return rawfiles::dng(options);
}

QByteArray withoutPreview(int orientation)
{
    Dng options;
    options.orientation = orientation;
    return rawfiles::dng(options);
}
} // namespace

class RawDecodeTest : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void refuses_data();
    void refuses();
};

void RawDecodeTest::decodes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ExternalRequest>("request");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<int>("red"); // the preview's red quadrant; -1 developed
    QTest::addColumn<int>("bright"); // the developed bright quadrant; -1 a preview

    const auto header = asking(ExternalWant::Header);
    const auto preview = asking(ExternalWant::Preview);
    const auto full = asking(ExternalWant::Full);
    QTest::newRow("header") << withPreview(1) << header << QSize(64, 48) << 1 << QSize() << -1
                            << -1;
    QTest::newRow("header: turned swaps the size")
        << withPreview(6) << header << QSize(48, 64) << 6 << QSize() << -1 << -1;
    QTest::newRow("header: the preview beyond the file unread")
        << withPreview(6, qint64(1) << 20) << header << QSize(48, 64) << 6 << QSize() << -1 << -1;
    QTest::newRow("header: turned upside down, no preview")
        << withoutPreview(3) << header << QSize(64, 48) << 3 << QSize() << -1 << -1;
    QTest::newRow("preview") << withPreview(1) << preview << QSize(64, 48) << 1 << QSize(32, 24)
                             << 0 << -1;
    QTest::newRow("preview: turned clockwise")
        << withPreview(6) << preview << QSize(48, 64) << 6 << QSize(24, 32) << 1 << -1;
    QTest::newRow("preview: turned counter-clockwise")
        << withPreview(8) << preview << QSize(48, 64) << 8 << QSize(24, 32) << 3 << -1;
    QTest::newRow("preview: upside down")
        << withPreview(3) << preview << QSize(64, 48) << 3 << QSize(32, 24) << 2 << -1;
    QTest::newRow("full shows the preview")
        << withPreview(6) << full << QSize(48, 64) << 6 << QSize(24, 32) << 1 << -1;
    QTest::newRow("at least: the preview at the scale that covers")
        << withPreview(6) << asking(ExternalWant::AtLeast, QSize(10, 14)) << QSize(48, 64) << 6
        << QSize(12, 16) << 1 << -1;
    QTest::newRow("at least: beyond the preview, developed at half size")
        << withPreview(1) << asking(ExternalWant::AtLeast, QSize(40, 30)) << QSize(64, 48) << 1
        << QSize(32, 24) << -1 << 0;
    QTest::newRow("no preview: developed at half size")
        << withoutPreview(1) << full << QSize(64, 48) << 1 << QSize(32, 24) << -1 << 0;
    QTest::newRow("no preview: developed and turned")
        << withoutPreview(6) << full << QSize(48, 64) << 6 << QSize(24, 32) << -1 << 1;
    QTest::newRow("no preview: developed, upside down")
        << withoutPreview(3) << asking(ExternalWant::AtLeast, QSize(8, 8)) << QSize(64, 48) << 3
        << QSize(32, 24) << -1 << 2;
}

void RawDecodeTest::decodes()
{
    QFETCH(QByteArray, file);
    QFETCH(ExternalRequest, request);
    QFETCH(QSize, size);
    QFETCH(int, orientation);
    QFETCH(QSize, imageSize);
    QFETCH(int, red);
    QFETCH(int, bright);
    const auto picture = decodeRaw(file, request);
    QVERIFY(picture);
    QCOMPARE(picture->size, size);
    QCOMPARE(picture->orientation, orientation);
    QVERIFY(picture->iccProfile.isEmpty());
    if (!imageSize.isValid()) {
        QVERIFY(picture->image.isNull());
        return;
    }
    QCOMPARE(picture->image.size(), imageSize);
    QCOMPARE(picture->image.format(), QImage::Format_RGB32);
    if (red >= 0)
        QCOMPARE(redQuadrant(picture->image), red);
    if (bright >= 0)
        QCOMPARE(brightestQuadrant(picture->image), bright);
}

void RawDecodeTest::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ExternalRequest>("request");
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 131 + i / 7) & 0xff);
    const QByteArray whole = withPreview(1);
    QTest::newRow("empty") << QByteArray() << asking(ExternalWant::Header);
    QTest::newRow("garbage") << garbage << asking(ExternalWant::Full);
    QTest::newRow("a TIFF header alone") << whole.left(8) << asking(ExternalWant::Header);
    QTest::newRow("cut in the first directory") << whole.left(40) << asking(ExternalWant::Full);
    const QByteArray bare = withoutPreview(1);
    QTest::newRow("cut in the raw data")
        << bare.left(bare.size() - 64 * 24 * 2) << asking(ExternalWant::Full);
    // LibRaw refuses to read a preview that lies beyond the file, whatever
    // is asked.
    for (const qint64 shift : {qint64(1) << 20, qint64(0x7ffffff0)}) {
        const QByteArray beyond = withPreview(1, shift);
        for (const ExternalWant want :
            {ExternalWant::Preview, ExternalWant::AtLeast, ExternalWant::Full})
            QTest::addRow("preview %llx beyond the file, want %d", shift, int(want))
                << beyond << asking(want, QSize(8, 8));
    }
    QTest::newRow("no preview: none asked for")
        << withoutPreview(1) << asking(ExternalWant::Preview);
}

void RawDecodeTest::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(ExternalRequest, request);
    QVERIFY(!decodeRaw(file, request));
}

QTEST_GUILESS_MAIN(RawDecodeTest)
#include "tst_rawdecode.moc"
