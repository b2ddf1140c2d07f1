// Stepping through the folder from the toolbar, the menus and the slideshow.
#include "app/main.h"

#include "browser/preview.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAction>

void TForm1::SpeedButton8Click(QObject *sender)
{
    if (!BrowserOpen)
        return;
    TFormPreViews &browser = *FormPreViews;
    if (!browser.Nature1->isEnabled()) {
        // The actual-size view ends: the next picture is fitted again.
        browser.Nature1->setEnabled(true);
        browser.Image1->Stretch = true;
        browser.Image1->AutoSize = false;
    }
    int direction = 1;
    if (const auto *button = qobject_cast<const SpeedButton *>(sender)) {
        direction = button->Tag;
        stopSlideshow();
    }
    bool stepped = false;
    try {
        stepped = browser.Step(direction);
    } catch (const std::exception &) {
        // Not reported: the buttons stay on, so the user may try again.
    }
    // Off until the browser's timer sees the step finished.
    SpeedButton8->setEnabled(!stepped);
    SpeedButton7->setEnabled(!stepped);
    // A message about the file stepped onto let the timer run while it was
    // open, and the timer has seen the step finished already: it is to see
    // it once more, or the buttons would stay off.
    if (stepped && !browser.ReenableStepButtons && !browser.SlideBuildActive)
        browser.ReenableStepButtons = true;
}

void TForm1::stopSlideshow()
{
    // A step by hand ends the slideshow: the switch goes up, and the
    // switch's own handler applies the new state.
    SpeedButton3->setDownState(false);
    SpeedButton3Click(SpeedButton3);
}

void TForm1::Tuda1Click(QObject *)
{
    SpeedButton8Click(SpeedButton8);
}

void TForm1::Suda1Click(QObject *)
{
    SpeedButton8Click(SpeedButton7);
}
