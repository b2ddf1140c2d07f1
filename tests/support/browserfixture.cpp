/*
 * Starts the main form in a temporary folder, drives its preview browser by calling event handlers
 * directly, and builds the picture files that tests feed it. Opening presses a mode button and
 * runs one tick; settling repeats ticks until three browser flags are clear. The static helpers
 * need no form: some write files, others return encoded bytes, made by an image encoder or
 * assembled field by field in little-endian order.
 */
#include "support/browserfixture.h"

#include "browser/slidedecodes.h"
#include "imaging/jpegcodec.h"
#include "widgets/colorpanel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QMdiSubWindow>
#include <QTest>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>

BrowserFixture::BrowserFixture() : originalDir(QDir::currentPath())
{
    // Dialogs, settings and the current folder are all in place before the form exists, so nothing
    // its constructor or FormCreate does runs ahead of them.
    box = &ScriptedDialogs::install();
    forgetSettings();
    QDir::setCurrent(startDir.path());
    form = std::make_unique<TForm1>();
    form->FormCreate();
}

BrowserFixture::~BrowserFixture()
{
    form.reset();
    // Pending deleteLater requests normally wait for the event loop; sending them here carries
    // them out before the fixture is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Left before `startDir` is destroyed, which removes that folder.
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

void BrowserFixture::settle()
{
    TFormPreViews &shown = browser();
    // The flags are tested before each tick, so a browser already at rest is not ticked. The limit
    // turns an endless wait into a failure.
    for (int tick = 0; tick < 1000; ++tick) {
        if (!shown.SlideBuildActive && !shown.ModeSwitchPending && !shown.ReenableStepButtons)
            return;
        this->tick();
    }
    QFAIL("the browser never settled");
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
    // Called directly so the layout does not depend on a resize event being delivered.
    browser.PanelResize(browser.Panel);
}

void BrowserFixture::touch(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        QFAIL(qPrintable(QStringLiteral("cannot write ") + path));
    // Opening has already created or emptied the file.
    if (size == 0)
        return;
    // A real picture of the kind the name says, so showing it works.
    const QString kind = QFileInfo(path).suffix().toUpper();
    // For these kinds `size` only has to be nonzero; the picture has fixed dimensions and its own
    // length.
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
    // With an odd size the right and lower quadrants take the spare pixel: a width of 5 splits
    // into 2 and 3.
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

namespace {
void append16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void append32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}
} // namespace

QByteArray BrowserFixture::iconBytes(const QList<QSize> &sizes)
{
    // Directory, then per image a bitmap header of twice the height, the
    // pixels bottom up, and an all-clear transparency mask.
    QList<QByteArray> images;
    for (const QSize size : sizes) {
        QByteArray image;
        // One bit per pixel, padded to whole 32-bit words: a width of 16 takes 4 bytes, 33 takes
        // 8.
        const int maskRow = (size.width() + 31) / 32 * 4;
        append32(image, 40);
        append32(image, quint32(size.width()));
        append32(image, quint32(size.height() * 2));
        append16(image, 1);
        append16(image, 32);
        append32(image, 0);
        append32(image, quint32(size.width() * size.height() * 4 + maskRow * size.height()));
        image.append(16, '\0');
        for (int i = 0; i < size.width() * size.height(); ++i)
            append32(image, 0xff3366cc);
        image.append(maskRow * size.height(), '\0');
        images << image;
    }
    QByteArray bytes;
    append16(bytes, 0);
    append16(bytes, 1);
    append16(bytes, quint16(sizes.size()));
    // Image data follows the 6-byte header and 16 bytes per entry. With two 16 by 16 icons the
    // first starts at 38, is 40 + 1024 + 64 = 1128 bytes long, and the second starts at 1166.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        bytes.append(char(sizes[i].width() & 0xff)); // 0 stands for 256
        bytes.append(char(sizes[i].height() & 0xff));
        bytes.append(2, '\0');
        append16(bytes, 1);
        append16(bytes, 32);
        append32(bytes, quint32(images[i].size()));
        append32(bytes, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        bytes += image;
    return bytes;
}

QByteArray BrowserFixture::alphaBitmapBytes(QSize size, QRgb argb)
{
    // A version 4 header with bit fields, alpha in the top byte.
    constexpr quint32 header = 108;
    const quint32 pixels = quint32(size.width() * size.height()) * 4;
    QByteArray bytes("BM");
    // File header, info header, then pixels: 2 by 2 pixels give 14 + 108 + 16 = 138 bytes, with
    // the pixels at 122.
    append32(bytes, 14 + header + pixels);
    append32(bytes, 0);
    append32(bytes, 14 + header);
    append32(bytes, header);
    append32(bytes, quint32(size.width()));
    append32(bytes, quint32(size.height()));
    append16(bytes, 1);
    append16(bytes, 32);
    append32(bytes, 3);
    append32(bytes, pixels);
    append32(bytes, 2835);
    append32(bytes, 2835);
    append32(bytes, 0);
    append32(bytes, 0);
    for (const quint32 mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
        append32(bytes, mask);
    append32(bytes, 0x73524742); // sRGB
    // Colour endpoints and gamma values, 36 and 12 bytes, which complete the 108-byte header.
    bytes.append(48, '\0');
    for (int i = 0; i < size.width() * size.height(); ++i)
        append32(bytes, argb);
    return bytes;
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
            // The compressed data after the scan header has no length to step by, so the rest is
            // copied whole.
            out += jpeg.mid(at);
            break;
        }
        // Drops the quantisation tables. A segment's length counts its own two bytes but not the
        // marker, hence 2 + length.
        if (marker != 0xDB)
            out += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return out;
}

bool BrowserFixture::sameTime(const QString &path, const QString &from)
{
    struct stat stamp { };
    if (::stat(QFile::encodeName(from).constData(), &stamp) != 0)
        return false;
    // The access time is copied along; `path` must already exist.
    const struct timespec times[2] = {stamp.st_atim, stamp.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
