// The file commands of the main menu, handed on to the open browser.
#include "app/main.h"

#include "browser/preview.h"

void TForm1::Save1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->Save1Click(nullptr);
}

void TForm1::Save2Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->Save2Click(nullptr);
}

void TForm1::CopyClipBoard2Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->CopyClip1Click(nullptr);
}

void TForm1::Delete1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->Delete1Click(nullptr);
}
