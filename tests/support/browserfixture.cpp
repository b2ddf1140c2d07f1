#include "support/browserfixture.h"

#include "browser/slidedecodes.h"
#include "platform/colorpanel.h"
#include "platform/jpegcodec.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QMdiSubWindow>
#include <QTest>

BrowserFixture::BrowserFixture() : originalDir(QDir::currentPath())
{
    box = &ScriptedDialogs::install();
    forgetSettings();
    QDir::setCurrent(startDir.path());
    form = std::make_unique<TForm1>();
    form->FormCreate();
}

BrowserFixture::~BrowserFixture()
{
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(originalDir);
}

TFormPreViews &BrowserFixture::open(int mode)
{
    switch (mode) {
    case 0:
        form->SpeedButton1Click(nullptr);
        break;
    case 1:
        form->SpeedButton2Click(nullptr);
        break;
    default:
        form->SpeedButton12Click(nullptr);
        break;
    }
    tick();
    return browser();
}

void BrowserFixture::tick()
{
    form->FormPreViews->slideDecodes->waitForDone();
    form->FormPreViews->Timer1Timer(nullptr);
}

void BrowserFixture::closeBrowser()
{
    form->BrowserWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BrowserFixture::layOut(TFormPreViews &browser, QSize panel)
{
    browser.Panel->resize(panel);
    browser.Panel1->setGeometry(1, 1, browser.Panel1->width(), panel.height() - 2);
    browser.PanelResize(browser.Panel);
}

void BrowserFixture::touch(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
    if (size == 0)
        return;
    // A real picture of the kind the name says, so showing it works.
    const QString kind = QFileInfo(path).suffix().toUpper();
    if (kind == u"JPG" || kind == u"JPEG")
        file.write(pictureBytes(QSize(16, 12), "jpg"));
    else if (kind == u"BMP")
        file.write(pictureBytes(QSize(16, 12), "bmp"));
    else if (kind == u"ICO")
        file.write(pictureBytes(QSize(16, 16), "ico"));
    else
        file.write(QByteArray(size, 'x'));
}

QImage BrowserFixture::quadrants(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb colour = y < h ? (x < w ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                      : (x < w ? qRgb(0, 0, 255) : qRgb(255, 255, 0));
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

QByteArray BrowserFixture::pictureBytes(QSize size, const char *format)
{
    const QImage image = quadrants(size);
    if (qstrcmp(format, "jpg") == 0)
        return encodeJpeg(image).value_or(QByteArray());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(
        qstrcmp(format, "ico") == 0 ? image.convertToFormat(QImage::Format_ARGB32) : image);
    return bytes;
}

void BrowserFixture::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
    file.write(bytes);
}

QByteArray BrowserFixture::undecodableJpeg()
{
    const QByteArray jpeg = pictureBytes(QSize(32, 32), "jpg");
    QByteArray out = jpeg.left(2);
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (marker == 0xDA) {
            out += jpeg.mid(at);
            break;
        }
        if (marker != 0xDB)
            out += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return out;
}
