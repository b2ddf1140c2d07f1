// Plays a 1920 x 1080 animated GIF of 100 frames in photo mode of the real
// browser window and notes, for every frame, how late it is painted against
// the time it was due. The frames are read one at a time as they fall due,
// so a frame is late by what reading and showing it cost beyond its wait.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "support/giffiles.h"
#include "widgets/picturecontrol.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr QSize kSize(1920, 1080);
constexpr int kFrames = 100;
constexpr int kFrameMs = 40;
constexpr int kDistinct = 4; // encoded frames, repeated round the animation

// Sixteen-colour bands moving frame by frame, with a sprinkle of dither so
// the LZW data is no trivial run.
QByteArray bandsGif()
{
    QList<QRgb> palette;
    for (int i = 0; i < 16; ++i)
        palette.append(qRgb(i * 16, 255 - i * 12, (i * 53) % 256));
    QList<QByteArray> distinct;
    for (int f = 0; f < kDistinct; ++f) {
        GifFrame frame;
        frame.delayMs = kFrameMs;
        frame.indices.resize(size_t(kSize.width()) * kSize.height());
        for (int y = 0; y < kSize.height(); ++y) {
            for (int x = 0; x < kSize.width(); ++x) {
                const int dither = (x * 7 + y * 13) % 5 == 0 ? 1 : 0;
                frame.indices[size_t(y) * kSize.width() + x]
                    = (unsigned char)(((x + y + 40 * f) / 24 + dither) % 16);
            }
        }
        distinct.append(gifFrameBytes(kSize, 4, frame));
    }
    QList<QByteArray> frames;
    for (int f = 0; f < kFrames; ++f)
        frames.append(distinct[f % kDistinct]);
    return gifFile(kSize, palette, frames);
}

// The time of the first paint of the picture control after each new picture.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const QElapsedTimer &clock) : clock(clock) { }
    int changes = 0; // pictures set since the watch began
    std::vector<qint64> paintedNs; // by picture, the first paint after it was set

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A picture replaced before any paint counts as painted with the next.
        while (event->type() == QEvent::Paint && qsizetype(paintedNs.size()) < changes)
            paintedNs.push_back(clock.nsecsElapsed());
        return false;
    }

private:
    const QElapsedTimer &clock;
};
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);

    QTemporaryDir temporary;
    {
        QFile file(QDir(temporary.path()).filePath(QStringLiteral("bands.gif")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bandsGif()) < 0) {
            std::printf("the GIF could not be written\n");
            return 1;
        }
    }

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    if (!showOnFolder(form, temporary.path(), QRect(0, 0, 1280, 1000)))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    if (browser.Image1->picture().image.size() != kSize) {
        std::printf("the GIF is not shown\n");
        return 1;
    }

    // Shown anew, so the play starts from its first frame at a known time.
    QElapsedTimer clock;
    clock.start();
    PaintWatch watch(clock);
    browser.Image1->installEventFilter(&watch);
    browser.ListBox1Click(nullptr);
    const qint64 startNs = clock.nsecsElapsed();
    watch.changes = 0;
    watch.paintedNs.clear();
    QObject::connect(
        browser.Image1, &PictureControl::pictureChanged, [&watch] { ++watch.changes; });
    if (!browser.AnimationTimer || !browser.AnimationTimer->isActive()) {
        std::printf("the animation does not play\n");
        return 1;
    }

    // Frames 1 to 99 of the first play; frame k is due k frame times after
    // the start.
    const qint64 limitNs = startNs + qint64(kFrames) * kFrameMs * 4'000'000;
    while (qsizetype(watch.paintedNs.size()) < kFrames - 1 && clock.nsecsElapsed() < limitNs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    browser.Image1->removeEventFilter(&watch);
    if (qsizetype(watch.paintedNs.size()) < kFrames - 1) {
        std::printf("only %zu frames were painted\n", watch.paintedNs.size());
        return 1;
    }

    std::vector<double> lateness;
    for (int k = 1; k < kFrames; ++k) {
        const qint64 dueNs = startNs + qint64(k) * kFrameMs * 1'000'000;
        lateness.push_back(double(watch.paintedNs[k - 1] - dueNs) / 1e6);
    }
    std::sort(lateness.begin(), lateness.end());
    const double worst = std::max(lateness.back(), 0.0) / kFrameMs;
    std::printf("%d x %d GIF, %d frames of %d ms, in photo mode of a 1280 x 1000 window\n",
        kSize.width(), kSize.height(), kFrames, kFrameMs);
    std::printf(
        "median lateness %.1f ms, worst %.1f ms\n", lateness[lateness.size() / 2], lateness.back());
    std::printf("gif frame: worst lateness %.2f of the frame time, ratio %.2f\n", worst, worst);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
