// The mode commands, which open the browser in a view mode, and the menu
// items that hand view settings on to it.
#include "app/main.h"

#include "app/cover.h"
#include "browser/preview.h"
#include "widgets/speedbutton.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void TForm1::openBrowser(int mode, SpeedButton *modeButton)
{
    if (!BrowserOpen) {
        auto *browser = new TFormPreViews(this);
        QMdiSubWindow *window = ClientArea->addSubWindow(browser);
        // Disposed of by WMBrowserClosed once its close handling returned.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setWindowIcon(windowIcon());
        // Restoring the maximized window brings back its designed place and
        // size, not the smallest a sub-window can be.
        window->setGeometry(49, 88, 971, 650);
        BrowserWindow = window;
        FormPreViews = browser;
        BrowserOpen = true;
        window->showMaximized();
    }
    if (mode != 0)
        FormPreViews->HideSlides(0, 150);
    for (SpeedButton *button : {SpeedButton1, SpeedButton2, SpeedButton12})
        button->setEnabled(button != modeButton);
    FormPreViews->SetViewMode(this, mode);
    if (CoverOpen) {
        CoverOpen = false;
        if (FormCover)
            FormCover->CloseCover();
    }
}

void TForm1::SpeedButton1Click(QObject *)
{
    openBrowser(0, SpeedButton1);
}

void TForm1::SpeedButton2Click(QObject *)
{
    openBrowser(1, SpeedButton2);
}

void TForm1::SpeedButton12Click(QObject *)
{
    openBrowser(2, SpeedButton12);
}

// The current mode can be chosen again from the menu and is applied anew.
void TForm1::Photo1Click(QObject *)
{
    SpeedButton1->setEnabled(true);
    SpeedButton1Click(nullptr);
}

void TForm1::Slide1Click(QObject *)
{
    SpeedButton2->setEnabled(true);
    SpeedButton2Click(nullptr);
}

void TForm1::Study1Click(QObject *)
{
    SpeedButton12->setEnabled(true);
    SpeedButton12Click(nullptr);
}

void TForm1::BigSlide1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->BigSlide1Click(nullptr);
}

void TForm1::AverageSlide1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->AverangeSlide1Click(nullptr);
}

void TForm1::SmallSlide1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->SmallSlide1Click(nullptr);
}

void TForm1::setNavigatorMode(int mode)
{
    if (!BrowserOpen)
        return;
    FormPreViews->NavigatorMode = mode;
    FormPreViews->Redisplay();
    FormPreViews->Max1Click(nullptr);
}

void TForm1::Size11Click(QObject *)
{
    setNavigatorMode(1);
}

void TForm1::Size21Click(QObject *)
{
    setNavigatorMode(2);
}

void TForm1::Size31Click(QObject *)
{
    setNavigatorMode(3);
}

void TForm1::FullScreen1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->FullScreen1Click(nullptr);
}
