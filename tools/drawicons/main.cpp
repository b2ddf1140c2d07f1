// Renders brindlewick.svg in the given folder to brindlewick-N.png for every
// size the icon theme is given:
//
//   drawicons <icon folder>
//
// It needs no display: the offscreen platform is used unless QT_QPA_PLATFORM
// says otherwise.

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    // No window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <icon folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QSvgRenderer drawing(folder.filePath(QStringLiteral("brindlewick.svg")));
    if (!drawing.isValid()) {
        std::fprintf(stderr, "cannot read %s/brindlewick.svg\n", argv[1]);
        return 1;
    }

    bool ok = true;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            drawing.render(&painter);
        }
        const QString path = folder.filePath(QStringLiteral("brindlewick-%1.png").arg(size));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
            continue;
        }
        std::printf("wrote %s\n", qPrintable(path));
    }
    return ok ? 0 : 1;
}
