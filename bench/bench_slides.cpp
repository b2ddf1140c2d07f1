// Times filling the panorama with slides of 12-megapixel photos, and one
// step forward by a row, next to bare libjpeg-turbo decodes (1/8, fast
// DCT) of the same files in the same run. Prints one line per measure.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/jpegcodec.h"
#include "widgets/colorpanel.h"
#include "widgets/folderlist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Has to cover a full panorama plus one more row, because the bare row decode opens files from
// index capacity on.
constexpr int kFiles = 150;
constexpr int kRuns = 3;

// The ratio is ours over bare, so a value below 1 means the panorama beat the serial decodes.
void report(const char *measure, double ours, double bare)
{
    std::printf(
        "%s: %.0f ms, bare decodes: %.0f ms, ratio %.2f\n", measure, ours, bare, ours / bare);
}
} // namespace

int main(int argc, char *argv[])
{
    // Built before the application, since Qt picks its platform plugin from the environment when
    // QApplication is constructed.
    const BenchEnvironment environment;
    QApplication application(argc, argv);

    QTemporaryDir temporary;
    const QDir folder(temporary.path());
    const qint64 bytes = writePhotoFolder(folder.path(), kFiles, QSize(4000, 3000));

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // slides decoded every time, as measured before the cache
    form.SpeedButton12Click(nullptr);
    TFormPreViews &browser = *form.FormPreViews;
    browser.Timer1Timer(nullptr);
    fillPanorama(browser, folder.path(), QSize(1910, 960)); // a full-HD window

    const int columns = browser.PanoramaColumns;
    const int capacity = columns * browser.PanoramaRows;
    std::printf("%d photos of 12 MP, %.1f MB each; panorama of %d x %d slides; median of %d runs\n",
        kFiles, double(bytes) / kFiles / 1e6, columns, browser.PanoramaRows, kRuns);

    // The click alone is not the whole fill: the wait runs the event loop until SlideBuildActive
    // drops, so both are timed together.
    const auto refill = [&] {
        browser.Max1Click(nullptr);
        waitForSlides(browser);
    };
    const double fill = medianMs(refill, kRuns);
    const double bareFill
        = medianMs([&] { bareDecodeFiles(folder.path(), 0, capacity, 8, true); }, kRuns);
    report("panorama fill", fill, bareFill);

    std::vector<double> steps;
    const auto stepRow = [&] {
        {
            // Moves the selection back to the first file without running the list's handlers; the
            // block ends with this scope, before the refill.
            const QSignalBlocker quiet(browser.ListBox1);
            browser.ListBox1->setCurrentRow(0);
        }
        // Stays outside the clock, so each timed step starts from a finished panorama.
        refill();
        QElapsedTimer clock;
        clock.start();
        form.SpeedButton8Click(nullptr);
        waitForSlides(browser);
        steps.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    // Runs kRuns + 1 times, four here; dropping the first leaves three, and index 1 of the sorted
    // times is the median.
    for (int run = 0; run <= kRuns; ++run)
        stepRow();
    steps.erase(steps.begin()); // the warm-up
    std::sort(steps.begin(), steps.end());
    // Decodes the row that follows the first panorama: with 10 columns and 5 rows, files 50 to 59.
    const double bareStep
        = medianMs([&] { bareDecodeFiles(folder.path(), capacity, columns, 8, true); }, kRuns);
    report("panorama row step", steps[steps.size() / 2], bareStep);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
