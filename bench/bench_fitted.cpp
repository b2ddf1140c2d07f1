// Times repainting a 24-megapixel photo fitted into a window: drawn from its
// downscaled copy, against sampling the whole picture at every paint as a
// plain smooth-transform draw does. Prints medians in milliseconds.
#include "benchsupport.h"

#include "widgets/picturecontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr int kRuns = 15;

// Draws its picture the way a fitted view did before it kept a copy.
class SampledView : public QWidget {
public:
    explicit SampledView(QImage image, QWidget *parent) : QWidget(parent), image(std::move(image))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), image);
    }

private:
    QImage image;
};
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    QApplication application(argc, argv);

    // 6000 x 4000 fitted into a 1000 x 700 window.
    const QImage photo = cameraLikePicture(QSize(6000, 4000));
    const QSize fitted(1000, 666);
    std::printf(
        "24 MP photo fitted at %dx%d, median of %d runs\n", fitted.width(), fitted.height(), kRuns);

    QWidget window;
    window.resize(1000, 700);
    auto *control = new PictureControl(&window);
    control->Stretch = true;
    control->setGeometry(QRect(QPoint(0, 17), fitted));
    auto *sampled = new SampledView(photo, &window);
    sampled->setGeometry(control->geometry());
    sampled->hide();
    window.show();
    QApplication::processEvents();

    QEventLoop loop;
    QObject::connect(control, &PictureControl::fittedCopyReady, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    control->setPicture(photo);
    control->repaint();
    loop.exec();
    const double made = double(clock.nsecsElapsed()) / 1e6;
    std::printf("copy made off the interface thread: %.1f ms\n", made);

    const double fittedMs = medianMs([&] { control->repaint(); }, kRuns);
    control->hide();
    sampled->show();
    QApplication::processEvents();
    const double sampledMs = medianMs([&] { sampled->repaint(); }, kRuns);
    std::printf("fitted repaint: %.2f ms, sampled repaint: %.2f ms, ratio %.3f\n", fittedMs,
        sampledMs, fittedMs / sampledMs);
    return 0;
}
