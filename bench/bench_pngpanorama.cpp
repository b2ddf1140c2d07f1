// Times the panorama of a folder of screenshots read through Qt's reader,
// through the real window as bench_fromkey does: Alt+P from photo mode, the
// shortcut, the browser's timer and the painting of every slide. Once with
// every slide decoded, once refilled from the desktop's shared thumbnails
// the first fill wrote (in a scratch cache), both against serial bare
// QImageReader decodes of the placed files timed between the presses.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"
#include "imaging/pictureformat.h"
#include "widgets/filterbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {
constexpr int kFiles = 150;
constexpr int kRuns = 3;
constexpr QSize kScreen(2560, 1440);

QString shotName(int index)
{
    return QStringLiteral("Screenshot_%1.png").arg(index, 4, 10, QLatin1Char('0'));
}

// Letters of 7 x 11 cells, as coverage levels: strokes with soft edges, as
// a desktop's font draws them.
using Glyph = std::array<quint8, 7 * 11>;

std::vector<Glyph> makeGlyphs()
{
    QRandomGenerator random(7);
    std::vector<Glyph> glyphs(48);
    for (Glyph &glyph : glyphs) {
        glyph.fill(0);
        const auto ink = [&](int x, int y, quint8 coverage) {
            quint8 &cell = glyph[std::size_t(y * 7 + x)];
            cell = std::max(cell, coverage);
        };
        const int strokes = 2 + int(random.bounded(3));
        for (int s = 0; s < strokes; ++s) {
            if (random.bounded(2)) { // upright stroke
                const int x = 1 + int(random.bounded(5));
                for (int y = 2 + int(random.bounded(2)); y < 10; ++y) {
                    ink(x, y, 255);
                    ink(x + 1, y, 90);
                }
            } else { // level stroke
                const int y = 3 + int(random.bounded(7));
                for (int x = 1; x < 6; ++x) {
                    ink(x, y, 220);
                    ink(x, y - 1, 60);
                }
            }
        }
    }
    return glyphs;
}

QRgb mixed(QRgb under, QRgb ink, int coverage)
{
    const auto mix = [&](int a, int b) { return (a * (255 - coverage) + b * coverage) / 255; };
    return qRgb(mix(qRed(under), qRed(ink)), mix(qGreen(under), qGreen(ink)),
        mix(qBlue(under), qBlue(ink)));
}

// Lines of words in `area`, one letter cell after another.
void writeText(
    QImage &image, QRect area, QRgb ink, const std::vector<Glyph> &glyphs, QRandomGenerator &random)
{
    for (int top = area.top() + 4; top + 11 < area.bottom(); top += 18) {
        int x = area.left() + 6;
        const int end = area.right() - 6 - int(random.bounded(area.width() / 3 + 1));
        while (x + 7 < end) {
            const int letters = 2 + int(random.bounded(9));
            for (int l = 0; l < letters && x + 7 < end; ++l, x += 7) {
                const Glyph &glyph = glyphs[random.bounded(quint32(glyphs.size()))];
                for (int y = 0; y < 11; ++y) {
                    auto *row = reinterpret_cast<QRgb *>(image.scanLine(top + y));
                    for (int c = 0; c < 7; ++c) {
                        if (const int coverage = glyph[std::size_t(y * 7 + c)])
                            row[x + c] = mixed(row[x + c], ink, coverage);
                    }
                }
            }
            x += 6;
        }
    }
}

// A desktop: a panel with a gradient, windows with title bars, flat
// sidebars, text and one picture-like gradient; `seed` lays it out.
QImage screenshotLike(quint32 seed, const std::vector<Glyph> &glyphs)
{
    QRandomGenerator random(seed);
    QImage image(kScreen, QImage::Format_RGB32);
    const auto colour = [&](int low, int high) {
        return QColor(low + int(random.bounded(high - low)), low + int(random.bounded(high - low)),
            low + int(random.bounded(high - low)));
    };
    std::vector<std::pair<QRect, QRgb>> texts;
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), colour(40, 120));
        QLinearGradient bar(0, 0, 0, 36);
        bar.setColorAt(0, colour(60, 100));
        bar.setColorAt(1, colour(20, 60));
        painter.fillRect(0, kScreen.height() - 36, kScreen.width(), 36, bar);
        const int windows = 2 + int(random.bounded(3));
        for (int w = 0; w < windows; ++w) {
            const QRect frame(int(random.bounded(900)), int(random.bounded(400)),
                900 + int(random.bounded(700)), 500 + int(random.bounded(450)));
            QLinearGradient title(frame.topLeft(), frame.topLeft() + QPoint(0, 30));
            title.setColorAt(0, colour(180, 230));
            title.setColorAt(1, colour(140, 190));
            painter.fillRect(frame.x(), frame.y(), frame.width(), 30, title);
            const QRect body = frame.adjusted(0, 30, 0, 0) & image.rect();
            const QColor page = colour(225, 255);
            painter.fillRect(body, page);
            const QRect side(body.x(), body.y(), 180 + int(random.bounded(120)), body.height());
            painter.fillRect(side, colour(200, 240));
            const QRect rest = body.adjusted(side.width(), 0, 0, 0);
            if (random.bounded(3) == 0) { // a picture in the window
                const QRect picture = rest.adjusted(40, 40, -40, -rest.height() / 2);
                QLinearGradient sky(picture.topLeft(), picture.bottomRight());
                sky.setColorAt(0, colour(0, 255));
                sky.setColorAt(0.6, colour(0, 255));
                sky.setColorAt(1, colour(0, 255));
                painter.fillRect(picture, sky);
                texts.push_back({rest.adjusted(0, rest.height() / 2, 0, 0), qRgb(20, 20, 20)});
            } else {
                texts.push_back({rest, qRgb(20, 20, 30)});
            }
            texts.push_back({side, qRgb(40, 40, 60)});
        }
    }
    for (const auto &[area, ink] : texts)
        writeText(image, area & image.rect().adjusted(0, 0, -8, -12), ink, glyphs, random);
    return image;
}

// `count` different screenshots in `folder`, written by two threads.
void writeScreenshots(const QString &folder, int count)
{
    const std::vector<Glyph> glyphs = makeGlyphs();
    const auto write = [&](int first) {
        for (int i = first; i < count; i += 2) {
            QImageWriter writer(QDir(folder).filePath(shotName(i)), "png");
            writer.write(screenshotLike(quint32(1000 + i), glyphs));
        }
    };
    std::thread other(write, 1);
    write(0);
    other.join();
}

void bareReads(const QString &folder, int count)
{
    for (int i = 0; i < count; ++i) {
        QImageReader reader(QDir(folder).filePath(shotName(i)), "png");
        const QImage image = reader.read();
        if (image.isNull())
            std::printf("%s was not read\n", qPrintable(shotName(i)));
    }
}

// The first entry of the file filter that lists the screenshots.
int filterEntryFor(const QString &name)
{
    for (int entry = 0;; ++entry) {
        if (filterAdmits(entry, name))
            return entry;
    }
}

// The processor time of the whole process so far, every thread's, in ms.
double processorMs()
{
    rusage use {};
    getrusage(RUSAGE_SELF, &use);
    const auto ms = [](timeval t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// Wall times, and processor times to tell a fill short of cores (other
// work on the machine) from a fill that does more work than the bare reads.
struct Measure {
    double fill = 0;
    double bare = 0;
    double fillProcessor = 0;
    double bareProcessor = 0;
    int placed = 0;
};

// Fills the panorama kRuns times from photo mode, each after `before`, and
// times each fill and the serial bare reads of the files it placed.
Measure measure(TForm1 &form, const QString &folder, const std::function<void()> &before)
{
    TFormPreViews &browser = *form.FormPreViews;
    std::vector<double> fills, bares, fillProcessors, bareProcessors;
    int placed = slidesOnShow(browser);
    for (int run = 0; run < kRuns; ++run) {
        pressAndWait(form, Qt::Key_F);
        browser.slideThumbnails->waitForWrites();
        before();
        QElapsedTimer clock;
        clock.start();
        double processor = processorMs();
        bareReads(folder, placed);
        bares.push_back(double(clock.nsecsElapsed()) / 1e6);
        bareProcessors.push_back(processorMs() - processor);
        processor = processorMs();
        fills.push_back(pressAndWait(form, Qt::Key_P));
        fillProcessors.push_back(processorMs() - processor);
        placed = slidesOnShow(browser);
    }
    return {median(fills), median(bares), median(fillProcessors), median(bareProcessors), placed};
}

void report(const char *what, const Measure &m)
{
    std::printf("  (processor time: the fill %.0f ms, %.1f cores busy; the bare decodes %.0f ms)\n",
        m.fillProcessor, m.fillProcessor / m.fill, m.bareProcessor);
    std::printf("%s: %.0f ms for %d slides, serial bare decodes: %.0f ms, ratio %.3f\n", what,
        m.fill, m.placed, m.bare, m.fill / m.bare);
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);

    QTemporaryDir temporary;
    QElapsedTimer making;
    making.start();
    writeScreenshots(temporary.path(), kFiles);
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(temporary.path()).entryInfoList(QDir::Files))
        bytes += file.size();
    std::printf("%d screenshots of %d x %d, %.0f MB as PNG, made in %.1f s\n", kFiles,
        kScreen.width(), kScreen.height(), double(bytes) / 1e6, double(making.elapsed()) / 1000.0);

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    form.ThumbCache = false; // every slide decoded
    if (!showOnFolder(form, temporary.path(), QRect(0, 0, 1920, 1080)))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    browser.FilterComboBox1->setCurrentIndex(filterEntryFor(shotName(0)));
    browser.FilterComboBox1Change(nullptr);
    waitUntilIdle(browser);
    pressAndWait(form, Qt::Key_P);

    const Measure decoded = measure(form, temporary.path(), [] {});
    std::printf("%d slides in a %d x %d window; median of %d runs\n", decoded.placed, form.width(),
        form.height(), kRuns);
    report("png panorama from the key", decoded);

    // One fill writes the thumbnails the refills read.
    form.ThumbCache = true;
    pressAndWait(form, Qt::Key_F);
    pressAndWait(form, Qt::Key_P);
    const Measure refill = measure(form, temporary.path(), [] {});
    report("png refill from thumbnails", refill);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
