// The turn commands of the toolbar and the main menu.
#include "app/main.h"

#include "browser/preview.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

void TForm1::SpeedButton6Click(QObject *sender)
{
    const auto *button = qobject_cast<SpeedButton *>(sender);
    if (!BrowserOpen || !button)
        return;
    if (button->Tag == 4) {
        FormPreViews->ListBox1Click(nullptr);
        return;
    }
    if (!FormPreViews->RotatePicture(button->Tag * 90))
        return;
    const QImage &turned = FormPreViews->RotatedBitmap;
    FormPreViews->FitPicture(turned.width(), turned.height());
    FormPreViews->ApplyPictureRect();
    FormPreViews->ShowPicture(Picture::bitmap(turned));
}

// Each menu item enables its toolbar twin and runs it.
void TForm1::InitialClick(QObject *)
{
    SpeedButton13->setEnabled(true);
    SpeedButton6Click(SpeedButton13);
}

void TForm1::Left1Click(QObject *)
{
    SpeedButton6->setEnabled(true);
    SpeedButton6Click(SpeedButton6);
}

void TForm1::Right1Click(QObject *)
{
    SpeedButton4->setEnabled(true);
    SpeedButton6Click(SpeedButton4);
}

void TForm1::TurnClick(QObject *)
{
    SpeedButton5->setEnabled(true);
    SpeedButton6Click(SpeedButton5);
}

// The main menu's JPEG scale lasts until the browser closes; only the
// browser's own items store it.
void TForm1::setJpegScale(int scale)
{
    if (!BrowserOpen)
        return;
    FormPreViews->JpegScale = scale;
    FormPreViews->Redisplay();
    FormPreViews->MarkJpegScale();
}

void TForm1::FullSize1Click(QObject *)
{
    setJpegScale(0);
}

void TForm1::HalfSize1Click(QObject *)
{
    setJpegScale(1);
}

void TForm1::QuarterSize1Click(QObject *)
{
    setJpegScale(2);
}

void TForm1::EighthSize11Click(QObject *)
{
    setJpegScale(3);
}
