// Turning the shown picture, always from the stored file as the user sees it
// untouched: upright by its orientation tag when that is asked for.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/readahead.h"
#include "imaging/picture.h"
#include "imaging/pictureformat.h"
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
    const PictureFormat *format = formatOfFile(name);
    const QString path = FilePath(name);
    const BusyCursor busy; // a full-size decode and turn of a large photo

    // A turn of a large photo needs two full-size buffers besides the one
    // shown: the picture read ahead gives up its own.
    buffers.giveBack(readAhead->release());

    // The stored file at full size, whatever scale the view uses, turned
    // from upright: the tag's turn and the user's make one placement of the
    // pixels, as a JPEG is decoded.
    const auto take = [this](QSize output) { return buffers.take(output, QImage::Format_RGB32); };
    auto decoded
        = format ? decodeTurned(*format, path, Degrees, mainForm->ExifRotate, take) : std::nullopt;
    if (!decoded)
        return false;
    QImage turned = std::move(*decoded);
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
