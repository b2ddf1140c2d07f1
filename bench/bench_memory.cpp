// The process's peak resident size after filling a panorama of 150
// 24-megapixel photos, then stepping through 20 of them in photo mode at
// full scale with read-ahead, and one turn.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "browser/readahead.h"
#include "widgets/colorpanel.h"
#include "widgets/speedbutton.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr double kLimitMb = 400;
}

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QTemporaryDir photos;
    writePhotoFolder(photos.path(), 150, QSize(6000, 4000));
    QApplication application(argc, argv);
    const QString startDir = QDir::currentPath();
    resetPeakResident(); // making the photos is not the program's work
    const double before = peakResidentMb();

    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // slides decoded every time, as measured before the cache
    form.SpeedButton12Click(nullptr);
    TFormPreViews &browser = *form.FormPreViews;
    browser.Timer1Timer(nullptr);
    browser.JpegScale = 0;
    fillPanorama(browser, photos.path(), QSize(1856, 500));
    const int slides = browser.PanoramaColumns * browser.PanoramaRows;
    const double afterPanorama = peakResidentMb();

    form.SpeedButton1Click(nullptr);
    browser.Timer1Timer(nullptr);
    for (int step = 0; step < 20; ++step) {
        form.SpeedButton8Click(nullptr);
        QCoreApplication::processEvents();
        browser.readAhead->waitForDone();
        QCoreApplication::processEvents();
        if (step == 10)
            form.SpeedButton6Click(form.SpeedButton4);
    }
    const double peak = peakResidentMb();
    std::printf("%d slides of 24 MP photos, 20 steps at full scale, one turn; %.0f MB before, "
                "%.0f MB after the panorama\n",
        slides, before, afterPanorama);
    std::printf(
        "peak memory: %.0f MB, limit: %.0f MB, ratio %.2f\n", peak, kLimitMb, peak / kLimitMb);
    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
