// Reading the next picture ahead: a step shows it at once, and never a
// picture its file no longer holds.
#include "browser/readahead.h"
#include "imaging/jpegcodec.h"
#include "support/browserfixture.h"
#include "support/jpegfiles.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QListWidget>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
QByteArray solidJpeg(QColor colour, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return *encodeJpeg(image);
}

} // namespace

class TstReadAhead : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { fixture.reset(); }

    void stepShowsThePictureReadAhead();
    void fileChangedAfterItsReadAheadIsShownAsItIsNow();
    void followsTheDirectionAndTheScale();
    void turnTakesTheBufferReadAhead();
    void anotherFilePutInPlaceIsShownAsItIs_data();
    void anotherFilePutInPlaceIsShownAsItIs();
    void aPaddedPhotoIsHeldUpToItsEnd_data();
    void aPaddedPhotoIsHeldUpToItsEnd();

private:
    QString path(int index) const
    {
        return QDir(folder->path()).filePath(QStringLiteral("p%1.jpg").arg(index));
    }
    void readAheadNow(); // as when the window falls idle
    QImage shown() const { return browser->Image1->picture().image; }

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    TFormPreViews *browser = nullptr;
};

void TstReadAhead::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i)
        BrowserFixture::writeFile(path(i), solidJpeg(colours[i]));
    browser = &fixture->open(0);
    BrowserFixture::layOut(*browser);
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
}

void TstReadAhead::readAheadNow()
{
    browser->readNextAhead();
    browser->readAhead->waitForDone();
}

void TstReadAhead::stepShowsThePictureReadAhead()
{
    readAheadNow();
    QVERIFY(browser->readAhead->holds(path(1), 1));
    // The file is not read again: bytes of no picture, of the same size and
    // time, in the same file, would be reported if it were.
    struct stat stamp { };
    QCOMPARE(::stat(QFile::encodeName(path(1)).constData(), &stamp), 0);
    BrowserFixture::writeFile(path(1), QByteArray(solidJpeg(Qt::green).size(), 'x'));
    const struct timespec times[2] = {stamp.st_atim, stamp.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path(1)).constData(), times, 0), 0);
    fixture->form->SpeedButton8Click(nullptr);
    QVERIFY(fixture->box->shown().isEmpty());
    QCOMPARE(browser->ListBox1->currentRow(), 1);
    QVERIFY(!browser->readAhead->holds(path(1), 1)); // taken
    QCOMPARE(shown(), *decodeJpeg(solidJpeg(Qt::green), 1));
    QCOMPARE(browser->Image1->picture().fileBytes, solidJpeg(Qt::green));
}

void TstReadAhead::fileChangedAfterItsReadAheadIsShownAsItIsNow()
{
    readAheadNow();
    // Another program writes a new picture into the file read ahead.
    BrowserFixture::writeFile(path(1), solidJpeg(Qt::magenta, QSize(80, 40)));
    QFile file(path(1));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    fixture->form->SpeedButton8Click(nullptr);
    QCOMPARE(shown().size(), QSize(80, 40));
    QCOMPARE(shown(), *decodeJpeg(solidJpeg(Qt::magenta, QSize(80, 40)), 1));

    // A file gone since is reported as ever, and the picture before does
    // not stay to pass for it.
    readAheadNow();
    QVERIFY(browser->readAhead->holds(path(2), 1));
    QVERIFY(QFile::remove(path(2)));
    fixture->form->SpeedButton8Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("box")).size(), 1);
    QVERIFY(shown().isNull());
}

void TstReadAhead::followsTheDirectionAndTheScale()
{
    fixture->form->SpeedButton8Click(fixture->form->SpeedButton7); // back to the last file
    readAheadNow();
    QVERIFY(browser->readAhead->holds(path(2), 1));
    browser->JpegScale = 1;
    readAheadNow();
    QVERIFY(browser->readAhead->holds(path(2), 2));
    fixture->form->SpeedButton8Click(fixture->form->SpeedButton7);
    QCOMPARE(shown(), *decodeJpeg(solidJpeg(Qt::blue), 2));
}

void TstReadAhead::turnTakesTheBufferReadAhead()
{
    readAheadNow();
    QVERIFY(browser->readAhead->holds(path(1), 1));
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    QVERIFY(!browser->readAhead->holds(path(1), 1));
    QCOMPARE(browser->RotatedBitmap.size(), QSize(48, 64));
    fixture->form->SpeedButton8Click(nullptr); // read anew
    QCOMPARE(shown(), *decodeJpeg(solidJpeg(Qt::green), 1));
}

void TstReadAhead::anotherFilePutInPlaceIsShownAsItIs_data()
{
    QTest::addColumn<bool>("readAheadFirst"); // or shown, then shown again unchanged
    QTest::addColumn<bool>("link"); // or renamed into its place
    QTest::newRow("read ahead, then a link in its place") << true << true;
    QTest::newRow("read ahead, then another file renamed over it") << true << false;
    QTest::newRow("shown, then a link in its place") << false << true;
    QTest::newRow("shown, then another file renamed over it") << false << false;
}

// Another photo of the same size and time put where a photo was read: what
// is shown is the photo the name leads to now, never the one read before,
// which a save would otherwise write over it.
void TstReadAhead::anotherFilePutInPlaceIsShownAsItIs()
{
    QFETCH(bool, readAheadFirst);
    QFETCH(bool, link);
    const int index = readAheadFirst ? 1 : 0;
    QByteArray own = solidJpeg(readAheadFirst ? Qt::green : Qt::red);
    QByteArray other = solidJpeg(Qt::magenta);
    // Of one size, by bytes after the end of the picture.
    own.append(qMax<qsizetype>(0, other.size() - own.size()), '\0');
    other.append(qMax<qsizetype>(0, own.size() - other.size()), '\0');
    BrowserFixture::writeFile(path(index), own);
    const QString twin = QDir(folder->path()).filePath(QStringLiteral("other/twin.jpg"));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("other")));
    BrowserFixture::writeFile(twin, other);
    QVERIFY(BrowserFixture::sameTime(twin, path(index)));
    browser->ListBox1Click(browser->ListBox1);
    QCOMPARE(shown(), *decodeJpeg(solidJpeg(Qt::red), 1));
    if (readAheadFirst) {
        readAheadNow();
        QVERIFY(browser->readAhead->holds(path(1), 1));
    }

    if (link) {
        QVERIFY(QFile::remove(path(index)));
        QVERIFY(QFile::link(twin, path(index)));
    } else {
        QCOMPARE(::rename(QFile::encodeName(twin).constData(),
                     QFile::encodeName(path(index)).constData()),
            0);
    }
    if (readAheadFirst)
        fixture->form->SpeedButton8Click(nullptr);
    else
        browser->Redisplay(); // as a mode switch or a resize shows it again
    QCOMPARE(browser->ListBox1->currentRow(), index);
    QVERIFY(fixture->box->shown().isEmpty());
    QCOMPARE(shown(), *decodeJpeg(solidJpeg(Qt::magenta), 1));
}

void TstReadAhead::aPaddedPhotoIsHeldUpToItsEnd_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("after");
    const QByteArray video = QByteArray("\0\0\0\x18"
                                        "ftypmp42",
                                 12)
        + QByteArray(100000, '\x5A') + QByteArray("\xFF\xD9", 2);
    QTest::newRow("baseline") << solidJpeg(Qt::cyan) << QByteArray();
    QTest::newRow("baseline, a video after it") << solidJpeg(Qt::cyan) << video;
    QTest::newRow("progressive") << multiScanJpeg(detailedPicture(QSize(64, 48)))
                                 << QByteArray("\xFF\xD8", 2);
}

// A photo padded to 60 MB, within the file bound of its size (the padding
// sparse, so it costs no disk): shown and read ahead, only its picture is
// held, not 60 MB.
void TstReadAhead::aPaddedPhotoIsHeldUpToItsEnd()
{
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, after);
    for (const int index : {1, 2}) {
        BrowserFixture::writeFile(path(index), picture + after);
        QVERIFY(QFile::resize(path(index), qint64(60) << 20));
    }
    const QImage expected = *decodeJpeg(picture, 1);

    // Read ahead, then taken by the step.
    readAheadNow();
    QVERIFY(browser->readAhead->holds(path(1), 1));
    auto ahead = browser->readAhead->take(path(1), 1);
    QVERIFY(ahead);
    QCOMPARE(ahead->picture.fileBytes.size(), picture.size());
    QCOMPARE(ahead->picture.fileBytes, picture);
    QCOMPARE(ahead->picture.image, expected);

    // Read as it is shown.
    browser->ListBox1->setCurrentRow(2);
    QVERIFY(fixture->box->shown().isEmpty());
    QCOMPARE(browser->Image1->picture().fileBytes.size(), picture.size());
    QCOMPARE(shown(), expected);
}

QTEST_MAIN(TstReadAhead)
#include "tst_readahead.moc"
