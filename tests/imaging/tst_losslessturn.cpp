// Lossless turns of JPEG files: which of the eight lays a tag and a turn
// give, blocks moved without loss, every marker kept, sizes that do not
// allow it and data that does not decode.
#include "imaging/jpegcodec.h"
#include "imaging/losslessturn.h"
#include "support/jpegfiles.h"
#include "support/metadatafiles.h"
#include "support/taggedjpeg.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <turbojpeg.h>

// Lets the transform travel through the QVariant-based test table. The macro specialises a
// template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(JpegTransform)

namespace {

using Status = LosslessTurn::Status;

// The lays by their definition, pixel by pixel.
QImage laid(const QImage &image, JpegTransform transform)
{
    // The yardstick for the JPEG code: it works on plain pixels and shares nothing with the block
    // moves under test.
    const int w = image.width(), h = image.height();
    // These four exchange rows and columns, so a 5x3 picture gives a 3x5 one; the output has to be
    // made with the sides swapped or setPixel() would fall outside it.
    const bool swaps = transform == JpegTransform::Transpose
        || transform == JpegTransform::Transverse || transform == JpegTransform::Rotate90
        || transform == JpegTransform::Rotate270;
    QImage out(swaps ? h : w, swaps ? w : h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QPoint to;
            // `to` is where the pixel at (x, y) goes. For a 5x3 picture Rotate90 sends (0, 0) to
            // (2, 0) and (4, 2) to (0, 4): the top left corner becomes the top right one.
            switch (transform) {
            case JpegTransform::None:
                to = {x, y};
                break;
            case JpegTransform::FlipHorizontal:
                to = {w - 1 - x, y};
                break;
            case JpegTransform::FlipVertical:
                to = {x, h - 1 - y};
                break;
            case JpegTransform::Transpose:
                to = {y, x};
                break;
            case JpegTransform::Transverse:
                to = {h - 1 - y, w - 1 - x};
                break;
            case JpegTransform::Rotate90:
                to = {h - 1 - y, x};
                break;
            case JpegTransform::Rotate180:
                to = {w - 1 - x, h - 1 - y};
                break;
            case JpegTransform::Rotate270:
                to = {y, w - 1 - x};
                break;
            }
            // Each lay maps the pixels one to one, so every pixel of `out` is written exactly once
            // although it starts uninitialised.
            out.setPixel(to, image.pixel(x, y));
        }
    }
    return out;
}

// Every pixel a colour of its own, so any wrong lay shows.
QImage distinctPixels(QSize size)
{
    // qRgb() keeps eight bits a channel, so the colours stay distinct up to 64 columns and 32
    // rows; beyond that x * 20 and y * 40 repeat.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 20, y * 40, 100));
    return image;
}

// Turns by repeated quarters, so 270 runs laid() three times and 0 returns the picture unchanged.
// `degrees` should be a multiple of 90: 100 would already give two quarters.
QImage turnedClockwise(const QImage &image, int degrees)
{
    QImage out = image;
    for (int turned = 0; turned < degrees; turned += 90)
        out = laid(out, JpegTransform::Rotate90);
    return out;
}

// All eight lays with the names used for test rows; the tests that loop over it cover each one, so
// a new lay has to be added here too.
const QList<std::pair<const char *, JpegTransform>> kTransforms {
    {"none", JpegTransform::None},
    {"flip horizontal", JpegTransform::FlipHorizontal},
    {"flip vertical", JpegTransform::FlipVertical},
    {"transpose", JpegTransform::Transpose},
    {"transverse", JpegTransform::Transverse},
    {"rotate 90", JpegTransform::Rotate90},
    {"rotate 180", JpegTransform::Rotate180},
    {"rotate 270", JpegTransform::Rotate270},
};

int largestDifference(const QImage &a, const QImage &b)
{
    // One more than two channel values can differ by, so pictures of unlike size fail whatever
    // tolerance the caller sets.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// Builds a JPEG comment segment. The length is written high byte first and includes its own two
// bytes: 26 characters of text give 28, or 00 1C. More than 65533 bytes of text would not fit.
QByteArray comment(const QByteArray &text)
{
    QByteArray out("\xFF\xFE", 2);
    out += char((text.size() + 2) >> 8);
    out += char((text.size() + 2) & 0xFF);
    return out + text;
}

// The segments a file carries besides its picture, JFIF aside (the writer
// puts its own).
QList<QByteArray> carried(const QByteArray &jpeg)
{
    QList<QByteArray> out;
    // Starts behind the two bytes of SOI, which has no length field.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        // After the start of scan comes entropy-coded data, which cannot be stepped over by
        // length, so the walk ends there.
        if (marker == 0xDA)
            break;
        // The length leaves out the two marker bytes, hence the 2 added here and in the step
        // below.
        const QByteArray whole = jpeg.mid(at, 2 + length);
        // APP1 to APP15 and comments, whole and in file order, so comparing two lists also catches
        // segments that changed places.
        if ((marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE)
            out << whole;
        at += 2 + length;
    }
    return out;
}

} // namespace

// Results are held against two independent references: laid(), which moves single pixels, and the
// jpegtran program where it is installed. Each test takes its rows from the function of the same
// name ending in _data.
class TstLosslessTurn : public QObject {
    Q_OBJECT
private slots:
    void tagAndTurnGiveTheLaySeen_data();
    void tagAndTurnGiveTheLaySeen();
    void blocksMoveWithoutLoss_data();
    void blocksMoveWithoutLoss();
    void sameAsJpegtran_data();
    void sameAsJpegtran();
    void everyMarkerIsKept_data();
    void everyMarkerIsKept();
    void sizesThatWouldLosePixels_data();
    void sizesThatWouldLosePixels();
    void dataThatDoesNotDecode_data();
    void dataThatDoesNotDecode();
};

void TstLosslessTurn::tagAndTurnGiveTheLaySeen_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("degrees");
    // Every pairing of the eight orientation tags with the four turns: 32 rows.
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (int degrees : {0, 90, 180, 270})
            QTest::addRow("tag %d, turned %d", orientation, degrees) << orientation << degrees;
}

void TstLosslessTurn::tagAndTurnGiveTheLaySeen()
{
    QFETCH(int, orientation);
    QFETCH(int, degrees);
    // Unequal sides, so a lay that wrongly swaps them, or fails to, already shows in the size.
    const QImage upright = distinctPixels(QSize(5, 3));
    const QImage stored = storedForOrientation(upright, orientation);
    // One transform has to do both the work of the tag and the turn asked for. Tag 6 alone needs a
    // quarter clockwise; turned by 90 more, the stored picture has to be laid with Rotate180.
    QCOMPARE(laid(stored, transformFor(orientation, degrees)), turnedClockwise(upright, degrees));
}

void TstLosslessTurn::blocksMoveWithoutLoss_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<JpegTransform>("transform");
    // Both sides are multiples of 16, so there are no partial blocks and all eight lays are
    // possible for each kind of file.
    const QImage picture = detailedPicture(QSize(64, 48));
    const QList<std::pair<const char *, QByteArray>> files {
        {"baseline 4:2:0", encodeJpeg(picture).value()},
        {"progressive 4:2:0", multiScanJpeg(picture)},
        {"sequential 4:4:4", multiScanJpeg(picture, JpegScans::Sequential, 1, 1)},
        {"grey", multiScanJpeg(picture, JpegScans::Progressive, 1, 1, true)},
    };
    for (const auto &[fileName, jpeg] : files)
        for (const auto &[transformName, transform] : kTransforms)
            QTest::addRow("%s, %s", fileName, transformName) << jpeg << transform;
}

void TstLosslessTurn::blocksMoveWithoutLoss()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(JpegTransform, transform);
    const LosslessTurn turn = transformLosslessly(jpeg, transform);
    QCOMPARE(turn.status, Status::Done);
    const QImage before = decodeJpeg(jpeg, 1).value();
    const QImage after = decodeJpeg(turn.jpeg, 1).value();
    // The blocks are the same, only laid otherwise; what differs is the
    // rounding of the inverse DCT and of the colour upsampling, which do
    // not run the same way along rows and columns.
    QVERIFY(largestDifference(after, laid(before, transform)) <= 4);
    // A second lay that undoes the first gives back the very same blocks.
    const JpegTransform undo = transform == JpegTransform::Rotate90 ? JpegTransform::Rotate270
        : transform == JpegTransform::Rotate270                     ? JpegTransform::Rotate90
                                                                    : transform;
    // Only the two quarter turns undo each other; the flips, the half turn, transpose and
    // transverse are each their own inverse.
    const LosslessTurn back = transformLosslessly(turn.jpeg, undo);
    QCOMPARE(back.status, Status::Done);
    // Exact equality, without the tolerance above: the same blocks in the same places decode to
    // the same pixels, so any difference means a coefficient was changed on the way.
    QCOMPARE(decodeJpeg(back.jpeg, 1).value(), before);
}

void TstLosslessTurn::sameAsJpegtran_data()
{
    // The jpegtran arguments as one string, split at the space when the program is run: "-rotate
    // 90" becomes two arguments, "-transpose" stays one.
    QTest::addColumn<QString>("option");
    QTest::addColumn<JpegTransform>("transform");
    QTest::newRow("rotate 90") << "-rotate 90" << JpegTransform::Rotate90;
    QTest::newRow("rotate 180") << "-rotate 180" << JpegTransform::Rotate180;
    QTest::newRow("rotate 270") << "-rotate 270" << JpegTransform::Rotate270;
    QTest::newRow("flip horizontal") << "-flip horizontal" << JpegTransform::FlipHorizontal;
    QTest::newRow("flip vertical") << "-flip vertical" << JpegTransform::FlipVertical;
    QTest::newRow("transpose") << "-transpose" << JpegTransform::Transpose;
    QTest::newRow("transverse") << "-transverse" << JpegTransform::Transverse;
}

void TstLosslessTurn::sameAsJpegtran()
{
    QFETCH(QString, option);
    QFETCH(JpegTransform, transform);
    const QString jpegtran = QStandardPaths::findExecutable(QStringLiteral("jpegtran"));
    if (jpegtran.isEmpty())
        QSKIP("jpegtran is not installed");
    // 96x64 is six by four blocks of 16, so jpegtran has no partial block to object to in any of
    // the rows.
    const QByteArray jpeg = encodeJpeg(detailedPicture(QSize(96, 64))).value();
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.jpg"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
    // The data has to be on disk before jpegtran opens the file, and closing flushes it.
    file.close();
    QProcess run;
    // With -perfect jpegtran fails rather than leave edge blocks unturned, so the exit code
    // checked below also vouches for the reference. No output file is named, so the picture
    // arrives on standard output.
    run.start(jpegtran,
        QStringList {QStringLiteral("-perfect"), QStringLiteral("-copy"), QStringLiteral("all")}
            + option.split(u' ') + QStringList {in});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    const QByteArray expected = run.readAllStandardOutput();
    const LosslessTurn turn = transformLosslessly(jpeg, transform);
    QCOMPARE(turn.status, Status::Done);
    // Decoded pixels are compared and not the files, since two writers may code the same blocks in
    // different bytes.
    QCOMPARE(decodeJpeg(turn.jpeg, 1).value(), decodeJpeg(expected, 1).value());
}

void TstLosslessTurn::everyMarkerIsKept_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    const QByteArray plain = encodeJpeg(detailedPicture(QSize(32, 32))).value();
    const QByteArray progressive = multiScanJpeg(detailedPicture(QSize(32, 32)));
    // One of each kind that carried() collects: EXIF, XMP and ICC in application segments, and a
    // comment.
    const QList<QByteArray> metadata {
        jpegMarker(0xE1, exifBody({6, false, "Camera", "2024:05:17 10:42:07"})), xmpSegment(),
        iccSegment(), comment("a comment the camera wrote")};
    QTest::newRow("after JFIF") << withTestSegments(plain, metadata);
    QTest::newRow("progressive") << withTestSegments(progressive, metadata);
    // The JFIF segment follows SOI directly: its marker is at 2 and its length at 4. The length
    // counts from byte 4, so a length of 16 puts the end at 20. This relies on encodeJpeg()
    // writing JFIF first.
    const qsizetype jfifEnd = 4 + ((uchar(plain[4]) << 8) | uchar(plain[5]));
    QTest::newRow("big-endian EXIF, no JFIF") << withTestSegments(
        plain.left(2) + plain.mid(jfifEnd),
        {jpegMarker(0xE1, exifBody({8, true, "Camera", "2024:05:17 10:42:07"})), iccSegment()});
}

void TstLosslessTurn::everyMarkerIsKept()
{
    QFETCH(QByteArray, jpeg);
    // Makes sure the assembled file decodes at all, so that a failure below is down to the
    // transform and not to the test data.
    QVERIFY(decodeJpeg(jpeg, 1));
    for (const auto &[name, transform] : kTransforms) {
        const LosslessTurn turn = transformLosslessly(jpeg, transform);
        QCOMPARE(turn.status, Status::Done);
        // The EXIF segment must come back byte for byte, the orientation value included: turning
        // the blocks does not update the tag.
        QCOMPARE(carried(turn.jpeg), carried(jpeg));
    }
}

void TstLosslessTurn::sizesThatWouldLosePixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<JpegTransform>("transform");
    QTest::addColumn<Status>("status");
    // Blocks of 16 x 16 pixels (4:2:0); a partial block may stay at the
    // right and the bottom only.
    const QSize ragged(1001, 751), raggedAcross(40, 32), raggedDown(32, 40);
    QTest::newRow("ragged, as stored") << ragged << JpegTransform::None << Status::Done;
    // Transposing swaps the right and bottom edges, so both partial edges land where they are
    // allowed. The turns and transverse below bring at least one of them to the left or the top.
    QTest::newRow("ragged, transposed") << ragged << JpegTransform::Transpose << Status::Done;
    QTest::newRow("ragged, 90") << ragged << JpegTransform::Rotate90 << Status::NotLossless;
    QTest::newRow("ragged, 180") << ragged << JpegTransform::Rotate180 << Status::NotLossless;
    QTest::newRow("ragged, 270") << ragged << JpegTransform::Rotate270 << Status::NotLossless;
    QTest::newRow("ragged, transverse")
        << ragged << JpegTransform::Transverse << Status::NotLossless;
    // A clockwise quarter takes the right edge to the bottom, which is allowed; the anticlockwise
    // one takes it to the top, which is not.
    QTest::newRow("across, 90") << raggedAcross << JpegTransform::Rotate90 << Status::Done;
    QTest::newRow("across, 270") << raggedAcross << JpegTransform::Rotate270 << Status::NotLossless;
    QTest::newRow("across, flip vertical")
        << raggedAcross << JpegTransform::FlipVertical << Status::Done;
    QTest::newRow("across, flip horizontal")
        << raggedAcross << JpegTransform::FlipHorizontal << Status::NotLossless;
    // Here the partial edge is the bottom one: clockwise it would end up on the left,
    // anticlockwise on the right.
    QTest::newRow("down, 90") << raggedDown << JpegTransform::Rotate90 << Status::NotLossless;
    QTest::newRow("down, 270") << raggedDown << JpegTransform::Rotate270 << Status::Done;
    QTest::newRow("down, flip vertical")
        << raggedDown << JpegTransform::FlipVertical << Status::NotLossless;
    QTest::newRow("down, flip horizontal")
        << raggedDown << JpegTransform::FlipHorizontal << Status::Done;
}

void TstLosslessTurn::sizesThatWouldLosePixels()
{
    QFETCH(QSize, size);
    QFETCH(JpegTransform, transform);
    QFETCH(Status, status);
    const QByteArray jpeg = encodeJpeg(detailedPicture(size)).value();
    const LosslessTurn turn = transformLosslessly(jpeg, transform);
    QCOMPARE(turn.status, status);
    if (status == Status::Done) {
        // Every edge pixel is still there.
        const QSize expected = transform == JpegTransform::None
                || transform == JpegTransform::FlipHorizontal
                || transform == JpegTransform::FlipVertical || transform == JpegTransform::Rotate180
            ? size
            : size.transposed();
        // A transform that trimmed to whole blocks would show here: 1001x751 transposed has to
        // read 751x1001 and not 736x992.
        QCOMPARE(readJpegSize(turn.jpeg).value(), expected);
    } else {
        // A refusal hands back no bytes, so a caller cannot take a partly turned picture for a
        // result.
        QVERIFY(turn.jpeg.isEmpty());
    }
}

void TstLosslessTurn::dataThatDoesNotDecode_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    const QByteArray good = encodeJpeg(detailedPicture(QSize(32, 32))).value();
    // The quantisation tables taken out: the header reads, the data not.
    QByteArray noTables = good.left(2);
    // Copies the file segment by segment, leaving out those marked DB, the quantisation tables.
    // From the start of scan on, the rest is taken in one piece, as it can no longer be walked by
    // length.
    for (qsizetype at = 2; at + 4 <= good.size();) {
        const int marker = uchar(good[at + 1]);
        const int length = (uchar(good[at + 2]) << 8) | uchar(good[at + 3]);
        if (marker == 0xDA) {
            noTables += good.mid(at);
            break;
        }
        if (marker != 0xDB)
            noTables += good.mid(at, 2 + length);
        at += 2 + length;
    }
    QTest::newRow("no quantisation tables") << noTables;
    QTest::newRow("header cut short") << good.left(40);
    QTest::newRow("not a JPEG") << QByteArray("GIF89a and more bytes of no picture at all");
    QTest::newRow("empty") << QByteArray();
    QByteArray huge = good;
    // The baseline frame header: two bytes of marker, two of length and one of precision put the
    // height at offset 5 and the width at 7. Only a baseline file has this marker, so `good` must
    // not be progressive.
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    huge[frame + 5] = char(0xFF); // 65535 rows
    huge[frame + 6] = char(0xFF);
    huge[frame + 7] = char(0xFF); // 65535 columns
    huge[frame + 8] = char(0xFF);
    // 65535 x 65535 is about 4.29 thousand million pixels, claimed by a file that holds data for
    // 32x32.
    QTest::newRow("claims four gigapixels") << huge;
}

void TstLosslessTurn::dataThatDoesNotDecode()
{
    QFETCH(QByteArray, jpeg);
    // Every lay has to notice the damage, "none" included, so even that one cannot simply hand
    // back its input.
    for (const auto &[name, transform] : kTransforms) {
        const LosslessTurn turn = transformLosslessly(jpeg, transform);
        // Damaged and not NotLossless: the caller can tell a file that is broken from one whose
        // size merely rules out the turn. An error text must come with it.
        QCOMPARE(turn.status, Status::Damaged);
        QVERIFY(turn.jpeg.isEmpty());
        QVERIFY(!turn.error.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstLosslessTurn)
#include "tst_losslessturn.moc"
