// Times the pictures decoded in the decoding process through the real
// window, as bench_pngpanorama and bench_fromkey do: the panorama of a folder
// of phone HEICs and of camera DNGs from Alt+P, a step to a HEIC in photo
// mode, and a step right after every decoding process was killed. Each is
// set against the same decoder run bare in this process, in the same run.
#include "benchsupport.h"
#include "fuzz/rawfiles.h"
#include "support/scripteddialogs.h"

#include "app/main.h"
#include "browser/preview.h"
#include "browser/readahead.h"
#include "imaging/external/decoderpool.h"
#include "imaging/external/heifdecode.h"
#include "imaging/external/rawdecode.h"
#include "imaging/jpegcodec.h"
#include "imaging/pictureformat.h"
#include "imaging/slidethumbnails.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kFiles = 150;
constexpr int kRuns = 3;
constexpr int kSteps = 7;
constexpr QSize kPhone(4032, 3024);
constexpr QSize kRawSize(384, 256); // the shape of the preview, as a camera makes them
constexpr QSize kPreview(1616, 1080);

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString fileName(const char *kind, int index)
{
    return QStringLiteral("IMG_%1.%2").arg(index, 4, 10, QLatin1Char('0')).arg(kind);
}

// One phone HEIC of 12 MP with a 320-pixel thumbnail, as heif-enc writes it;
// empty when it could not be made. Encoding takes seconds, so it is made
// once and copied.
QByteArray makeHeic(const QString &scratch)
{
    const QString png = QDir(scratch).filePath(QStringLiteral("in.png"));
    const QString heic = QDir(scratch).filePath(QStringLiteral("a.heic"));
    cameraLikePicture(kPhone).save(png, "PNG");
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"),
        {QStringLiteral("-t"), QStringLiteral("320"), QStringLiteral("-q"), QStringLiteral("50"),
            png, QStringLiteral("-o"), heic});
    if (!encoder.waitForFinished(300000) || encoder.exitCode() != 0) {
        std::printf("heif-enc failed: %s\n", encoder.readAllStandardError().constData());
        return {};
    }
    return readFile(heic);
}

// `count` names of `kind` in a new folder under `under`, each a hard link to
// `original`: new paths (so the shared thumbnails hold none of them) without
// new bytes on disk.
QString linkedFolder(
    const QString &under, const QString &name, const QString &original, const char *kind, int count)
{
    QDir(under).mkdir(name);
    const QString folder = QDir(under).filePath(name);
    for (int i = 0; i < count; ++i) {
        const QByteArray target = QFile::encodeName(QDir(folder).filePath(fileName(kind, i)));
        if (::link(QFile::encodeName(original).constData(), target.constData()) != 0)
            std::printf("%s could not be linked\n", target.constData());
    }
    return folder;
}

int filterEntryFor(const QString &name)
{
    for (int entry = 0;; ++entry) {
        if (filterAdmits(entry, name))
            return entry;
    }
}

// Opens `folder` in photo mode, its first picture shown, and waits until
// nothing is left under way: also the picture read ahead, which would share
// the decoding processes with what is timed next.
void openFolder(TForm1 &form, const QString &folder)
{
    TFormPreViews &browser = *form.FormPreViews;
    browser.DirectoryListBox1->setDirectory(folder);
    waitUntilIdle(browser);
    QCoreApplication::processEvents();
    browser.readAhead->waitForDone();
}

struct Measure {
    double ours = 0;
    double bare = 0;
    int placed = 0;
};

// kRuns panoramas from photo mode, each of a new folder of links to
// `original` with the shared thumbnails empty for it (a first fill), each
// against `bare` for the slides it placed.
Measure panorama(TForm1 &form, const QString &scratch, const QString &original, const char *kind,
    const std::function<double(int)> &bare)
{
    TFormPreViews &browser = *form.FormPreViews;
    std::vector<double> fills, bares;
    int placed = 0;
    for (int run = 0; run <= kRuns; ++run) {
        pressAndWait(form, Qt::Key_F);
        browser.slideThumbnails->waitForWrites();
        const QString folder = linkedFolder(scratch,
            QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(run), original, kind, kFiles);
        openFolder(form, folder);
        const double fill = pressAndWait(form, Qt::Key_P);
        placed = slidesOnShow(browser);
        if (run == 0)
            continue; // the filter and the processes settle
        fills.push_back(fill);
        bares.push_back(bare(placed));
    }
    pressAndWait(form, Qt::Key_F);
    browser.slideThumbnails->waitForWrites();
    return {median(fills), median(bares), placed};
}

// How long each step's key handler ran (the decode and the show, on the
// interface thread), the rest being the wait for the fitted copy.
std::vector<double> handlerTimes;

// One step by Ctrl+`key` in photo mode, from the key until the picture is
// drawn from its copy fitted to the view; -1 when it never is.
double step(TForm1 &form, Qt::Key key)
{
    TFormPreViews &browser = *form.FormPreViews;
    bool drawn = false;
    const auto connection = QObject::connect(
        browser.Image1, &PictureControl::fittedCopyReady, [&drawn] { drawn = true; });
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&form, key, Qt::ControlModifier);
    handlerTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
    waitUntilIdle(browser);
    browser.Image1->repaint();
    while (!drawn && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    browser.Image1->repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return drawn ? ms : -1;
}

// Steps that never land on the picture read ahead: each goes the other way
// from the last, and a step's read-ahead is done before the next key, so
// the decoding processes are idle and started when the key is pressed.
// `before` runs ahead of each timed step.
std::vector<double> steps(TForm1 &form, int count, const std::function<void()> &before)
{
    TFormPreViews &browser = *form.FormPreViews;
    std::vector<double> times;
    Qt::Key key = Qt::Key_Right;
    for (int i = 0; i < count; ++i) {
        browser.readAhead->waitForDone();
        before();
        times.push_back(step(form, key));
        key = key == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
    }
    return times;
}

// Kills every decoding process and waits until each is gone (a zombie the
// pool has not reaped yet), so the next request finds them dead before it
// is sent, as after a crash in an earlier request.
void killDecoders()
{
    const QList<pid_t> running = decoderPool().processIds();
    for (const pid_t pid : running)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : running) {
        for (;;) {
            const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
            const qsizetype paren = stat.lastIndexOf(')');
            if (paren < 0 || stat.size() < paren + 3 || stat.at(paren + 2) == 'Z'
                || stat.at(paren + 2) == 'X')
                break;
            ::usleep(1000);
        }
    }
}

void report(const char *what, double ours, double bare, const char *bareName, double target)
{
    std::printf("  (target: ratio at most %.2f)\n", target);
    std::printf("%s: %.0f ms, %s: %.0f ms, ratio %.3f\n", what, ours, bareName, bare, ours / bare);
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A file refused is told in a box no one would close: counted instead.
    ScriptedDialogs &dialogs = ScriptedDialogs::install();
    const auto refusals = [&dialogs](const char *where) {
        const QStringList texts = dialogs.texts(QStringLiteral("box"));
        if (!texts.isEmpty())
            std::printf("  %lld files refused in %s, the first: %s\n", qlonglong(texts.size()),
                where, qPrintable(texts.first()));
        dialogs.clear();
    };

    QTemporaryDir scratch;
    QElapsedTimer making;
    making.start();
    const QByteArray heic = makeHeic(scratch.path());
    if (heic.isEmpty())
        return 1;
    const QString heicPath = QDir(scratch.path()).filePath(QStringLiteral("a.heic"));
    const QByteArray dng
        = rawfiles::dng({kRawSize, 1, *encodeJpeg(cameraLikePicture(kPreview, 7), 90), 0});
    const QString dngPath = QDir(scratch.path()).filePath(QStringLiteral("a.dng"));
    {
        QFile file(dngPath);
        file.open(QIODevice::WriteOnly);
        file.write(dng);
    }
    std::printf("a HEIC of %d x %d with a 320 thumbnail, %.1f MB; a DNG with a %d x %d preview, "
                "%.1f MB; made in %.1f s\n",
        kPhone.width(), kPhone.height(), double(heic.size()) / 1e6, kPreview.width(),
        kPreview.height(), double(dng.size()) / 1e6, double(making.elapsed()) / 1000.0);

    // The bare decoders, on the files' bytes read each time.
    const auto bareHeif = [&heicPath] {
        if (!decodeHeif(readFile(heicPath), {ExternalWant::Full, {}}))
            std::printf("the HEIC was not decoded\n");
    };

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = true; // in the scratch cache, empty for every new folder
    const QString photos
        = linkedFolder(scratch.path(), QStringLiteral("photos"), heicPath, "HEIC", 8);
    if (!showOnFolder(form, photos, QRect(0, 0, 1920, 1080)))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    browser.FilterComboBox1->setCurrentIndex(filterEntryFor(fileName("HEIC", 0)));
    browser.FilterComboBox1Change(nullptr);
    openFolder(form, photos);

    // A step to a HEIC, the processes started by the shows before.
    steps(form, 2, [] {}); // warm: the processes and buffers
    // A bare decode just before each step, so both see the same load.
    std::vector<double> bares;
    const auto timedBare = [&] {
        QElapsedTimer clock;
        clock.start();
        bareHeif();
        bares.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    handlerTimes.clear();
    const double show = median(steps(form, kSteps, timedBare));
    std::printf("  (of a step: the key's handler %.0f ms)\n", median(handlerTimes));
    refusals("the steps");
    report("heic show", show, median(bares), "bare full decode", 1.15);
    {
        // Where a step's time goes: the decode through a process, and the
        // view's smooth copy of the whole picture fitted to it.
        std::optional<ExternalPicture> through;
        const auto throughProcess = [&] {
            QFile file(heicPath);
            file.open(QIODevice::ReadOnly);
            through = decoderPool().decode(
                file.handle(), DecodeRequest {ExternalFormat::Heif, {ExternalWant::Full, {}}});
        };
        const double pooled = medianMs(throughProcess, kSteps);
        const double fresh = medianMs(
            [&] {
                killDecoders();
                throughProcess();
            },
            kSteps);
        const QSize view = browser.Image1->size();
        const double fitting = through ? medianMs(
                                   [&] {
                                       const QImage copy = through->image.scaled(
                                           view, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                                       if (copy.isNull())
                                           std::printf("the copy was not made\n");
                                   },
                                   kSteps)
                                       : -1;
        std::printf("  (of a step: the decode through a process %.0f ms, through a new one %.0f "
                    "ms; the view's smooth copy of it at %d x %d, %.0f ms)\n",
            pooled, fresh, view.width(), view.height(), fitting);
    }

    // A step right after every decoding process was killed.
    bares.clear();
    const std::vector<double> crashes = steps(form, kSteps, [&] {
        timedBare();
        killDecoders();
    });
    refusals("the steps after a kill");
    if (std::any_of(crashes.begin(), crashes.end(), [](double t) { return t < 0; }))
        std::printf("  a step after the kill did not show its picture\n");
    report("decoder crash", median(crashes), median(bares), "bare full decode", 1.5);

    // The HEIC panorama. 150 full decodes of 12 MP take minutes, so the bare
    // side is the median of a few, times the slides placed.
    const Measure heicPanorama = panorama(form, scratch.path(), heicPath, "HEIC",
        [&](int placed) { return medianMs(bareHeif, 3) * placed; });
    refusals("the HEIC panoramas");
    std::printf("  %d HEIC slides in a %d x %d window; median of %d runs\n", heicPanorama.placed,
        form.width(), form.height(), kRuns);
    report("heic panorama from the key", heicPanorama.ours, heicPanorama.bare,
        "serial bare full decodes", 0.05);

    // The DNG panorama, each slide from the camera's preview.
    browser.FilterComboBox1->setCurrentIndex(filterEntryFor(fileName("DNG", 0)));
    browser.FilterComboBox1Change(nullptr);
    const Measure rawPanorama = panorama(form, scratch.path(), dngPath, "DNG", [&](int placed) {
        return medianMs(
            [&] {
                for (int i = 0; i < placed; ++i) {
                    if (!decodeRaw(readFile(dngPath), {ExternalWant::Preview, {}}))
                        std::printf("the DNG was not decoded\n");
                }
            },
            1);
    });
    refusals("the DNG panoramas");
    std::printf("  %d DNG slides\n", rawPanorama.placed);
    report("raw panorama from the key", rawPanorama.ours, rawPanorama.bare,
        "serial bare preview decodes", 0.60);
    {
        // Where the fill's time goes: the shared thumbnails it writes, and
        // the requests each slide makes of a process, one after another.
        form.ThumbCache = false;
        const Measure unshared
            = panorama(form, scratch.path(), dngPath, "DNG-unshared", [](int) { return 1.0; });
        form.ThumbCache = true;
        const auto asked = [&](ExternalRequest request) {
            return medianMs(
                       [&] {
                           QFile file(dngPath);
                           file.open(QIODevice::ReadOnly);
                           if (!decoderPool().decode(
                                   file.handle(), DecodeRequest {ExternalFormat::Raw, request}))
                               std::printf("the DNG was not decoded\n");
                       },
                       kSteps)
                * rawPanorama.placed;
        };
        const QSize slide = browser.SlideImages[0]->size();
        std::printf("  (of the fill: without the shared thumbnails %.0f ms; serial requests to a "
                    "process for every slide: headers %.0f ms, slides of %d x %d %.0f ms)\n",
            unshared.ours, asked({ExternalWant::Header, {}}), slide.width(), slide.height(),
            asked({ExternalWant::AtLeast, slide}));
    }

    // Steps again once the processes have served the panoramas.
    browser.FilterComboBox1->setCurrentIndex(filterEntryFor(fileName("HEIC", 0)));
    browser.FilterComboBox1Change(nullptr);
    openFolder(form, photos);
    const double later = median(steps(form, kSteps, [] {}));
    refusals("the steps after the panoramas");
    std::printf("  (a step after the panoramas: %.0f ms)\n", later);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
