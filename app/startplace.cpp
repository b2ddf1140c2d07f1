#include "app/startplace.h"

#include "app/main.h"
#include "browser/preview.h"
#include "widgets/speedbutton.h"

void openBrowserAt(TForm1 &form, const StartPlace &place)
{
    form.SpeedButton1Click(form.SpeedButton1);
    if (TFormPreViews *browser = form.FormPreViews) {
        // Taken by the switch the photo button started, in the browser's
        // next tick, instead of the folder last shown.
        browser->PlaceFolder = place.folder;
        browser->PlaceFile = place.fileName;
    }
}

void showPlace(TFormPreViews &browser, const StartPlace &place)
{
    browser.OpenPlace(place.folder, place.fileName);
}
