// Where a JPEG's picture ends, and reading a photo up to there: what a file
// holds after its picture (a phone's motion video, a second picture, or
// hundreds of megabytes of padding) is neither held nor read.
#include "fuzz/hostilefiles.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpegend.h"
#include "imaging/picture.h"
#include "support/browserfixture.h"
#include "support/jpegfiles.h"
#include "support/metadatafiles.h"

#include <QTest>

namespace {
QByteArray baseline()
{
    return encodeJpeg(detailedPicture(QSize(48, 32))).value();
}

// What a phone appends after its photo: bytes of every value, markers among
// them, as a video's are.
QByteArray motionVideo()
{
    QByteArray video("\0\0\0\x18"
                     "ftypmp42",
        12);
    for (int i = 0; i < 20000; ++i)
        video += char((i * 131 + i / 7) & 0xFF);
    return video + QByteArray("\xFF\xD8\xFF\xD9\xFF\xDA", 6);
}

// `jpeg` with `junk` put between its first segment and the next.
QByteArray strayBytesAfterFirstSegment(const QByteArray &jpeg, const QByteArray &junk)
{
    const qsizetype next = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    return jpeg.left(next) + junk + jpeg.mid(next);
}
} // namespace

class TstJpegEnd : public QObject {
    Q_OBJECT
private slots:
    void end_data();
    void end();
    void readsThePictureOnly_data();
    void readsThePictureOnly();
};

void TstJpegEnd::end_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qsizetype>("expected"); // -1: none found, the file is taken whole
    const QByteArray plain = baseline();
    const QByteArray progressive = multiScanJpeg(detailedPicture(QSize(48, 32)));
    const QByteArray sequential
        = multiScanJpeg(detailedPicture(QSize(48, 32)), JpegScans::Sequential, 1, 1);
    const QByteArray restarts = restartedJpeg(detailedPicture(QSize(48, 32)));
    // A camera preview in the Exif block ends with its own end marker.
    ExifFields camera;
    camera.orientation = 6;
    QImage small(16, 8, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    const QByteArray previewed = withExif(plain, camera, CameraPreview {encodeJpeg(small).value()});
    const QByteArray stray
        = strayBytesAfterFirstSegment(plain, QByteArray("stray\xFF\x00\xFF\xD0 bytes", 15));
    QTest::newRow("baseline, as it is") << plain << plain.size();
    QTest::newRow("baseline, a video after it") << plain + motionVideo() << plain.size();
    QTest::newRow("baseline, a second picture after it") << plain + plain << plain.size();
    QTest::newRow("progressive, zeros after it")
        << progressive + QByteArray(5000, '\0') << progressive.size();
    QTest::newRow("a scan per component, a video after it")
        << sequential + motionVideo() << sequential.size();
    QTest::newRow("restart markers, a video after it")
        << restarts + motionVideo() << restarts.size();
    QTest::newRow("a camera preview inside, a video after it")
        << previewed + motionVideo() << previewed.size();
    QTest::newRow("stray bytes between segments, a video after it")
        << stray + motionVideo() << stray.size();
    QTest::newRow("fill bytes before the end marker")
        << plain.chopped(2) + "\xFF\xFF\xFF\xD9" + motionVideo() << plain.size() + 2;
    QTest::newRow("cut short") << plain.left(plain.size() - 40) << qsizetype(-1);
    QTest::newRow("cut inside a segment's length") << plain.left(21) << qsizetype(-1);
    QTest::newRow("a marker libjpeg does not know")
        << strayBytesAfterFirstSegment(plain, QByteArray("\xFF\x02\x00\x04xx", 6)) + motionVideo()
        << qsizetype(-1);
    QTest::newRow("a second start of picture")
        << strayBytesAfterFirstSegment(plain, "\xFF\xD8") + motionVideo() << qsizetype(-1);
    QTest::newRow("a length below 2")
        << strayBytesAfterFirstSegment(plain, QByteArray("\xFF\xE5\x00\x01", 4)) + motionVideo()
        << qsizetype(-1);
    QTest::newRow("no start marker") << plain.mid(2) << qsizetype(-1);
}

// Found in the whole file and in the file read in pieces of every size; the
// picture up to there decodes exactly as the whole file does.
void TstJpegEnd::end()
{
    QFETCH(QByteArray, file);
    QFETCH(qsizetype, expected);
    const auto found = jpegPictureEnd(file);
    QCOMPARE(found.value_or(-1), expected);
    for (const qsizetype piece : {1, 2, 3, 7, 64, 1000}) {
        JpegEndWalk walk;
        JpegEndWalk::Found state = JpegEndWalk::Found::NotYet;
        for (qsizetype read = 0; read < file.size() && state == JpegEndWalk::Found::NotYet;) {
            read = std::min(file.size(), read + piece);
            state = walk.walkOn(QByteArrayView(file).first(read));
        }
        QCOMPARE(state == JpegEndWalk::Found::End ? walk.end() : qsizetype(-1), expected);
    }
    if (expected < 0)
        return;
    QString wholeError, pictureError;
    const auto whole = decodeJpeg(file, 1, DctMethod::Default, &wholeError);
    const auto picture = decodeJpeg(file.first(expected), 1, DctMethod::Default, &pictureError);
    QVERIFY2(whole, qPrintable(wholeError));
    QVERIFY2(picture, qPrintable(pictureError));
    QCOMPARE(*picture, *whole);
}

void TstJpegEnd::readsThePictureOnly_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<qint64>("paddedTo"); // 0: no padding
    const QByteArray plain = baseline();
    const QByteArray progressive = multiScanJpeg(detailedPicture(QSize(48, 32)));
    QTest::newRow("as it is") << plain << QByteArray() << qint64(0);
    QTest::newRow("a video after it") << plain << motionVideo() << qint64(0);
    // Within the file bound of a small photo: 64 MB and a little.
    QTest::newRow("padded to 60 MB") << plain << QByteArray() << (qint64(60) << 20);
    QTest::newRow("progressive, padded to 60 MB")
        << progressive << motionVideo() << (qint64(60) << 20);
    QTest::newRow("cut short: read whole") << plain.chopped(40) << QByteArray() << qint64(0);
}

// A padded file is made sparse, so it costs no disk; what is held is the
// picture alone, and the whole file is still what readJpegFileBytes gives.
void TstJpegEnd::readsThePictureOnly()
{
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, after);
    QFETCH(qint64, paddedTo);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("p.jpg"));
    BrowserFixture::writeFile(path, picture + after);
    if (paddedTo > 0)
        QVERIFY(QFile::resize(path, paddedTo));
    const qint64 fileSize = QFileInfo(path).size();

    FileIdentity identity;
    const auto held = readJpegPictureBytes(path, &identity);
    QVERIFY(held);
    QCOMPARE(*held, picture);
    QVERIFY(held->capacity() <= picture.size() + 16);
    QCOMPARE(identity, fileIdentity(path).value());
    const auto whole = readJpegFileBytes(path);
    QVERIFY(whole);
    QCOMPARE(whole->size(), fileSize);
    QVERIFY(whole->startsWith(picture));
}

QTEST_GUILESS_MAIN(TstJpegEnd)
#include "tst_jpegend.moc"
