// Reads picture files every way the program does, inside a limit on its
// address space, and prints what each reading gave: "refused" or the size.
// A file that takes more memory than the limit ends this process instead.
//
//     bw_readpicture [--address-space-mb N] [--cpu-seconds N] [--shown] FILE...
//
// --cpu-seconds ends a reading that spins rather than letting it run on.
// --shown reads only as the browser shows a file, leaving out the slides.
#include "imaging/jpegcodec.h"
#include "imaging/picture.h"
#include "imaging/pictureformat.h"
#include "imaging/slidepicture.h"
#include "system/filenames.h"
#include "system/sanitizers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <sys/resource.h>

namespace {
QString outcome(const QImage &image)
{
    return image.isNull() ? QStringLiteral("refused")
                          : QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

QString outcome(const SlidePicture &slide)
{
    switch (slide.outcome) {
    case SlidePicture::Outcome::Ready:
        return outcome(slide.picture.image);
    case SlidePicture::Outcome::NotAPicture:
        return QStringLiteral("not a picture");
    default:
        return QStringLiteral("refused");
    }
}

// Each reading as "what: outcome", in the order the program might do them.
QStringList readings(const QString &path, bool slides)
{
    QStringList out;
    const QString kind = fileKind(QFileInfo(path).fileName());
    if (kind == u"JPG" || kind == u"JPEG") {
        // As the browser does: the header first, then the whole file.
        const auto bytes = readJpegFileBytes(path);
        for (const int n : {1, 2, 4, 8}) {
            const auto image = bytes ? decodeJpeg(*bytes, n) : std::nullopt;
            out << QStringLiteral("1/%1: ").arg(n) + outcome(image.value_or(QImage()));
        }
        const auto fast = bytes ? decodeJpeg(*bytes, 8, DctMethod::FastInteger) : std::nullopt;
        out << QStringLiteral("1/8 fast: ") + outcome(fast.value_or(QImage()));
    } else if (kind == u"BMP") {
        out << QStringLiteral("bitmap: ") + outcome(readBitmapFile(path).value_or(QImage()));
    } else if (kind == u"ICO") {
        out << QStringLiteral("icon: ") + outcome(readIconFile(path).value_or(Picture()).image);
    } else if (const PictureFormat *format = formatOfFile(QFileInfo(path).fileName())) {
        // Every other format as the browser shows it: through its row.
        const auto shown = format->decode(path, ViewDecode {});
        out << QStringLiteral("shown: ") + outcome(shown ? shown->picture.image : QImage());
    }
    if (slides)
        out << QStringLiteral("slide: ") + outcome(readSlidePicture(path, QSize(117, 84)));
    return out;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    QTextStream out(stdout);
    if (files.size() >= 2 && files.first() == u"--address-space-mb") {
        const rlim_t bytes = files.at(1).toULongLong() << 20;
        files = files.mid(2);
        if (kAddressSanitized) {
            out << "no address-space limit under AddressSanitizer\n";
        } else {
            const rlimit limit {bytes, bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                return 2;
        }
    }
    if (files.size() >= 2 && files.first() == u"--cpu-seconds") {
        const rlim_t seconds = files.at(1).toULongLong();
        files = files.mid(2);
        const rlimit limit {seconds, seconds};
        if (setrlimit(RLIMIT_CPU, &limit) != 0)
            return 2;
    }
    bool slides = true;
    if (!files.isEmpty() && files.first() == u"--shown") {
        slides = false;
        files.removeFirst();
    }
    for (const QString &path : files) {
        for (const QString &reading : readings(path, slides))
            out << QFileInfo(path).fileName() << ' ' << reading << '\n';
        out.flush();
    }
    return 0;
}
