// On a screen of two device pixels to the logical one: the fitted view, the
// zoom and the slides are scaled to the device pixels they cover.
#include "support/areaaverage.h"
#include "support/browserfixture.h"
#include "support/jpegfiles.h"
#include "widgets/picturecontrol.h"
#include "widgets/picturezoom.h"

#include "widgets/folderlist.h"

#include <QListWidget>
#include <QTest>

namespace {
// The control as the screen shows it, at its device pixels.
QImage onScreen(PictureControl &control)
{
    return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TstHidpiView : public QObject {
    Q_OBJECT
public:
    // Before the application exists, so every window has the ratio.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "2"); }

private slots:
    void screenHasTwoDevicePixelsALogicalOne();
    void fittedViewIsAveragedToDevicePixels();
    void hundredPercentIsOneDevicePixel();
    void slidesAreReadAtDevicePixels();
};

void TstHidpiView::screenHasTwoDevicePixelsALogicalOne()
{
    PictureControl control;
    QCOMPARE(control.devicePixelRatioF(), 2.0);
}

void TstHidpiView::fittedViewIsAveragedToDevicePixels()
{
    // 2400 x 1800 fitted into 300 x 225 logical pixels covers 600 x 450
    // device pixels: averaged to those, not to 300 x 225 and enlarged.
    const QImage plate = zonePlate(QSize(2400, 1800));
    PictureControl control;
    control.Stretch = true;
    control.resize(300, 225);
    control.setPicture(plate);
    const std::vector<double> reference = boxDownscale(plate, QSize(600, 450));
    QTRY_VERIFY_WITH_TIMEOUT(psnr(onScreen(control), reference) >= 20.0, 60000);
    QCOMPARE(onScreen(control).size(), QSize(600, 450));

    // What drawing at logical pixels would give, for comparison.
    const std::vector<double> logical = boxDownscale(plate, QSize(300, 225));
    QImage enlarged(300, 225, QImage::Format_RGB32);
    for (int y = 0; y < 225; ++y)
        for (int x = 0; x < 300; ++x) {
            const int v = int(logical[std::size_t(y) * 300 + std::size_t(x)] + 0.5);
            enlarged.setPixel(x, y, qRgb(v, v, v));
        }
    const double soft = psnr(
        enlarged.scaled(600, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), reference);
    const double sharp = psnr(onScreen(control), reference);
    qInfo("at device pixels %.1f dB, at logical pixels enlarged %.1f dB", sharp, soft);
    QVERIFY(sharp > soft + 3.0);
}

void TstHidpiView::hundredPercentIsOneDevicePixel()
{
    QImage photo(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 2, y * 2, (x * 7 + y * 13) % 256));
    QWidget parent;
    parent.resize(100, 80);
    auto *control = new PictureControl(&parent);
    control->Stretch = true;
    control->setGeometry(10, 10, 40, 30);
    control->setPicture(photo);
    PictureZoom zoom(
        control, {[] { return QRect(0, 0, 100, 80); }, [&photo] { return photo.size(); }, [] {}});
    zoom.zoomTo(1.0);
    QCOMPARE(zoom.percent(), 100);
    // 120 x 90 photo pixels in a room of 200 x 160 device pixels: centred,
    // one to one.
    const QImage drawn = onScreen(*control);
    QCOMPARE(drawn.size(), QSize(200, 160));
    QImage shown = drawn.copy(40, 35, 120, 90);
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown, photo);
}

void TstHidpiView::slidesAreReadAtDevicePixels()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    for (int i = 0; i < 3; ++i)
        QVERIFY(detailedPicture(QSize(2400, 1800))
                    .save(QDir(folder.path()).filePath(QStringLiteral("p%1.jpg").arg(i))));
    TFormPreViews &browser = fixture.open(1);
    BrowserFixture::layOut(browser);
    QList<QSize> asked;
    browser.loadSlide = [&asked, read = browser.loadSlide](
                            const QString &file, QSize size, const SlideReading &how) {
        asked.append(size);
        return read(file, size, how);
    };
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    fixture.settle();
    const PictureControl *slide = browser.SlideImages[0];
    QVERIFY(slide && !slide->isHidden());
    QVERIFY(!asked.isEmpty());
    // Asked for, and given, the device pixels of the slide's place.
    for (const QSize size : asked)
        QCOMPARE(size, slide->size() * 2);
    const QSize picture = slide->picture().image.size();
    QCOMPARE(picture, QSize(2400, 1800).scaled(slide->size() * 2, Qt::KeepAspectRatio));
}

QTEST_MAIN(TstHidpiView)
#include "tst_hidpiview.moc"
