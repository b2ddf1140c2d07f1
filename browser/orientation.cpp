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
    // Pictures read ahead and slides were made the other way.
    readAhead->release();
    HideSlides(0, kSlideSlots);
    PanelResize(this);
    ListBox1Click(this);
}
