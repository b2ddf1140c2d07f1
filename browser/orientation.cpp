// Showing JPEGs upright by their EXIF Orientation, or as stored.
#include "app/main.h"
#include "browser/preview.h"
#include "browser/readahead.h"

void TFormPreViews::ExifRotate1Click(QObject *)
{
    mainForm->SetExifRotate(!mainForm->ExifRotate);
}

void TFormPreViews::ExifRotateChanged()
{
    // The save dialog's preview shows the files as the view does.
    SavePictureDialog1.Upright = mainForm->ExifRotate;
    // The picture shown, the one read ahead and the slides were made the
    // other way: all are made anew.
    shownDecode = ShownDecode {};
    buffers.giveBack(readAhead->release());
    HideSlides(0, kSlideSlots);
    PanelResize(this);
    ListBox1Click(this);
}
