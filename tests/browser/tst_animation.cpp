// Animated pictures played in photo mode: their frames in order at their
// own delays, turned as the picture is, and stopped when the user leaves.
#include "browser/fullscreen.h"
#include "support/browserfixture.h"
#include "support/giffiles.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {
constexpr QSize kSize(8, 6);
const QList<QRgb> kColours {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
constexpr int kClear = 3; // the palette's transparent entry

// Three frames, each its colour in the left half, clear in the right.
QByteArray threeFrames()
{
    QList<GifFrame> frames;
    for (const int delay : {30, 70, 10}) {
        GifFrame frame;
        frame.delayMs = delay;
        for (int y = 0; y < kSize.height(); ++y) {
            for (int x = 0; x < kSize.width(); ++x)
                frame.indices.push_back(
                    x < kSize.width() / 2 ? (unsigned char)frames.size() : kClear);
        }
        frame.transparent = kClear;
        frames.append(frame);
    }
    return animatedGif(kSize, kColours + QList<QRgb> {qRgb(0, 0, 0)}, frames);
}

// Corners clockwise from the top left.
QPoint corner(const QImage &image, int index)
{
    const int r = image.width() - 1, b = image.height() - 1;
    const QPoint corners[] = {{0, 0}, {r, 0}, {r, b}, {0, b}};
    return corners[index];
}

// The browser on a folder of the animation "a.gif" and a photo "b.jpg".
TFormPreViews &showAnimation(BrowserFixture &fixture, const QTemporaryDir &folder)
{
    const QDir dir(folder.path());
    BrowserFixture::writeFile(dir.filePath(QStringLiteral("a.gif")), threeFrames());
    BrowserFixture::writeFile(
        dir.filePath(QStringLiteral("b.jpg")), BrowserFixture::pictureBytes(kSize, "jpg"));
    TFormPreViews &browser = fixture.open(0);
    BrowserFixture::layOut(browser);
    if (browser.DirectoryListBox1->setDirectory(folder.path()))
        fixture.settle();
    return browser;
}
} // namespace

class TstAnimation : public QObject {
    Q_OBJECT
private slots:
    void framesInOrder_data();
    void framesInOrder();
    void fullScreenFollows();
    void stopsWhenLeft_data();
    void stopsWhenLeft();
};

void TstAnimation::framesInOrder_data()
{
    QTest::addColumn<SpeedButton * TForm1::*>("turn");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colourCorner"); // where the frame's colour is seen
    QTest::addColumn<int>("clearCorner"); // where it is transparent
    QTest::newRow("upright") << static_cast<SpeedButton * TForm1::*>(nullptr) << kSize << 0 << 1;
    QTest::newRow("turned right") << &TForm1::SpeedButton4 << kSize.transposed() << 0 << 3;
    QTest::newRow("turned over") << &TForm1::SpeedButton5 << kSize << 1 << 0;
    QTest::newRow("turned left") << &TForm1::SpeedButton6 << kSize.transposed() << 3 << 0;
}

void TstAnimation::framesInOrder()
{
    QFETCH(SpeedButton * TForm1::*, turn);
    QFETCH(QSize, size);
    QFETCH(int, colourCorner);
    QFETCH(int, clearCorner);
    BrowserFixture fixture;
    QTemporaryDir folder;
    TFormPreViews &browser = showAnimation(fixture, folder);
    QCOMPARE(browser.ListBox1->currentRow(), 0);
    if (turn)
        fixture.form->SpeedButton6Click(fixture.form.get()->*turn);
    const QRect place = browser.Image1->geometry();
    QVERIFY(browser.AnimationTimer);

    // The first frame stays its 30 ms; 10 ms is too short to be meant and
    // stays 100 ms; after the last the first comes again.
    const QList<std::pair<int, int>> plays {{1, 70}, {2, 100}, {0, 30}, {1, 70}};
    QCOMPARE(browser.AnimationFrameDelay, 30);
    for (const auto &[colour, delay] : plays) {
        QVERIFY(browser.AnimationTimer->isActive());
        browser.AnimationTimerTimer();
        const QImage shown = browser.Image1->picture().image;
        QCOMPARE(shown.size(), size);
        QCOMPARE(shown.pixel(corner(shown, colourCorner)), kColours[colour]);
        QCOMPARE(qAlpha(shown.pixel(corner(shown, clearCorner))), 0);
        QCOMPARE(browser.AnimationFrameDelay, delay);
        QCOMPARE(browser.Image1->geometry(), place);
    }
    QVERIFY(fixture.box->shown().isEmpty());
}

void TstAnimation::fullScreenFollows()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    TFormPreViews &browser = showAnimation(fixture, folder);
    browser.FullScreen1Click(nullptr);
    QVERIFY(browser.FullScreen);
    browser.AnimationTimerTimer();
    const QImage shown = browser.FullScreen->Image1->picture().image;
    QCOMPARE(shown.pixel(0, 0), kColours[1]);
    browser.LeaveFullScreen();
}

void TstAnimation::stopsWhenLeft_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("a step to a photo") << 0;
    QTest::newRow("slides") << 1;
    QTest::newRow("panorama") << 2;
    QTest::newRow("the view emptied") << 3;
}

void TstAnimation::stopsWhenLeft()
{
    QFETCH(int, way);
    BrowserFixture fixture;
    QTemporaryDir folder;
    TFormPreViews &browser = showAnimation(fixture, folder);
    QVERIFY(browser.AnimationTimer && browser.AnimationTimer->isActive());
    browser.AnimationTimerTimer();
    switch (way) {
    case 0:
        QVERIFY(browser.Step(1));
        break;
    case 1:
        fixture.form->SpeedButton2Click(nullptr);
        break;
    case 2:
        fixture.form->SpeedButton12Click(nullptr);
        break;
    default:
        browser.ClearView();
        break;
    }
    fixture.settle();
    QVERIFY(!browser.AnimationTimer->isActive());
    QCOMPARE(browser.AnimationFrameDelay, 0);
    // A tick that was on its way changes nothing.
    const qint64 shown = browser.Image1->picture().image.cacheKey();
    browser.AnimationTimerTimer();
    QCOMPARE(browser.Image1->picture().image.cacheKey(), shown);
    QVERIFY(fixture.box->shown().isEmpty());
}

QTEST_MAIN(TstAnimation)
#include "tst_animation.moc"
