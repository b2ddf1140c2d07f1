// Times what a user waits for after a key press, through the real window:
// the shortcut, its handler, the browser's own timer and the painting of
// every slide, next to bare libjpeg-turbo decodes of the same files in the
// same run. The window is shown (offscreen unless QT_QPA_PLATFORM says
// otherwise), so each slide is drawn as on a screen.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "widgets/picturecontrol.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kFiles = 150;
constexpr int kRuns = 5;
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);

    QTemporaryDir temporary;
    writePhotoFolder(temporary.path(), kFiles, QSize(4000, 3000));

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // slides decoded every time, as measured before the cache
    // Started on the folder in photo mode, as from the command line.
    if (!showOnFolder(form, temporary.path(), QRect(0, 0, 1920, 1080)))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;

    // The bare decodes run between the presses, so both see the same load.
    std::vector<double> fills;
    std::vector<double> bares;
    int placed = pressAndWait(form, Qt::Key_P) > 0 ? slidesOnShow(browser) : 0;
    for (int run = 0; run < kRuns; ++run) {
        pressAndWait(form, Qt::Key_F);
        bares.push_back(
            medianMs([&] { bareDecodeFiles(temporary.path(), 0, placed, 8, true); }, 1));
        fills.push_back(pressAndWait(form, Qt::Key_P));
        placed = slidesOnShow(browser);
    }
    std::sort(fills.begin(), fills.end());
    std::sort(bares.begin(), bares.end());
    const double fill = fills[fills.size() / 2];
    const double bare = bares[bares.size() / 2];

    std::printf("%d photos of 12 MP in a %d x %d window; %d slides; median of %d runs\n", kFiles,
        form.width(), form.height(), placed, kRuns);
    std::printf("panorama from the key: %.0f ms, serial bare decodes: %.0f ms, ratio %.2f\n", fill,
        bare, fill / bare);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
