// "Свойства" from the main menu: the browser's window of the current file.
#include "app/main.h"

#include "browser/preview.h"

void TForm1::Properties1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->Properties1Click(nullptr);
}
