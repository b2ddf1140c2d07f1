// Times what the worker threads buy: a step to a picture read ahead, a
// panorama filled by the decoding threads, a slide of a progressive photo,
// and the longest stretch the interface thread is busy while slides fill,
// each next to bare libjpeg-turbo work on the same files in the same run.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "browser/readahead.h"
#include "imaging/slidepicture.h"
#include "support/jpegfiles.h"
#include "widgets/colorpanel.h"
#include "widgets/folderlist.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRuns = 3;

void report(const char *measure, double ours, double bare, const char *what = "bare decode")
{
    std::printf("%s: %.1f ms, %s: %.1f ms, ratio %.2f\n", measure, ours, what, bare, ours / bare);
}

// The longest time the interface thread works between two waits for events.
class StallMeter {
public:
    StallMeter()
    {
        auto *dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
            if (!busy) {
                busy = true;
                clock.start();
            }
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (busy && counting)
                longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
            busy = false;
        });
    }
    bool counting = false;
    double longest = 0;

private:
    QElapsedTimer clock;
    bool busy = false;
};
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);
    const QString startDir = QDir::currentPath();
    StallMeter stall;

    QTemporaryDir large;
    writePhotoFolder(large.path(), 3, QSize(6000, 4000));
    QTemporaryDir photos;
    writePhotoFolder(photos.path(), 150, QSize(4000, 3000));
    QTemporaryDir progressive;
    const QString progressivePath = QDir(progressive.path()).filePath(QStringLiteral("P.JPG"));
    {
        QFile file(progressivePath);
        file.open(QIODevice::WriteOnly);
        file.write(multiScanJpeg(cameraLikePicture(QSize(6000, 4000))));
    }
    std::printf("median of %d runs; %d decoding threads\n", kRuns, QThread::idealThreadCount());

    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // slides decoded every time, as measured before the cache
    form.SpeedButton1Click(nullptr);
    TFormPreViews &browser = *form.FormPreViews;
    browser.Timer1Timer(nullptr);
    browser.JpegScale = 0;
    layOutBrowser(browser, QSize(1910, 960));

    // A step in photo mode to a 24-megapixel photo read ahead.
    browser.DirectoryListBox1->setDirectory(large.path());
    std::vector<double> steps;
    for (int run = 0; run <= kRuns; ++run) {
        {
            const QSignalBlocker quiet(browser.ListBox1);
            browser.ListBox1->setCurrentRow(0);
        }
        browser.ListBox1Click(nullptr);
        browser.readNextAhead();
        browser.readAhead->waitForDone();
        QElapsedTimer clock;
        clock.start();
        form.SpeedButton8Click(nullptr);
        steps.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    steps.erase(steps.begin());
    std::sort(steps.begin(), steps.end());
    report("step after read-ahead", steps[steps.size() / 2],
        medianMs([&] { bareDecodeFiles(large.path(), 1, 1, 1, false); }, kRuns));

    // The panorama of 150 slides: smallest slides, no navigator.
    form.SpeedButton12Click(nullptr);
    browser.Timer1Timer(nullptr);
    fillPanorama(browser, photos.path(), QSize(1856, 500));
    const int capacity = browser.PanoramaColumns * browser.PanoramaRows;
    std::printf("panorama of %d x %d slides\n", browser.PanoramaColumns, browser.PanoramaRows);
    const double fill = medianMs(
        [&] {
            browser.Max1Click(nullptr);
            stall.counting = true;
            waitForSlides(browser);
            stall.counting = false;
        },
        kRuns);
    const double bareFill
        = medianMs([&] { bareDecodeFiles(photos.path(), 0, capacity, 8, true); }, kRuns);
    report("panorama fill 150x12MP", fill, bareFill, "serial bare decodes");
    report("ui stall", stall.longest, bareFill / capacity, "one bare 1/8 decode");

    // One slide of a 24-megapixel progressive photo.
    const double slide
        = medianMs([&] { readSlidePicture(progressivePath, QSize(137, 101)); }, kRuns);
    const double bareSlide = medianMs(
        [&] {
            static std::vector<unsigned char> pixels;
            QFile file(progressivePath);
            file.open(QIODevice::ReadOnly);
            bareDecode(file.readAll(), 8, true, pixels);
        },
        kRuns);
    report("progressive slide", slide, bareSlide, "bare full 1/8 decode");

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
