#pragma once

#include "app/main.h"
#include "browser/preview.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

// A main window started as at a first run, from a start-up folder of its
// own, with the dialogs answered by a script.
class BrowserFixture {
public:
    BrowserFixture();
    ~BrowserFixture();

    // Opens the browser in a mode through the main window's mode command and
    // lets its timer complete the switch.
    TFormPreViews &open(int mode);
    TFormPreViews &browser() { return *form->FormPreViews; }
    // One tick of the browser's timer, once the slide decoders have finished
    // what they were given, so every tick sees the same state.
    void tick();
    // Ticks until the browser has built its slides, finished a change of
    // mode and given back its step buttons; fails the test when it never does.
    void settle();
    // Closes the browser as the user does and disposes of it.
    void closeBrowser();
    // Lays the browser out as if its client panel were `panel` pixels, with
    // the navigator at left 1, two pixels lower than the panel.
    static void layOut(TFormPreViews &browser, QSize panel = QSize(963, 616));

    // Writes a small picture of the kind the name's extension says (empty
    // when `size` is 0; other names get `size` bytes).
    static void touch(const QString &path, qint64 size = 16);
    static void writeFile(const QString &path, const QByteArray &bytes);
    // Gives `path` the modification time of `from` to the nanosecond.
    static bool sameTime(const QString &path, const QString &from);
    // Four coloured quadrants: red, green / blue, yellow. A wrong turn or
    // mirror shows at once in the corners.
    static QImage quadrants(QSize size);
    // `format` is "jpg" (our encoder), "bmp" or "ico".
    static QByteArray pictureBytes(QSize size, const char *format);
    // A JPEG whose header reads but whose quantisation tables are gone, so
    // decoding it fails.
    static QByteArray undecodableJpeg();
    // An icon file holding one opaque 32-bit image of each size, in order.
    static QByteArray iconBytes(const QList<QSize> &sizes);
    // A 32-bit bitmap with an alpha channel, every pixel `argb`.
    static QByteArray alphaBitmapBytes(QSize size, QRgb argb);

    ScriptedDialogs *box = nullptr;
    QTemporaryDir startDir;
    std::unique_ptr<TForm1> form;

private:
    QString originalDir;
};
