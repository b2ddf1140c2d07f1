// Turning the shown picture, always from the stored file.
#include "browser/preview.h"

#include "app/main.h"
#include "platform/jpegcodec.h"
#include "platform/picture.h"
#include "platform/quarterturn.h"
#include "platform/speedbutton.h"

#include <QListWidget>

bool TFormPreViews::RotatePicture(int Degrees)
{
    const int current = ListBox1->currentRow();
    if (current < 0)
        return false;
    const QString name = ListBox1->item(current)->text();
    const QString kind = FileKind(name);
    const QString path = FilePath(name);

    // The stored file at full size, whatever scale the view uses.
    std::optional<QImage> working;
    if (kind == u"JPG" || kind == u"JPEG") {
        if (const auto bytes = readFileBytes(path))
            working = decodeJpeg(*bytes, 1);
    } else if (kind == u"BMP") {
        working = readBitmapFile(path);
    }
    if (!working)
        return false;
    QImage turned = quarterTurn(*working, Degrees);
    if (turned.isNull())
        return false;
    RotatedBitmap = std::move(turned);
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
