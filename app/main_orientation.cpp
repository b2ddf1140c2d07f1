// The "Поворачивать по EXIF" item of the "&Вид" menu and its setting.
#include "app/main.h"
#include "browser/preview.h"

#include <QAction>

void TForm1::ExifRotate1Click(QObject *)
{
    SetExifRotate(!ExifRotate);
}

void TForm1::SetExifRotate(bool on)
{
    ExifRotate = on;
    WriteSettingInt(QStringLiteral("exifrotate"), on ? 1 : 0);
    MarkExifRotate();
    if (BrowserOpen)
        FormPreViews->ExifRotateChanged();
}

void TForm1::MarkExifRotate()
{
    ExifRotate1->setChecked(ExifRotate);
    if (FormPreViews && FormPreViews->ExifRotate1)
        FormPreViews->ExifRotate1->setChecked(ExifRotate);
}
