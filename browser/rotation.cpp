// Turning the shown picture, always from the stored file as the user sees it
// untouched: upright by its orientation tag when that is asked for.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/readahead.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpeglook.h"
#include "imaging/orientation.h"
#include "imaging/picture.h"
#include "imaging/quarterturn.h"
#include "widgets/busycursor.h"
#include "widgets/speedbutton.h"

#include <QListWidget>

bool TFormPreViews::RotatePicture(int Degrees)
{
    const int current = ListBox1->currentRow();
    // Nothing of the current file is shown (it could not be read): there is
    // nothing to turn.
    if (current < 0 || !showsCurrentFile())
        return false;
    const QString name = ListBox1->item(current)->text();
    const QString kind = FileKind(name);
    const QString path = FilePath(name);
    const BusyCursor busy; // a full-size decode and turn of a large photo

    // A turn of a large photo needs two full-size buffers besides the one
    // shown: the picture read ahead gives up its own.
    buffers.giveBack(readAhead->release());

    // The stored file at full size, whatever scale the view uses, turned
    // from upright: the tag's turn and the user's make one placement of the
    // pixels, as a JPEG is decoded.
    QImage turned;
    JpegLook look;
    if (kind == u"JPG" || kind == u"JPEG") {
        const auto bytes = readJpegPictureBytes(path);
        const auto take
            = [this](QSize output) { return buffers.take(output, QImage::Format_RGB32); };
        if (bytes)
            look = readJpegLook(*bytes, mainForm->ExifRotate);
        const int placed = orientationOf(turnedSteps(look.orientation, Degrees));
        if (!bytes || !decodeJpegUprightInto(*bytes, 1, DctMethod::Default, placed, turned, take)) {
            buffers.giveBack(std::move(turned));
            return false;
        }
        markColorSpace(turned, look);
    } else if (kind == u"BMP") {
        const QImage working = readBitmapFile(path).value_or(QImage());
        if (working.isNull())
            return false;
        const QSize turnedSize = Degrees == 180 ? working.size() : working.size().transposed();
        turned = buffers.take(turnedSize, QImage::Format_RGB32);
        if (!quarterTurnInto(working, Degrees, turned)) {
            buffers.giveBack(std::move(turned));
            return false;
        }
    } else {
        return false;
    }
    std::swap(RotatedBitmap, turned);
    RotatedDegrees = Degrees;
    buffers.giveBack(std::move(turned));
    return true;
}

void TFormPreViews::LeftRotate1Click(QObject *)
{
    mainForm->SpeedButton6Click(mainForm->SpeedButton6);
}

void TFormPreViews::RightRotate1Click(QObject *)
{
    mainForm->SpeedButton6Click(mainForm->SpeedButton4);
}

void TFormPreViews::Turn1Click(QObject *)
{
    mainForm->SpeedButton6Click(mainForm->SpeedButton5);
}

void TFormPreViews::InitialPlaceClick(QObject *)
{
    ListBox1Click(this);
}
