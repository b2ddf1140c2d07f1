// Times the panorama filled from the desktop's shared thumbnails and from
// the cameras' own previews, and filled while writing thumbnails, through
// the real window as bench_fromkey does: Alt+P from photo mode, the
// shortcut, the browser's timer and the painting of every slide, against
// serial bare 1/8 decodes of the placed files timed between the presses.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/jpegcodec.h"
#include "support/metadatafiles.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kFiles = 150;
constexpr int kRuns = 5;

QSize slideShown(const TFormPreViews &browser)
{
    for (const PictureControl *slide : browser.SlideImages) {
        if (slide && slide->isVisible())
            return slide->size();
    }
    return {};
}

// Gives every photo of `folder` a camera's preview of `size` in its Exif
// block, as cameras write them.
void addCameraPreviews(const QString &folder, QSize size)
{
    QHash<QByteArray, QByteArray> made; // the folder repeats a few pictures
    for (int i = 0; i < kFiles; ++i) {
        QFile file(QDir(folder).filePath(photoName(i)));
        file.open(QIODevice::ReadOnly);
        const QByteArray photo = file.readAll();
        file.close();
        const QByteArray key = photo.left(4096);
        if (!made.contains(key)) {
            const QImage eighth = decodeJpeg(photo, 8).value_or(QImage());
            ExifFields fields;
            fields.orientation = 1;
            const CameraPreview preview {
                encodeJpeg(eighth.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 85)
                    .value_or(QByteArray())};
            made.insert(key, withExif(photo, fields, preview));
        }
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(made.value(key));
    }
}

struct Measure {
    double fill = 0;
    double bare = 0;
    double writes = 0; // the writer's tail after the last slide, in ms
    int placed = 0;
};

// Fills the panorama kRuns times, each after `before`, and times each fill
// and the serial bare decodes of the files it placed.
Measure measure(TForm1 &form, const QString &folder, const std::function<void()> &before)
{
    TFormPreViews &browser = *form.FormPreViews;
    std::vector<double> fills, bares, tails;
    int placed = slidesOnShow(browser);
    for (int run = 0; run < kRuns; ++run) {
        pressAndWait(form, Qt::Key_F);
        browser.slideThumbnails->waitForWrites();
        before();
        bares.push_back(medianMs([&] { bareDecodeFiles(folder, 0, placed, 8, true); }, 1));
        fills.push_back(pressAndWait(form, Qt::Key_P));
        QElapsedTimer tail;
        tail.start();
        browser.slideThumbnails->waitForWrites();
        tails.push_back(double(tail.nsecsElapsed()) / 1e6);
        placed = slidesOnShow(browser);
    }
    for (auto *values : {&fills, &bares, &tails})
        std::sort(values->begin(), values->end());
    return {fills[kRuns / 2], bares[kRuns / 2], tails[kRuns / 2], placed};
}

void report(const char *what, const Measure &m)
{
    std::printf("%s: %.0f ms for %d slides, serial bare decodes: %.0f ms, ratio %.3f"
                " (writes after the last slide: %.0f ms)\n",
        what, m.fill, m.placed, m.bare, m.fill / m.bare, m.writes);
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);
    const QString cache = environment.cacheDir() + QStringLiteral("/thumbnails");
    const auto emptyCache = [&] { QDir(cache).removeRecursively(); };

    QTemporaryDir plain;
    QTemporaryDir previewed;
    writePhotoFolder(plain.path(), kFiles, QSize(4000, 3000));
    writePhotoFolder(previewed.path(), kFiles, QSize(4000, 3000));

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    if (!showOnFolder(form, plain.path(), QRect(0, 0, 1920, 1080)))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    form.ThumbCache = false;
    pressAndWait(form, Qt::Key_P);
    const QSize slide = slideShown(browser);
    // Previews a little larger than the slides, of the photos' shape.
    addCameraPreviews(previewed.path(),
        QSize(std::max(160, slide.width() + 8), std::max(120, (slide.width() + 8) * 3 / 4)));

    std::printf("%d photos of 12 MP in a %d x %d window; slides of %d x %d; median of %d runs\n",
        kFiles, form.width(), form.height(), slide.width(), slide.height(), kRuns);

    const Measure without = measure(form, plain.path(), [] {});
    form.ThumbCache = true;
    const Measure writing = measure(form, plain.path(), emptyCache);
    const Measure refill = measure(form, plain.path(), [] {});
    report("panorama fill without thumbnails", without);
    report("panorama fill writing thumbnails", writing);
    report("panorama refill from thumbnails", refill);

    pressAndWait(form, Qt::Key_F);
    browser.DirectoryListBox1->setDirectory(previewed.path());
    waitUntilIdle(browser);
    const Measure previews = measure(form, previewed.path(), emptyCache);
    report("panorama fill from camera previews", previews);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
