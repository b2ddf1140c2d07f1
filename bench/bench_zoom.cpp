// Times zooming through the real window, from the event through the zoom's
// handlers until the picture is painted, each against one bare
// libjpeg-turbo decode of the same photo at full size in the same run:
// Ctrl+wheel notch by notch from the fitted view to 800 %, and the key 1 on a
// photo shown at 1/8 until its full-size pixels are drawn. Then, at a device
// pixel ratio of 2, how close the fitted view comes to the photo averaged
// exactly down to its device pixels.
#include "benchsupport.h"
#include "support/areaaverage.h"

#include "app/main.h"
#include "browser/preview.h"
#include "widgets/picturecontrol.h"
#include "widgets/picturezoom.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {
constexpr int kRuns = 5;
constexpr int kDetailRuns = 5;
constexpr int kMostPercent = 800;
constexpr double kLeastPsnr = 38.0;
const QRect kWindow(0, 0, 1920, 1080);
const char kHiDpiArgument[] = "--hidpi";

// The window on `folder`, its photos shown at full size, not read scaled.
bool showAtFullSize(TForm1 &form, const QString &folder)
{
    form.FormCreate();
    form.ThumbCache = false;
    form.WriteSettingInt(QStringLiteral("compres"), 0);
    return showOnFolder(form, folder, kWindow);
}

// Counts the paints of a picture, and those drawn while it held its detail.
class PaintWatch : public QObject {
public:
    int paints = 0;
    int detailedPaints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (!static_cast<PictureControl *>(watched)->detail().isNull())
                ++detailedPaints;
        }
        return false;
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A third of the way into the part of the picture in sight, in its coordinates.
QPointF pointOnPicture(const PictureControl &picture)
{
    const QRect seen = picture.pictureRect() & picture.rect();
    return QPointF(seen.left() + seen.width() / 3.0, seen.top() + seen.height() / 3.0);
}

void fitAgain(TFormPreViews &browser)
{
    QTest::keyClick(browser.Image1, Qt::Key_0);
    waitUntilIdle(browser);
    QTest::qWait(100);
}

// Ctrl+wheel, a notch at a time, from the fitted view to 800 %: each notch
// from the event until the picture is painted. A copy averaged down on a
// worker afterwards is let finish before the next notch, uncounted. The
// times by the percent each notch reached; false if a notch did not zoom.
bool zoomInByNotches(TFormPreViews &browser, std::map<int, std::vector<double>> &notches)
{
    PictureControl &picture = *browser.Image1;
    PaintWatch watch;
    picture.installEventFilter(&watch);
    bool zoomed = true;
    while (zoomed && browser.pictureZoom->percent() < kMostPercent) {
        const QPointF at = pointOnPicture(picture);
        QWheelEvent wheel(at, picture.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        const auto before = picture.zoom();
        const int paints = watch.paints;
        QElapsedTimer clock;
        clock.start();
        QApplication::sendEvent(&picture, &wheel);
        zoomed = picture.zoom() != before && waitFor([&] { return watch.paints > paints; }, 10000);
        const double ms = msSince(clock);
        if (zoomed)
            notches[browser.pictureZoom->percent()].push_back(ms);
        if (browser.pictureZoom->percent() < 100)
            waitFor([&] { return watch.paints > paints + 1; }, 3000);
        QCoreApplication::processEvents();
    }
    picture.removeEventFilter(&watch);
    if (!zoomed)
        std::printf("a notch of the wheel did not zoom the picture\n");
    return zoomed;
}

// The key 1 on the photo shown at 1/8 until its full-size pixels are drawn;
// negative when they never come.
double detailFromKey(TFormPreViews &browser)
{
    PictureControl &picture = *browser.Image1;
    picture.setFocus();
    PaintWatch watch;
    picture.installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&picture, Qt::Key_1);
    const bool drawn = browser.pictureZoom->percent() == 100
        && waitFor([&] { return watch.detailedPaints > 0; }, 20000);
    const double ms = msSince(clock);
    picture.removeEventFilter(&watch);
    return drawn ? ms : -1;
}

// The photo shown afresh at 1/8, fitted, without the detail of a zoom before.
bool showAtEighth(TFormPreViews &browser)
{
    fitAgain(browser);
    // The same scale again would only refit the picture shown.
    browser.QuarterSize1->trigger();
    waitUntilIdle(browser);
    browser.EighthSize1->trigger();
    waitUntilIdle(browser);
    QTest::qWait(200);
    return !browser.Image1->zoom() && browser.Image1->detail().isNull();
}

double psnr(const QImage &a, const QImage &b)
{
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *one = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *other = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const double dr = qRed(one[x]) - qRed(other[x]);
            const double dg = qGreen(one[x]) - qGreen(other[x]);
            const double db = qBlue(one[x]) - qBlue(other[x]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    return mean > 0 ? 10 * std::log10(255.0 * 255.0 / mean) : 99.0;
}

// Shows a 12 MP photo fitted at a device pixel ratio of 2 and compares what
// the window draws with the photo averaged down to the same device pixels.
int hiDpiFittedView()
{
    const QSize size(4000, 3000);
    QTemporaryDir temporary;
    writePhotoFolder(temporary.path(), 1, size);
    const QString startDir = QDir::currentPath();
    TForm1 form;
    if (!showAtFullSize(form, temporary.path()))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    PictureControl &picture = *browser.Image1;
    const qreal dpr = picture.devicePixelRatioF();

    // Shown again, so the copy's arrival is seen from the start; the same
    // scale again would only refit the picture shown.
    browser.HalfSize1->trigger();
    waitUntilIdle(browser);
    bool ready = false;
    const auto connection
        = QObject::connect(&picture, &PictureControl::fittedCopyReady, [&ready] { ready = true; });
    browser.FullSize1->trigger();
    const bool copied = waitFor([&] { return ready; }, 20000);
    QObject::disconnect(connection);
    waitUntilIdle(browser);
    QTest::qWait(200);
    if (!copied || picture.picture().image.size() != size) {
        std::printf("the photo was not shown from its fitted copy\n");
        return 1;
    }

    const QImage grabbed = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect drawn = picture.pictureRect();
    const QRect device(QPoint(int(std::lround(drawn.x() * dpr)), int(std::lround(drawn.y() * dpr))),
        (QSizeF(drawn.size()) * dpr).toSize());
    if (grabbed.size() != (QSizeF(picture.size()) * dpr).toSize()
        || !grabbed.rect().contains(device)) {
        std::printf("the grab has %d x %d pixels, not the picture's device pixels\n",
            grabbed.width(), grabbed.height());
        return 1;
    }
    std::vector<unsigned char> buffer;
    bareDecode(fileBytes(QDir(temporary.path()).filePath(photoName(0))), 1, false, buffer);
    const QImage decoded(buffer.data(), size.width(), size.height(), QImage::Format_RGB32);
    const QImage reference = areaAverage(decoded, device.size());
    const double measured = psnr(grabbed.copy(device), reference);

    std::printf("%d x %d photo fitted in a %d x %d window at device pixel ratio %.0f; target "
                "PSNR >= %.0f dB\n",
        size.width(), size.height(), form.width(), form.height(), dpr, kLeastPsnr);
    std::printf("hidpi fitted view: PSNR %.1f dB (reference: area average to %d\u00d7%d device "
                "pixels), ratio %.2f\n",
        measured, device.width(), device.height(), kLeastPsnr / measured);
    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // The scale factor is read when the application starts, so the HiDPI
    // view is measured in a process of its own.
    const bool hiDpi = argc > 1 && qstrcmp(argv[1], kHiDpiArgument) == 0;
    if (hiDpi)
        qputenv("QT_SCALE_FACTOR", "2");
    const BenchEnvironment environment;
    QApplication application(argc, argv);
    if (hiDpi)
        return hiDpiFittedView();

    const QSize size(6000, 4000);
    QTemporaryDir temporary;
    writePhotoFolder(temporary.path(), 2, size);
    const QByteArray bytes = fileBytes(QDir(temporary.path()).filePath(photoName(0)));
    std::vector<unsigned char> buffer;

    const QString startDir = QDir::currentPath();
    TForm1 form;
    if (!showAtFullSize(form, temporary.path()))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    QTest::qWait(500);
    if (browser.Image1->picture().image.size() != size) {
        std::printf("the photo is not shown at full size\n");
        return 1;
    }

    // Wheel notches from the fitted view to 800 %; the first run warms up.
    std::map<int, std::vector<double>> notches;
    std::vector<double> bares;
    std::vector<double> notchTimes;
    for (int run = 0; run <= kRuns; ++run) {
        fitAgain(browser);
        bares.push_back(medianMs([&] { bareDecode(bytes, 1, false, buffer); }, 1));
        std::map<int, std::vector<double>> times;
        if (!zoomInByNotches(browser, times))
            return 1;
        if (run == 0)
            continue;
        for (const auto &[percent, ms] : times) {
            notches[percent].insert(notches[percent].end(), ms.begin(), ms.end());
            notchTimes.insert(notchTimes.end(), ms.begin(), ms.end());
        }
    }
    const double notch = median(notchTimes);
    const double bare = median(bares);

    // The key 1 on the photo shown at 1/8, until its full-size pixels are drawn.
    std::vector<double> details;
    std::vector<double> detailBares;
    for (int run = 0; run <= kDetailRuns; ++run) {
        if (!showAtEighth(browser)) {
            std::printf("the photo was not shown afresh at 1/8\n");
            return 1;
        }
        if (browser.Image1->picture().image.size() != size / 8) {
            std::printf("the photo is shown at %d x %d, not at 1/8\n",
                browser.Image1->picture().image.width(), browser.Image1->picture().image.height());
            return 1;
        }
        detailBares.push_back(medianMs([&] { bareDecode(bytes, 1, false, buffer); }, 1));
        const double ms = detailFromKey(browser);
        if (ms < 0) {
            std::printf("the full-size pixels were not drawn after the key 1\n");
            return 1;
        }
        if (run > 0)
            details.push_back(ms);
    }
    const double detail = median(details);
    const double detailBare = median(detailBares);

    std::printf("%d x %d photo in a %d x %d window, median of %d runs\n", size.width(),
        size.height(), form.width(), form.height(), kRuns);
    std::printf("notches by percent reached:");
    for (const auto &[percent, ms] : notches)
        std::printf(" %d%% %.1f", percent, median(ms));
    std::printf(" ms\n");
    std::printf("zoom step: median %.1f ms per notch, bare full decode %.1f ms, ratio %.2f\n",
        notch, bare, notch / bare);
    std::printf("zoom to detail: median %.1f ms from the key 1 at 1/8, bare full decode %.1f ms, "
                "ratio %.2f\n",
        detail, detailBare, detail / detailBare);
    std::fflush(stdout);
    form.close();
    QDir::setCurrent(startDir);

    QProcess hiDpiRun;
    hiDpiRun.setProcessChannelMode(QProcess::ForwardedChannels);
    hiDpiRun.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHiDpiArgument)});
    if (!hiDpiRun.waitForFinished(-1) || hiDpiRun.exitCode() != 0)
        return 1;
    return 0;
}
