// The "Сохранять эскизы" item of the "&Вид" menu and its setting: whether
// slides use the desktop's shared thumbnails. Some users want no previews
// of their photos kept on disk.
#include "app/main.h"

#include <QAction>

void TForm1::ThumbCache1Click(QObject *)
{
    SetThumbCache(!ThumbCache);
}

void TForm1::SetThumbCache(bool on)
{
    ThumbCache = on;
    WriteSettingInt(QStringLiteral("thumbcache"), on ? 1 : 0);
    ThumbCache1->setChecked(ThumbCache);
}
