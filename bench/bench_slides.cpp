// Times filling the panorama with slides of 12-megapixel photos, and one
// step forward by a row, next to bare libjpeg-turbo decodes (1/8, fast
// DCT) of the same files in the same run. Prints one line per measure.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "platform/colorpanel.h"
#include "platform/folderlist.h"
#include "platform/jpegcodec.h"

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
constexpr int kFiles = 150;
constexpr int kPictures = 5; // distinct pictures, written round the folder
constexpr int kRuns = 3;

QString fileName(int index)
{
    return QStringLiteral("IMG_%1.JPG").arg(index, 4, 10, QLatin1Char('0'));
}

// Waits on the real event loop, the browser's timer building one slide per
// tick, until the run of slides has ended.
void buildSlides(TFormPreViews &browser)
{
    while (browser.SlideBuildActive)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Reads and decodes files first to first + count - 1 as bare libjpeg does.
void bareDecodes(const QDir &folder, int first, int count)
{
    static std::vector<unsigned char> pixels;
    for (int i = first; i < first + count; ++i) {
        QFile file(folder.filePath(fileName(i)));
        file.open(QIODevice::ReadOnly);
        bareDecode(file.readAll(), 8, true, pixels);
    }
}

void report(const char *measure, double ours, double bare)
{
    std::printf(
        "%s: %.0f ms, bare decodes: %.0f ms, ratio %.2f\n", measure, ours, bare, ours / bare);
}
} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QTemporaryDir temporary;
    const QDir folder(temporary.path());
    qint64 bytes = 0;
    for (int picture = 0; picture < kPictures; ++picture) {
        const QByteArray jpeg
            = *encodeJpeg(cameraLikePicture(QSize(4000, 3000), quint32(42 + picture)), 90);
        for (int i = picture; i < kFiles; i += kPictures) {
            QFile file(folder.filePath(fileName(i)));
            file.open(QIODevice::WriteOnly);
            file.write(jpeg);
            bytes += jpeg.size();
        }
    }

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.SpeedButton12Click(nullptr);
    TFormPreViews &browser = *form.FormPreViews;
    browser.Timer1Timer(nullptr);
    // A full-HD window with the navigator hidden and the smallest slides.
    browser.SlideSize = 4;
    browser.NavigatorMode = 3;
    browser.Panel->resize(1910, 960);
    browser.Panel1->setGeometry(1, 1, browser.Panel1->width(), 958);
    browser.PanelResize(browser.Panel);
    browser.DirectoryListBox1->setDirectory(folder.path());
    buildSlides(browser);

    const int columns = browser.PanoramaColumns;
    const int capacity = columns * browser.PanoramaRows;
    std::printf("%d photos of 12 MP, %.1f MB each; panorama of %d x %d slides; median of %d runs\n",
        kFiles, double(bytes) / kFiles / 1e6, columns, browser.PanoramaRows, kRuns);

    const auto refill = [&] {
        browser.Max1Click(nullptr);
        buildSlides(browser);
    };
    const double fill = medianMs(refill, kRuns);
    const double bareFill = medianMs([&] { bareDecodes(folder, 0, capacity); }, kRuns);
    report("panorama fill", fill, bareFill);

    std::vector<double> steps;
    const auto stepRow = [&] {
        {
            const QSignalBlocker quiet(browser.ListBox1);
            browser.ListBox1->setCurrentRow(0);
        }
        refill();
        QElapsedTimer clock;
        clock.start();
        form.SpeedButton8Click(nullptr);
        buildSlides(browser);
        steps.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    for (int run = 0; run <= kRuns; ++run)
        stepRow();
    steps.erase(steps.begin()); // the warm-up
    std::sort(steps.begin(), steps.end());
    const double bareStep = medianMs([&] { bareDecodes(folder, capacity, columns); }, kRuns);
    report("panorama row step", steps[steps.size() / 2], bareStep);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
