// Reading the next picture ahead: a step shows it at once, and never a
// picture its file no longer holds.
#include "browser/readahead.h"
#include "imaging/jpegcodec.h"
#include "support/browserfixture.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QListWidget>
#include <QTest>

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
    // time, would be reported if it were.
    const QDateTime stamp = QFileInfo(path(1)).lastModified();
    BrowserFixture::writeFile(path(1), QByteArray(solidJpeg(Qt::green).size(), 'x'));
    QFile file(path(1));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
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

QTEST_MAIN(TstReadAhead)
#include "tst_readahead.moc"
