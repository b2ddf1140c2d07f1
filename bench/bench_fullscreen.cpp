// Times entering full screen on a 24 MP photo shown fitted in the real main
// window: F11 through the real shortcut until the full-screen picture is
// painted, next to one bare libjpeg-turbo decode of the same file at full
// size in the same run. The shown picture is to be scaled again, not read
// again, so the entry costs a fraction of the decode.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/fullscreen.h"
#include "browser/preview.h"
#include "widgets/picturecontrol.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 7;

// Notes the first paint of the picture of a full-screen window.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Waits until no full-screen window is left and the main window has the keys.
void leave(TForm1 &form, TFormPreViews &browser)
{
    if (browser.FullScreen)
        QTest::keyClick(browser.FullScreen, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    waitUntilIdle(browser);
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        std::printf("the main window did not take the keys back\n");
    QTest::qWait(200); // the window manager settles
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);

    QTemporaryDir temporary;
    writePhotoFolder(temporary.path(), 2, QSize(6000, 4000));
    const QString photo = QDir(temporary.path()).filePath(photoName(0));

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // slides decoded every time, as measured before the cache
    form.WriteSettingInt(QStringLiteral("compres"), 0); // shown at full size
    if (!showOnFolder(form, temporary.path(), QRect(0, 0, 1280, 1000)))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    QTest::qWait(500);
    if (browser.Image1->picture().image.size() != QSize(6000, 4000)) {
        std::printf("the photo is not shown at full size\n");
        return 1;
    }

    QFile file(photo);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    std::vector<unsigned char> buffer;

    // The first paint may stretch the copy the window had; the user waits
    // for the picture drawn from a copy made for the whole screen.
    std::vector<double> firsts;
    std::vector<double> entries;
    std::vector<double> bares;
    for (int run = 0; run < kRuns; ++run) {
        bares.push_back(medianMs([&] { bareDecode(bytes, 1, false, buffer); }, 1));
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&form, Qt::Key_F11);
        if (!browser.FullScreen) {
            std::printf("F11 did not enter full screen\n");
            return 1;
        }
        PictureControl *picture = browser.FullScreen->Image1;
        bool sharp = false;
        const auto connection = QObject::connect(
            picture, &PictureControl::fittedCopyReady, [&sharp] { sharp = true; });
        PaintWatch watch;
        picture->installEventFilter(&watch);
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        firsts.push_back(double(clock.nsecsElapsed()) / 1e6);
        while (!sharp)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        watch.painted = false;
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        entries.push_back(double(clock.nsecsElapsed()) / 1e6);
        QObject::disconnect(connection);
        picture->removeEventFilter(&watch);
        leave(form, browser);
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(entries.begin(), entries.end());
    std::sort(bares.begin(), bares.end());
    const double first = firsts[firsts.size() / 2];
    const double entry = entries[entries.size() / 2];
    const double bare = bares[bares.size() / 2];

    std::printf("6000 x 4000 photo on a %d x %d screen, median of %d runs\n",
        browser.screen()->size().width(), browser.screen()->size().height(), kRuns);
    std::printf("first paint: %.1f ms\n", first);
    std::printf("full screen: %.1f ms against %.1f ms bare decode, ratio %.2f\n", entry, bare,
        entry / bare);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
