/*
 * Supplies the benchmarks with repeatable test photos, a plain libjpeg-turbo decode to compare
 * against, timing helpers and the steps that drive the real window. Photos are written under
 * numbered names, and the bare decodes find them again by the same index. The waiting helpers run
 * the event loop on the calling thread until the browser's flags drop, so they belong on the
 * interface thread. A BenchEnvironment has to exist before the QApplication, because it sets
 * variables that Qt reads at start-up.
 */
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/jpegcodec.h"
#include "widgets/colorpanel.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>

#include <jpeglib.h>

#include <algorithm>

// The same size and seed give the same pixels, so runs stay comparable. The seed also sets the
// width of the diagonal bands: 42 gives 40, 43 gives 43.
QImage cameraLikePicture(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(seed);
    const int band = 40 + int(seed % 7) * 3;
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(noise.bounded(24));
            // Red and green wrap at 256, as 254 + 23 becomes 21; blue reaches at most 200 + 11 and
            // needs no mask.
            row[x] = qRgb((x * 255 / size.width() + n) & 0xff, (y * 255 / size.height() + n) & 0xff,
                ((x + y) / band % 2 ? 200 : 60) + n / 2);
        }
    }
    return image;
}

// The caller owns the buffer, so repeated decodes can reuse its memory. The standard error handler
// exits the process on a fatal error, so the bytes must be a readable JPEG.
void bareDecode(
    const QByteArray &bytes, int denominator, bool fastDct, std::vector<unsigned char> &buffer)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Output settings go between reading the header, which resets them to defaults, and starting
    // the decompression.
    cinfo.out_color_space = JCS_EXT_BGRA;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    if (fastDct)
        cinfo.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&cinfo);
    // The scaled size is known once decompression has started: 4000 x 3000 at 1/8 gives 500 x 375,
    // a stride of 2000 bytes.
    const std::size_t stride = std::size_t(cinfo.output_width) * 4;
    buffer.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buffer.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// Calls the work once more than `runs`, the first time untimed as a warm-up. `runs` must be at
// least 1; an even number yields the upper of the two middle times.
double medianMs(const std::function<void()> &work, int runs)
{
    std::vector<double> times;
    work();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString photoName(int index)
{
    return QStringLiteral("IMG_%1.JPG").arg(index, 4, 10, QLatin1Char('0'));
}

// Encodes at most five different pictures and repeats them, so picture 0 fills files 0, 5, 10 and
// so on. Returns the total bytes of all files.
qint64 writePhotoFolder(const QString &folder, int count, QSize size)
{
    constexpr int kPictures = 5;
    qint64 bytes = 0;
    for (int picture = 0; picture < kPictures && picture < count; ++picture) {
        const QByteArray jpeg = *encodeJpeg(cameraLikePicture(size, quint32(42 + picture)), 90);
        for (int i = picture; i < count; i += kPictures) {
            QFile file(QDir(folder).filePath(photoName(i)));
            file.open(QIODevice::WriteOnly);
            file.write(jpeg);
            bytes += jpeg.size();
        }
    }
    return bytes;
}

void bareDecodeFiles(const QString &folder, int first, int count, int denominator, bool fastDct)
{
    // Kept between calls so that later decodes need not allocate again; this makes the function
    // unfit for use from several threads at once.
    static std::vector<unsigned char> pixels;
    for (int i = first; i < first + count; ++i) {
        QFile file(QDir(folder).filePath(photoName(i)));
        file.open(QIODevice::ReadOnly);
        bareDecode(file.readAll(), denominator, fastDct, pixels);
    }
}

// The kernel gives the peak in kB, so 204800 becomes 200. Returns -1 where the line cannot be
// found.
double peakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// Writing 5 here makes Linux reset the peak to the current resident size, so call it just before
// the work to be measured.
void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

BenchEnvironment::BenchEnvironment()
{
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    // A platform chosen by the user is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void layOutBrowser(TFormPreViews &browser, QSize panel)
{
    browser.Panel->resize(panel);
    // Keeps the inner panel's width and leaves one pixel above and below: a height of 960 gives
    // 958.
    browser.Panel1->setGeometry(1, 1, browser.Panel1->width(), panel.height() - 2);
    browser.PanelResize(browser.Panel);
}

void waitForSlides(TFormPreViews &browser)
{
    while (browser.SlideBuildActive)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void waitUntilIdle(TFormPreViews &browser)
{
    while (browser.ModeSwitchPending || browser.SlideBuildActive)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Handles what was still queued when the flags dropped, so callers find that work done too.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool showOnFolder(TForm1 &form, const QString &folder, QRect place)
{
    // Stored before Alt+F opens the browser, so the folder is already in the settings by then.
    form.WriteSettingString(QStringLiteral("filedir"), folder);
    form.setGeometry(place);
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::printf("the window could not be shown\n");
        return false;
    }
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    if (!form.FormPreViews) {
        std::printf("the browser did not open\n");
        return false;
    }
    waitUntilIdle(*form.FormPreViews);
    return true;
}

// The browser must exist once the key is handled, as it is dereferenced for the wait.
double pressAndWait(TForm1 &form, Qt::Key key)
{
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&form, key, Qt::AltModifier);
    waitUntilIdle(*form.FormPreViews);
    return double(clock.nsecsElapsed()) / 1e6;
}

int slidesOnShow(const TFormPreViews &browser)
{
    return int(std::count_if(browser.SlideImages.begin(), browser.SlideImages.end(),
        [](const PictureControl *slide) { return slide && slide->isVisible(); }));
}

// Calls the button and timer handlers directly instead of waiting for them. The returned browser
// is reached through the form, so the form must outlive its use.
TFormPreViews &openInPhotoMode(TForm1 &form, const QString &folder)
{
    form.resize(1280, 900);
    form.show();
    form.SpeedButton1Click(nullptr);
    TFormPreViews &browser = *form.FormPreViews;
    browser.Timer1Timer(nullptr);
    browser.DirectoryListBox1->setDirectory(folder);
    QCoreApplication::processEvents();
    return browser;
}

void fillPanorama(TFormPreViews &browser, const QString &folder, QSize panel)
{
    // Slide size and navigator mode are set before the layout, and the layout before the folder
    // whose slides are awaited.
    browser.SlideSize = 4;
    browser.NavigatorMode = 3;
    layOutBrowser(browser, panel);
    browser.DirectoryListBox1->setDirectory(folder);
    waitForSlides(browser);
}

// Takes a copy to sort, leaving the caller's order alone. The list must not be empty; 1, 2, 3, 4
// gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    // Wakes the loop every 20 ms; without it the blocking wait below could sleep past the deadline
    // when no other event comes.
    QTimer tick;
    tick.start(20);
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
