// A picture fitted into a smaller control: drawn from a copy averaged down
// once, so fine detail shows without moiré; a smaller picture as before.
#include "widgets/picturecontrol.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <vector>

namespace {
// A radial chirp: rings whose frequency grows with the distance from the
// centre up to half a cycle per pixel in the corners, so every coarser
// sampling of it aliases.
QImage zonePlate(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const double cx = size.width() / 2.0;
    const double cy = size.height() / 2.0;
    const double corner = std::hypot(cx, cy);
    const double k = M_PI / 2.0 / corner; // d(k r^2)/dr / 2pi = 1/2 at the corner
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const int v = int(std::lround(127.5 + 127.5 * std::cos(k * (dx * dx + dy * dy))));
            row[x] = qRgb(v, v, v);
        }
    }
    return image;
}

// Weights of the source pixels that target pixel `i` covers, when `from`
// pixels are averaged into `to`.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Span> boxSpans(int from, int to)
{
    std::vector<Span> spans(static_cast<std::size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = (i + 1) * step;
        Span &span = spans[std::size_t(i)];
        span.first = int(std::floor(begin));
        for (int j = span.first; j < from && j < end; ++j)
            span.weights.push_back((std::min(end, j + 1.0) - std::max(begin, double(j))) / step);
    }
    return spans;
}

// The exact area average of a grey picture: every target pixel is the mean
// of the source area it covers, partly covered pixels in part.
std::vector<double> boxDownscale(const QImage &source, QSize size)
{
    const auto columns = boxSpans(source.width(), size.width());
    const auto rows = boxSpans(source.height(), size.height());
    std::vector<double> across(std::size_t(source.height()) * std::size_t(size.width()));
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Span &span = columns[std::size_t(x)];
            double sum = 0;
            for (std::size_t j = 0; j < span.weights.size(); ++j)
                sum += span.weights[j] * qRed(line[span.first + int(j)]);
            across[std::size_t(y) * std::size_t(size.width()) + std::size_t(x)] = sum;
        }
    }
    std::vector<double> result(std::size_t(size.width()) * std::size_t(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const Span &span = rows[std::size_t(y)];
        for (int x = 0; x < size.width(); ++x) {
            double sum = 0;
            for (std::size_t j = 0; j < span.weights.size(); ++j)
                sum += span.weights[j]
                    * across[std::size_t(span.first + int(j)) * std::size_t(size.width())
                        + std::size_t(x)];
            result[std::size_t(y) * std::size_t(size.width()) + std::size_t(x)] = sum;
        }
    }
    return result;
}

// Peak signal-to-noise ratio of every channel of `drawn` against a grey
// reference, in decibels.
double psnr(const QImage &drawn, const std::vector<double> &reference)
{
    const QImage rgb = drawn.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const double want
                = reference[std::size_t(y) * std::size_t(rgb.width()) + std::size_t(x)];
            for (const int got : {qRed(line[x]), qGreen(line[x]), qBlue(line[x])})
                squares += (got - want) * (got - want);
        }
    }
    const double mse = squares / (3.0 * rgb.width() * rgb.height());
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// What the control draws, in a known format, without its background.
QImage rendered(PictureControl &control)
{
    QImage image(control.size(), QImage::Format_RGB32);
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
    const QSize fitted(933, 700);
    const std::vector<double> reference = boxDownscale(plate, fitted);

    PictureControl control;
    control.Stretch = true;
    control.resize(fitted);
    control.setPicture(plate);
    QSignalSpy ready(&control, &PictureControl::fittedCopyReady);

    // The first paint asks for the copy and meanwhile samples the picture.
    const double sampled = psnr(rendered(control), reference);
    QVERIFY(ready.wait(60000));
    const double smooth = psnr(rendered(control), reference);
    qInfo(
        "zone plate 4800x3600 at 933x700: sampled %.1f dB, averaged copy %.1f dB", sampled, smooth);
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
    control.resize(smaller);
    const std::vector<double> reference = boxDownscale(plate, smaller);
    const double sampled = psnr(rendered(control), reference);
    QVERIFY(ready.wait(60000));
    const double smooth = psnr(rendered(control), reference);
    QVERIFY2(smooth >= 20.0, qPrintable(QString::number(smooth)));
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
    control.setPicture(flat);
    rendered(control); // asks for the flat picture's copy

    // The first copy delivered must be the flat one; the zone plate's, if
    // it was made at all, never shows.
    QVERIFY(ready.wait(60000));
    const QImage drawn = rendered(control);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (std::abs(qRed(line[x]) - 200) > 1 || std::abs(qGreen(line[x]) - 40) > 1
                || std::abs(qBlue(line[x]) - 90) > 1)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(line[x], 8, 16, QLatin1Char('0'))));
        }
    }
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
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(control.pictureRect(), picture);
    }
    QCOMPARE(rendered(control), expected);
    QCoreApplication::processEvents();
    QCOMPARE(rendered(control), expected);
    QCOMPARE(ready.count(), 0);

    QCOMPARE(control.picture().image.cacheKey(), picture.cacheKey());
    QCOMPARE(control.picture().image, original);
}

QTEST_MAIN(TstFittedView)
#include "tst_fittedview.moc"
