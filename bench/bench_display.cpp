// Times showing a 24-megapixel JPEG at each scale and turning it, next to a
// bare libjpeg-turbo decode of the same file at the same scale in the same
// run. Prints medians in milliseconds and the ratio to the bare decode.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/jpegcodec.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kRuns = 7;

double medianMs(const std::function<void()> &work)
{
    return ::medianMs(work, kRuns);
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("photo.jpg"));
    const QByteArray bytes = *encodeJpeg(cameraLikePicture(QSize(6000, 4000)), 90);
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    std::printf("24 MP JPEG, %.1f MB, median of %d runs\n", bytes.size() / 1e6, kRuns);

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // slides decoded every time, as measured before the cache
    TFormPreViews &browser = openInPhotoMode(form, folder.path());

    std::vector<unsigned char> buffer;
    std::printf("%-10s %10s %12s %7s\n", "scale", "show ms", "libjpeg ms", "ratio");
    for (int scale = 0; scale < 4; ++scale) {
        browser.JpegScale = scale;
        const double show = medianMs([&] { browser.ListBox1Click(nullptr); });
        const double bare = medianMs([&] { bareDecode(bytes, 1 << scale, false, buffer); });
        std::printf("1/%-8d %10.1f %12.1f %7.2f\n", 1 << scale, show, bare, show / bare);
    }
    browser.JpegScale = 0;
    browser.ListBox1Click(nullptr);
    const double paint = medianMs([&] { browser.Image1->repaint(); });
    std::printf("%-10s %10.1f\n", "paint", paint);
    const double turn = medianMs([&] { form.SpeedButton6Click(form.SpeedButton4); });
    const double bare = medianMs([&] { bareDecode(bytes, 1, false, buffer); });
    std::printf("%-10s %10.1f %12.1f %7.2f\n", "turn 90", turn, bare, turn / bare);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
