// Times the window's thread while another program copies photos into the
// folder shown: an open folder of 20,000 small JPEGs, 1,000 photos copied
// in as cp would, the browser in photo mode following the folder. The
// longest the thread is busy at a time is set against one bare 1/8 decode
// of a 12-megapixel photo.
#include "benchsupport.h"

#include "app/main.h"
#include "browser/preview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
constexpr int kFolderFiles = 20000;
constexpr int kCopied = 1000;

QString smallName(int index)
{
    return QStringLiteral("S%1.jpg").arg(index, 5, 10, QLatin1Char('0'));
}

// Each lands between two files of the folder, so every one is its own
// insertion.
QString copiedName(int index)
{
    return QStringLiteral("S%1 copy.jpg")
        .arg(index * (kFolderFiles / kCopied), 5, 10, QLatin1Char('0'));
}

qint64 threadCpuNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Times each event's handling in the window thread's own CPU time, which a
// machine busy with other work does not stretch.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth++ > 0 || !timing) {
            const bool handled = QApplication::notify(receiver, event);
            --depth;
            return handled;
        }
        const qint64 start = threadCpuNs();
        const bool handled = QApplication::notify(receiver, event);
        longestEventNs = std::max(longestEventNs, threadCpuNs() - start);
        --depth;
        return handled;
    }
    bool timing = false;
    qint64 longestEventNs = 0;

private:
    int depth = 0;
};

// One file written as cp writes it: opened, filled in blocks, closed.
void copyIn(const QByteArray &bytes, const QString &path)
{
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    constexpr qsizetype kBlock = 128 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += kBlock) {
        if (::write(fd, bytes.constData() + at, size_t(std::min(kBlock, bytes.size() - at))) < 0)
            break;
    }
    ::close(fd);
}
} // namespace

int main(int argc, char *argv[])
{
    const BenchEnvironment environment;
    TimedApplication application(argc, argv);

    QTemporaryDir folder;
    QTemporaryDir source;
    // One small JPEG, linked under every name: the folder is made quickly.
    writePhotoFolder(source.path(), 1, QSize(64, 48));
    const QString small = QDir(source.path()).filePath(photoName(0));
    for (int i = 0; i < kFolderFiles; ++i) {
        if (::link(QFile::encodeName(small).constData(),
                QFile::encodeName(QDir(folder.path()).filePath(smallName(i))).constData())
            != 0) {
            std::perror("link");
            return 1;
        }
    }
    const auto photoOf = [](QSize size) {
        const QTemporaryDir scratch;
        writePhotoFolder(scratch.path(), 1, size);
        QFile file(QDir(scratch.path()).filePath(photoName(0)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray photo = photoOf(QSize(1600, 1200));
    const QByteArray largeBytes = photoOf(QSize(4000, 3000));
    std::vector<unsigned char> pixels;
    const double bare = medianMs([&] { bareDecode(largeBytes, 8, true, pixels); }, 5);

    const QString startDir = QDir::currentPath();
    TForm1 form;
    form.FormCreate();
    if (!showOnFolder(form, folder.path(), QRect(0, 0, 1280, 900)))
        return 1;
    TFormPreViews &browser = *form.FormPreViews;
    // The watch's first reading of the folder ends before the copy.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (browser.ListBox1->count() != kFolderFiles) {
        std::printf(
            "the folder lists %d files, not %d\n", int(browser.ListBox1->count()), kFolderFiles);
        return 1;
    }

    // The gaps between the ticks of a 1 ms timer are what the thread was busy.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestNs = std::max(longestNs, now - lastTick);
        lastTick = now;
    });
    std::atomic<bool> copied = false;
    qint64 copyEndMs = 0;
    lastTick = clock.nsecsElapsed();
    ticker.start(1);
    application.timing = true;
    const qint64 copyStart = clock.elapsed();
    std::thread copier([&] {
        for (int i = 0; i < kCopied; ++i)
            copyIn(photo, QDir(folder.path()).filePath(copiedName(i)));
        copyEndMs = clock.elapsed();
        copied = true;
    });
    qint64 listedMs = -1;
    while (clock.elapsed() - copyStart < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (copied && browser.ListBox1->count() == kFolderFiles + kCopied) {
            listedMs = clock.elapsed() - copyStart;
            break;
        }
    }
    ticker.stop();
    application.timing = false;
    copier.join();
    // The ticker's own interval is no work.
    const double busy = double(longestNs) / 1e6 - 1.0;

    std::printf("%d files open, %d photos of %lld KB copied in %lld ms\n", kFolderFiles, kCopied,
        photo.size() / 1024, copyEndMs - copyStart);
    std::printf("folder copy-in: longest busy %.2f ms, bare 1/8 decode %.2f ms, ratio %.2f\n", busy,
        bare, busy / bare);
    std::printf("longest single event on the window's thread: %.2f ms of its CPU time\n",
        double(application.longestEventNs) / 1e6);
    if (listedMs < 0)
        std::printf("all %d listed: not within 60 s (%d listed)\n", kCopied,
            int(browser.ListBox1->count()) - kFolderFiles);
    else
        std::printf("all %d listed %lld ms after the copy began, %lld ms after it ended\n", kCopied,
            listedMs, copyStart + listedMs - copyEndMs);

    form.close();
    QDir::setCurrent(startDir);
    return listedMs < 0 ? 1 : 0;
}
