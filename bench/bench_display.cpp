// Times showing a 24-megapixel JPEG at each scale and turning it, next to a
// bare libjpeg-turbo decode of the same file at the same scale in the same
// run. Prints medians in milliseconds and the ratio to the bare decode.
#include "app/main.h"
#include "browser/preview.h"
#include "platform/folderlist.h"
#include "platform/jpegcodec.h"
#include "platform/picturecontrol.h"
#include "platform/speedbutton.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kRuns = 7;

// A photo-like picture: smooth gradients with fine noise, so the file has
// the size and entropy of a real camera JPEG.
QImage cameraLikePicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(42);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(noise.bounded(24));
            row[x] = qRgb((x * 255 / size.width() + n) & 0xff, (y * 255 / size.height() + n) & 0xff,
                ((x + y) / 40 % 2 ? 200 : 60) + n / 2);
        }
    }
    return image;
}

// libjpeg-turbo on its own: decode into a buffer allocated once.
void bareDecode(const QByteArray &bytes, int denominator, std::vector<unsigned char> &buffer)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t(cinfo.output_width) * 4;
    buffer.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buffer.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    work(); // warm up: files in cache, buffers allocated
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    form.resize(1280, 900);
    form.show();
    form.SpeedButton1Click(nullptr);
    TFormPreViews &browser = *form.FormPreViews;
    browser.Timer1Timer(nullptr);
    browser.DirectoryListBox1->setDirectory(folder.path());
    QApplication::processEvents();

    std::vector<unsigned char> buffer;
    std::printf("%-10s %10s %12s %7s\n", "scale", "show ms", "libjpeg ms", "ratio");
    for (int scale = 0; scale < 4; ++scale) {
        browser.JpegScale = scale;
        const double show = medianMs([&] { browser.ListBox1Click(nullptr); });
        const double bare = medianMs([&] { bareDecode(bytes, 1 << scale, buffer); });
        std::printf("1/%-8d %10.1f %12.1f %7.2f\n", 1 << scale, show, bare, show / bare);
    }
    browser.JpegScale = 0;
    browser.ListBox1Click(nullptr);
    const double paint = medianMs([&] { browser.Image1->repaint(); });
    std::printf("%-10s %10.1f\n", "paint", paint);
    const double turn = medianMs([&] { form.SpeedButton6Click(form.SpeedButton4); });
    const double bare = medianMs([&] { bareDecode(bytes, 1, buffer); });
    std::printf("%-10s %10.1f %12.1f %7.2f\n", "turn 90", turn, bare, turn / bare);

    form.close();
    QDir::setCurrent(startDir);
    return 0;
}
