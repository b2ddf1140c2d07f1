#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <Qt>

class QElapsedTimer;

#include <functional>
#include <vector>

class TFormPreViews;
class TForm1;

// Settings and the shared thumbnails in scratch folders and, unless asked
// otherwise, the offscreen platform: a benchmark never touches the user's
// settings, cache or screen. Make it before the application object.
class BenchEnvironment {
public:
    BenchEnvironment();
    QString cacheDir() const { return cache.path(); }

private:
    QTemporaryDir config;
    QTemporaryDir cache;
};

// Lays the browser out as if its client panel were `panel` pixels, as the
// window would, without a window on screen.
void layOutBrowser(TFormPreViews &browser, QSize panel);
// Runs the event loop, and with it the browser's timer, until the run of
// slides under way has ended.
void waitForSlides(TFormPreViews &browser);
// Runs the event loop until the browser has nothing left to do (no change of
// mode pending, no slides being built) and every update it asked for has
// been painted: what a user waits for after a key.
void waitUntilIdle(TFormPreViews &browser);
// Shows the main window made by `form.FormCreate()` at `place` on the
// screen, active, and opens the browser on `folder` in photo mode by its
// key, as a start from the command line does; waits until it is idle. False,
// with the reason printed, when the window or the browser does not show.
bool showOnFolder(TForm1 &form, const QString &folder, QRect place);
// Presses Alt+`key` on the main window as a user would and waits until the
// browser is idle; the milliseconds that took.
double pressAndWait(TForm1 &form, Qt::Key key);
// The slides on show in the browser.
int slidesOnShow(const TFormPreViews &browser);
// Opens the browser of `form` (made by FormCreate, at 1280 x 900, shown) in
// photo mode on `folder` through its handlers, without waiting for a
// screen: the browser then shows the folder's first file.
TFormPreViews &openInPhotoMode(TForm1 &form, const QString &folder);
// Opens `folder` in a browser already in panorama mode, with the smallest
// slides and the navigator hidden, laid out at `panel`, and waits until its
// slides are all placed.
void fillPanorama(TFormPreViews &browser, const QString &folder, QSize panel);

// A photo-like picture: smooth gradients with fine noise, so its JPEG has
// the size and entropy of a real camera's. Seeds give different pictures.
QImage cameraLikePicture(QSize size, quint32 seed = 42);

// Writes `count` photo-like JPEGs of `size` into `folder` as IMG_0000.JPG and
// on: a few distinct pictures, each written round the folder. Returns their
// total size in bytes.
qint64 writePhotoFolder(const QString &folder, int count, QSize size);
QString photoName(int index);

// Reads and decodes files first to first + count - 1 of such a folder as
// bare libjpeg-turbo does, at 1/denominator.
void bareDecodeFiles(const QString &folder, int first, int count, int denominator, bool fastDct);

// The process's peak resident size so far, in megabytes, and a fresh start
// for it (so what a benchmark made before it counts no more).
double peakResidentMb();
void resetPeakResident();

// libjpeg-turbo on its own: decode at 1/denominator into a buffer kept by
// the caller, with the accurate or the fast integer DCT.
void bareDecode(
    const QByteArray &bytes, int denominator, bool fastDct, std::vector<unsigned char> &buffer);

// The median wall time of `runs` runs of `work`, in milliseconds, after one
// run to warm up caches and buffers.
double medianMs(const std::function<void()> &work, int runs);

// The middle value (the upper of the two middle ones for an even count).
double median(std::vector<double> values);

// Milliseconds since `clock` started, with its nanoseconds.
double msSince(const QElapsedTimer &clock);

// Runs the event loop until `done`, or false after `ms` milliseconds; a
// ticking timer wakes the loop, so a wait that never ends is noticed.
bool waitFor(const std::function<bool()> &done, int ms);
