// The main window's one-second tick: the slideshow, the cover and the
// information line.
#include "app/main.h"

#include "app/cover.h"
#include "browser/preview.h"
#include "dialogs/guarded.h"
#include "widgets/statuspanels.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>

void TForm1::Timer1Timer(QObject *)
{
    countSlideshowTick();
    if (!CoverOpen && !BrowserOpen)
        OpenCover();
    Edit1->setText(BrowserOpen ? InformationLine() : QString());
}

QString TForm1::InformationLine() const
{
    if (!BrowserOpen)
        return QString();
    const TFormPreViews &browser = *FormPreViews;
    QString scale;
    switch (browser.JpegScale) {
    case 0:
        scale = QStringLiteral("нет.");
        break;
    case 1:
        scale = QStringLiteral("1/2.");
        break;
    case 2:
        scale = QStringLiteral("1/4.");
        break;
    case 3:
        scale = QStringLiteral("1/8.");
        break;
    }
    QString slides;
    switch (browser.SlideSize) {
    case 0:
        slides = QStringLiteral(" Размер слайдов - макс.");
        break;
    case 2:
        slides = QStringLiteral(" Размер слайдов - средн.");
        break;
    case 4:
        slides = QStringLiteral(" Размер слайдов - мин.");
        break;
    }
    // Nothing selected (-1) counts as position 0.
    const int position = browser.ListBox1->currentRow() + 1;
    return QStringLiteral(" Ф.№ ") + QString::number(position) + QStringLiteral(" - из ")
        + QString::number(browser.ListBox1->count()) + QStringLiteral(". Компрессия .jpg - ")
        + scale + slides;
}

void TForm1::OpenCover()
{
    CoverOpen = true;
    auto *cover = new TFormCover(windowIcon());
    ClientArea->addSubWindow(cover); // the cover disposes of itself when closed
    FormCover = cover;
    cover->SetNotifyWindow(this);
    // The file line's panel: the hint panel is rewritten whenever the
    // pointer moves onto or off a control.
    StatusBar1->setPanelText(1, TFormCover::StatusText());
    // A damaged "fon.jpg" is reported and the built-in picture stays.
    runGuarded([cover] { cover->FormCreate(); });
    cover->showMaximized();
}
