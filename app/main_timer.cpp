// The main window's one-second tick.
#include "app/main.h"

#include "app/cover.h"
#include "platform/guarded.h"
#include "platform/statuspanels.h"

#include <QLineEdit>
#include <QMdiArea>

void TForm1::Timer1Timer(QObject *)
{
    // The slideshow counts only while a browser is open (see the browser).
    if (!CoverOpen && !BrowserOpen)
        OpenCover();
    if (!BrowserOpen)
        Edit1->setText(QString());
}

void TForm1::OpenCover()
{
    CoverOpen = true;
    auto *cover = new TFormCover(windowIcon());
    ClientArea->addSubWindow(cover); // the cover disposes of itself when closed
    FormCover = cover;
    cover->SetNotifyWindow(this);
    StatusBar1->setPanelText(1, QString());
    // A damaged "fon.jpg" is reported and the built-in picture stays.
    runGuarded([cover] { cover->FormCreate(); });
    cover->showMaximized();
}
