// A picture fitted into a smaller control: drawn from a copy averaged down
// once, so fine detail shows without moiré; a smaller picture as before.
#include "support/areaaverage.h"
#include "widgets/picturecontrol.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {
// What the control draws, in a known format, without its background.
QImage rendered(PictureControl &control)
{
    QImage image(control.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels; black gives every place the control leaves unpainted a
    // known value.
    image.fill(Qt::black);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace

class TstFittedView : public QObject {
    Q_OBJECT
private slots:
    void zonePlateIsAveragedNotSampled();
    void followsTheControlsSize();
    void copyOfAReplacedPictureIsDropped();
    void pictureNotLargerIsDrawnAsBefore_data();
    void pictureNotLargerIsDrawnAsBefore();
};

void TstFittedView::zonePlateIsAveragedNotSampled()
{
    // 4800 x 3600 fitted into a 1000 x 700 window is 933 x 700.
    const QImage plate = zonePlate(QSize(4800, 3600));
    // The height decides the scale: 3600 / 700 is about 5.14, and 4800 / 5.14 is about 933.
    const QSize fitted(933, 700);
    const std::vector<double> reference = boxDownscale(plate, fitted);

    PictureControl control;
    control.Stretch = true;
    control.resize(fitted);
    control.setPicture(plate);
    // wait() counts only a signal that arrives while it runs, so the copy has to be delivered
    // through the event loop and not from within the paint.
    QSignalSpy ready(&control, &PictureControl::fittedCopyReady);

    // The first paint asks for the copy and meanwhile samples the picture.
    const double sampled = psnr(rendered(control), reference);
    QVERIFY(ready.wait(60000));
    const double smooth = psnr(rendered(control), reference);
    qInfo(
        "zone plate 4800x3600 at 933x700: sampled %.1f dB, averaged copy %.1f dB", sampled, smooth);
    // By the usual definition for 8-bit values, 20 dB is a root mean square error of 25.5 and 14
    // dB one of about 51, so the two drawings must lie clearly apart.
    QVERIFY2(smooth >= 20.0, qPrintable(QString::number(smooth)));
    QVERIFY2(sampled < 14.0, qPrintable(QString::number(sampled)));

    // The copy is only for drawing: the control still holds the picture given.
    QCOMPARE(control.picture().image.cacheKey(), plate.cacheKey());
    QCOMPARE(control.picture().image.size(), plate.size());
    QCOMPARE(control.picture().kind, Picture::Kind::Bitmap);
}

void TstFittedView::followsTheControlsSize()
{
    const QImage plate = zonePlate(QSize(2400, 1800));
    PictureControl control;
    control.Stretch = true;
    control.resize(600, 450);
    control.setPicture(plate);
    QSignalSpy ready(&control, &PictureControl::fittedCopyReady);
    rendered(control);
    QVERIFY(ready.wait(60000));

    const QSize smaller(300, 225);
    // The copy made for 600 x 450 no longer fits the control, so the next paint has to ask for one
    // of 300 x 225, an eighth of the picture's width instead of a quarter.
    control.resize(smaller);
    const std::vector<double> reference = boxDownscale(plate, smaller);
    const double sampled = psnr(rendered(control), reference);
    QVERIFY(ready.wait(60000));
    const double smooth = psnr(rendered(control), reference);
    QVERIFY2(smooth >= 20.0, qPrintable(QString::number(smooth)));
    // A margin, not a fixed ceiling as in the test above: 5 dB means an error about 1.8 times
    // smaller, whatever is drawn while the new copy is being made.
    QVERIFY2(smooth > sampled + 5.0, qPrintable(QStringLiteral("%1 %2").arg(sampled).arg(smooth)));
}

void TstFittedView::copyOfAReplacedPictureIsDropped()
{
    PictureControl control;
    control.Stretch = true;
    control.resize(933, 700);
    control.setPicture(zonePlate(QSize(4800, 3600)));
    QSignalSpy ready(&control, &PictureControl::fittedCopyReady);
    rendered(control); // asks for the zone plate's copy

    const QRgb colour = qRgb(200, 40, 90);
    QImage flat(4800, 3600, QImage::Format_RGB32);
    flat.fill(colour);
    // No events are handled between the two paints, so a finished zone plate copy cannot be
    // delivered before the picture changes.
    control.setPicture(flat);
    rendered(control); // asks for the flat picture's copy

    // The first copy delivered must be the flat one; the zone plate's, if
    // it was made at all, never shows.
    QVERIFY(ready.wait(60000));
    const QImage drawn = rendered(control);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            // Averaging a single colour gives that colour again; the tolerance of one step per
            // channel is for rounding.
            if (std::abs(qRed(line[x]) - 200) > 1 || std::abs(qGreen(line[x]) - 40) > 1
                || std::abs(qBlue(line[x]) - 90) > 1)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(line[x], 8, 16, QLatin1Char('0'))));
        }
    }
    // Gives a late delivery of the first copy the chance to show itself before the signals are
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(ready.count(), 1);
}

void TstFittedView::pictureNotLargerIsDrawnAsBefore_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QSize>("controlSize");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("center");

    QTest::newRow("stretched up") << QSize(200, 150) << QSize(400, 300) << true << true;
    QTest::newRow("slide of its place's size") << QSize(117, 84) << QSize(117, 84) << true << true;
    // Without stretching, the picture is cropped and not scaled down, so its being larger than the
    // control must not call for a copy.
    QTest::newRow("large, centred at its own size")
        << QSize(1600, 1200) << QSize(400, 300) << false << true;
    QTest::newRow("large, at the top left")
        << QSize(1600, 1200) << QSize(400, 300) << false << false;
}

void TstFittedView::pictureNotLargerIsDrawnAsBefore()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QSize, controlSize);
    QFETCH(bool, stretch);
    QFETCH(bool, center);

    const QImage picture = zonePlate(pictureSize);
    // A deep copy, since a plain assignment would share the pixels and could not serve as an
    // independent record of them.
    const QImage original = picture.copy();
    PictureControl control;
    control.Stretch = stretch;
    control.Center = center;
    control.resize(controlSize);
    control.setPicture(picture);
    QSignalSpy ready(&control, &PictureControl::fittedCopyReady);

    QImage expected(controlSize, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        // Draws straight from the full picture with the smooth hint, the result the control must
        // match pixel for pixel. The block ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(control.pictureRect(), picture);
    }
    QCOMPARE(rendered(control), expected);
    // The second drawing would differ if the first had asked for a copy and it arrived here.
    QCoreApplication::processEvents();
    QCOMPARE(rendered(control), expected);
    QCOMPARE(ready.count(), 0);

    // An equal cache key means the control still shares the very image it was given, not an equal
    // one made from it.
    QCOMPARE(control.picture().image.cacheKey(), picture.cacheKey());
    QCOMPARE(control.picture().image, original);
}

QTEST_MAIN(TstFittedView)
#include "tst_fittedview.moc"
