// A zoomed picture: the ladder of √2 steps, the point under the pointer
// kept, the picture placed in its room, and how its pixels are drawn at
// each scale.
#include "support/areaaverage.h"
#include "widgets/picturecontrol.h"
#include "widgets/picturezoom.h"
#include "widgets/zoomview.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {
// These tests check zooming in two layers: the arithmetic for scale, origin and keys by itself,
// then the pixels a control paints for a given view. A scale is device pixels per photo pixel, and
// an origin is the place of the photo's top left corner in logical pixels. The painting tests make
// a picture, hand it with a view to a control that is never shown, render that into an image and
// compare with the source pixels or an averaged reference. Seeded noise makes a shift of one pixel
// visible.
const double kRoot2 = std::sqrt(2.0);

// The same seed gives the same picture on each run, so a failure can be repeated. The top byte is
// forced to opaque and the random bits fill the three colour channels.
QImage noise(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// Paints at once into an image, without a window on screen. The fill matters because a new QImage
// holds undefined pixels and the flags leave out the window background.
QImage rendered(PictureControl &control)
{
    QImage image(control.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The unused byte of a 32-bit pixel is set to opaque before storing, so colours from different
// images compare by their colour channels alone.
QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            colours.insert(line[x] | 0xff000000u);
    }
    return colours;
}

// A control of `room` showing `picture` as a photo of `photo` at `view`.
std::unique_ptr<PictureControl> zoomed(
    const QImage &picture, QSize photo, QSize room, const ZoomView &view)
{
    auto control = std::make_unique<PictureControl>();
    control->Stretch = true;
    control->resize(room);
    control->setPicture(picture);
    // The picture goes in before the zoom, since a picture of another size ends a zoom. The photo
    // size is passed separately because the picture may be a reduced copy of the photo.
    control->setZoom(view, photo);
    return control;
}
} // namespace

// The first four tests call the zoom functions directly with rows of numbers; the others go
// through a control and judge what it paints.
class TstZoomView : public QObject {
    Q_OBJECT
private slots:
    void ladder_data();
    void ladder();
    void pointUnderTheAnchorStays_data();
    void pointUnderTheAnchorStays();
    void placing_data();
    void placing();
    void keys_data();
    void keys();

    void hundredPercentIsPixelForPixel();
    void pastTwoHundredPercentPixelsAreSquares_data();
    void pastTwoHundredPercentPixelsAreSquares();
    void betweenIsSmooth();
    void belowHundredPercentIsAveraged();
    void detailIsDrawnInThePicturesPlace();
    void anotherPictureEndsTheZoomAFrameKeepsIt();
};

void TstZoomView::ladder_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("expected");
    QTest::newRow("100 % up") << 1.0 << 1 << kRoot2;
    QTest::newRow("100 % down") << 1.0 << -1 << 1 / kRoot2;
    // A fitted scale may lie between stops. 0.26 sits between 0.25 and about 0.354, so a step up
    // goes to 0.354 and a step down to 0.25: the first step ends on the ladder, not at 0.26 times
    // √2.
    QTest::newRow("fitted 26 % up to the next stop") << 0.26 << 1 << 0.5 / kRoot2;
    QTest::newRow("fitted 26 % down") << 0.26 << -1 << 0.25;
    QTest::newRow("two notches from 50 %") << 0.5 << 2 << 1.0;
    // Repeated multiplying leaves tiny rounding errors. A scale off a stop by one part in 10¹²
    // must neither lose nor gain a step.
    QTest::newRow("a hair past 141 %") << kRoot2 * (1 + 1e-12) << 1 << 2.0;
    QTest::newRow("a hair below 200 %") << 2 * (1 - 1e-12) << -1 << kRoot2;
    QTest::newRow("to 800 %") << 4.0 << 2 << 8.0;
}

void TstZoomView::ladder()
{
    QFETCH(double, scale);
    QFETCH(int, steps);
    QFETCH(double, expected);
    QVERIFY2(std::abs(zoomview::stepped(scale, steps) - expected) < 1e-9,
        qPrintable(QString::number(zoomview::stepped(scale, steps))));
}

void TstZoomView::pointUnderTheAnchorStays_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<double>("dpr");
    QTest::newRow("in, top left corner") << 0.3 << 0.5 / kRoot2 << QPointF(3, 4) << 1.0;
    QTest::newRow("in, bottom right") << 1.0 << 8.0 << QPointF(990, 700) << 1.0;
    QTest::newRow("out") << 2.0 << 1.0 << QPointF(200, 100) << 1.0;
    QTest::newRow("HiDPI 1.5") << 0.7 << 2.0 << QPointF(123.5, 77.25) << 1.5;
    QTest::newRow("HiDPI 2") << 0.25 << 32.0 << QPointF(10, 600) << 2.0;
}

void TstZoomView::pointUnderTheAnchorStays()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QPointF, anchor);
    QFETCH(double, dpr);
    const ZoomView before {from, QPointF(-40.5, 12)};
    const ZoomView after = zoomview::zoomedAt(before, to, anchor, dpr);
    QCOMPARE(after.scale, to);
    // Turns the anchor back into photo coordinates: logical distance from the corner, times the
    // pixel ratio, over the scale. In the row "out" that is (240.5, 88) / 2 = (120.25, 44), so at
    // scale 1 the new corner must be at (79.75, 56). That leaves a gap at the left and the top,
    // which is for the placing step to settle.
    const QPointF photoBefore = (anchor - before.origin) * dpr / before.scale;
    const QPointF photoAfter = (anchor - after.origin) * dpr / after.scale;
    QVERIFY2((photoBefore - photoAfter).manhattanLength() < 1e-9,
        qPrintable(QStringLiteral("%1,%2 became %3,%4")
                       .arg(photoBefore.x())
                       .arg(photoBefore.y())
                       .arg(photoAfter.x())
                       .arg(photoAfter.y())));
}

void TstZoomView::placing_data()
{
    QTest::addColumn<ZoomView>("view");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<QPointF>("expected");
    // In a room of 200 x 100.
    QTest::newRow("smaller: centred")
        << ZoomView {1.0, QPointF(-70, 90)} << QSize(100, 50) << 1.0 << QPointF(50, 25);
    // An enlarged photo that overfills the room must not be dragged inwards: a corner at (10, 5)
    // is pulled back to (0, 0).
    QTest::newRow("larger: no gap at the left or the top")
        << ZoomView {1.0, QPointF(10, 5)} << QSize(1000, 500) << 1.0 << QPointF(0, 0);
    // The furthest the corner may go is room minus photo: 200 - 1000 = -800 across and 100 - 500 =
    // -400 down.
    QTest::newRow("larger: no gap at the right or the bottom")
        << ZoomView {1.0, QPointF(-950, -450)} << QSize(1000, 500) << 1.0 << QPointF(-800, -400);
    // The axes are handled separately. The height is 20 x 2 = 40, so the strip is centred at (100
    // - 40) / 2 = 30, while the width of 6000 overfills the room and -300 is within its limits.
    QTest::newRow("wide strip: centred up and down, kept across")
        << ZoomView {2.0, QPointF(-300, 0)} << QSize(3000, 20) << 1.0 << QPointF(-300, 30);
    // The corner is rounded in device pixels and then divided back: -100.1 x 1.5 = -150.15 becomes
    // -150, and -50.5 x 1.5 = -75.75 becomes -76.
    QTest::newRow("corner on a device pixel at 1.5")
        << ZoomView {3.0, QPointF(-100.1, -50.5)} << QSize(1000, 500) << 1.5
        << QPointF(-150.0 / 1.5, -76.0 / 1.5);
}

void TstZoomView::placing()
{
    QFETCH(ZoomView, view);
    QFETCH(QSize, photo);
    QFETCH(double, dpr);
    QFETCH(QPointF, expected);
    const ZoomView placed = zoomview::placed(view, photo, QSizeF(200, 100), dpr);
    // Placing may move the picture but must not alter its scale.
    QCOMPARE(placed.scale, view.scale);
    QVERIFY2((placed.origin - expected).manhattanLength() < 1e-9,
        qPrintable(QStringLiteral("%1,%2").arg(placed.origin.x()).arg(placed.origin.y())));
}

void TstZoomView::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<ZoomCommand>("expected");
    // Table cells must match the column's type exactly, so the plain case is held as a flag set as
    // well.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("+") << int(Qt::Key_Plus) << none << ZoomCommand::In;
    // With Shift held, the key arrives as plus and not as equals, so Shift must not block the
    // command.
    QTest::newRow("Shift+=") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                             << ZoomCommand::In;
    QTest::newRow("=") << int(Qt::Key_Equal) << none << ZoomCommand::In;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                              << ZoomCommand::In;
    QTest::newRow("-") << int(Qt::Key_Minus) << none << ZoomCommand::Out;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                              << ZoomCommand::Out;
    QTest::newRow("0") << int(Qt::Key_0) << none << ZoomCommand::Fit;
    QTest::newRow("keypad /") << int(Qt::Key_Slash) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                              << ZoomCommand::Fit;
    QTest::newRow("1") << int(Qt::Key_1) << none << ZoomCommand::Actual;
    QTest::newRow("2") << int(Qt::Key_2) << none << ZoomCommand::Double;
    // Alt and Ctrl take a digit out of the zoom keys, while Shift and the keypad flag are
    // tolerated in the rows above.
    QTest::newRow("Alt+1 is a JPEG scale")
        << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::AltModifier) << ZoomCommand::None;
    QTest::newRow("Ctrl+2") << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << ZoomCommand::None;
    QTest::newRow("3") << int(Qt::Key_3) << none << ZoomCommand::None;
}

void TstZoomView::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(ZoomCommand, expected);
    QCOMPARE(zoomCommandFor(key, modifiers), expected);
}

void TstZoomView::hundredPercentIsPixelForPixel()
{
    const QImage photo = noise(QSize(200, 150), 7);
    // A corner at (-37, -21) puts photo pixel (37, 21) at the control's top left, so the paint
    // must equal that cut-out exactly, with no blending.
    const auto control = zoomed(photo, photo.size(), QSize(64, 48), {1.0, QPointF(-37, -21)});
    const QImage drawn = rendered(*control);
    QCOMPARE(drawn, photo.copy(37, 21, 64, 48));
}

void TstZoomView::pastTwoHundredPercentPixelsAreSquares_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("200 %") << 2.0;
    QTest::newRow("283 %") << 2 * kRoot2;
    QTest::newRow("800 %") << 8.0;
    QTest::newRow("3200 %") << 32.0;
}

void TstZoomView::pastTwoHundredPercentPixelsAreSquares()
{
    QFETCH(double, scale);
    // At 200 %, the tightest row, the 35 x 27 pixels left after the offset cover 70 x 54, enough
    // for the room of 60 x 50.
    const QImage photo = noise(QSize(40, 30), 11);
    const QPointF origin(-5 * scale, -3 * scale); // photo pixel (5, 3) at the corner
    // The photo covers the whole room at every scale, so no background shows.
    const auto control = zoomed(photo, photo.size(), QSize(60, 50), {scale, origin});
    const QImage drawn = rendered(*control);
    // Nothing but the photo's own colours, each drawn where nearest-neighbour
    // puts it.
    QVERIFY(coloursOf(photo).contains(coloursOf(drawn)));
    for (const QPoint at : {QPoint(0, 0), QPoint(31, 23), QPoint(59, 49)}) {
        // The centre of a screen pixel decides its source. At scale 8, (31, 23) gives 31.5 / 8 =
        // 3.9 and 23.5 / 8 = 2.9, cut to 3 and 2, so photo pixel (8, 5) must show there.
        const QPoint source(int((at.x() + 0.5) / scale) + 5, int((at.y() + 0.5) / scale) + 3);
        QCOMPARE(drawn.pixel(at), photo.pixel(source));
    }
}

void TstZoomView::betweenIsSmooth()
{
    const QImage photo = noise(QSize(40, 30), 13);
    // At 141 % the photo covers about 56 x 42, more than the room. Otherwise the black background
    // could pass for a blended colour and the check would prove nothing.
    const auto control = zoomed(photo, photo.size(), QSize(50, 40), {kRoot2, QPointF(0, 0)});
    // Enlarged by less than two, neighbours are blended, not doubled.
    const QSet<QRgb> drawn = coloursOf(rendered(*control));
    QVERIFY(!coloursOf(photo).contains(drawn));
}

void TstZoomView::belowHundredPercentIsAveraged()
{
    // At 71 % the zone plate's outer rings are finer than the screen's
    // pixels: sampled they alias, averaged they fade to grey.
    const QImage plate = zonePlate(QSize(2400, 1800));
    const QSize room(600, 450);
    const auto control = zoomed(plate, plate.size(), room, {1 / kRoot2, QPointF(0, 0)});
    // 2400 / √2 is about 1697.1 and 1800 / √2 about 1272.8, rounded to whole pixels.
    const QSize scaled(1697, 1273);
    // The whole plate is averaged first and the visible corner cut from it afterwards, so that the
    // averaging cells follow the scale and not the size of the room.
    const std::vector<double> whole = boxDownscale(plate, scaled);
    std::vector<double> inSight;
    for (int y = 0; y < room.height(); ++y)
        for (int x = 0; x < room.width(); ++x)
            inSight.push_back(whole[std::size_t(y) * std::size_t(scaled.width()) + std::size_t(x)]);

    // The first paint samples the picture while a worker averages it.
    const double sampled = psnr(rendered(*control), inSight);
    // Renders afresh on each poll until the worker's result is in use. Asking for a gain of 10 dB
    // over the first paint avoids tying the test to an absolute quality.
    QTRY_VERIFY_WITH_TIMEOUT(psnr(rendered(*control), inSight) > sampled + 10.0, 60000);
    qInfo("zone plate at 71 %%: sampled %.1f dB, averaged %.1f dB", sampled,
        psnr(rendered(*control), inSight));
}

void TstZoomView::detailIsDrawnInThePicturesPlace()
{
    const QImage photo = noise(QSize(400, 320), 17);
    const QImage eighth
        = photo.scaled(QSize(50, 40), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The view is given in terms of the 400 x 320 photo, so at 100 % one pixel of the 50 x 40
    // picture has to cover 8 x 8 on screen.
    const auto control = zoomed(eighth, photo.size(), QSize(64, 48), {1.0, QPointF(-100, -60)});
    // Until the detail comes, the eighth is enlarged: not the photo's pixels.
    QVERIFY(rendered(*control) != photo.copy(100, 60, 64, 48));
    control->setDetail(photo);
    // Detail of the photo's full size takes over the drawing under the same view, and the result
    // is exact to the pixel.
    QCOMPARE(rendered(*control), photo.copy(100, 60, 64, 48));
    // The picture given stays the one shown: saving it is unchanged.
    QCOMPARE(control->picture().image.cacheKey(), eighth.cacheKey());
}

void TstZoomView::anotherPictureEndsTheZoomAFrameKeepsIt()
{
    const QImage frame = noise(QSize(40, 30), 19);
    const auto control = zoomed(frame, frame.size(), QSize(64, 48), {4.0, QPointF(-8, -8)});
    control->setDetail(noise(QSize(40, 30), 23));
    // Attached after the zoom was set, so the count covers just the picture changes below.
    QSignalSpy changed(control.get(), &PictureControl::zoomChanged);

    control->setPicture(noise(QSize(40, 30), 29)); // the next frame of an animation
    QVERIFY(control->zoom());
    // The detail belonged to the previous frame and would cover the new one, so it goes even
    // though the zoom stays.
    QVERIFY(control->detail().isNull());
    QCOMPARE(changed.count(), 0);

    // One pixel wider is enough to count as another picture: the zoom ends and is reported once.
    control->setPicture(noise(QSize(41, 30), 31));
    QVERIFY(!control->zoom());
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TstZoomView)
#include "tst_zoomview.moc"
