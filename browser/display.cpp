// Showing the current file.
#include "browser/preview.h"

#include "app/main.h"
#include "platform/colorpanel.h"
#include "platform/speedbutton.h"

#include <QListWidget>

void TFormPreViews::ListBox1Click(QObject *sender)
{
    if (ListBox1->currentRow() < 0)
        return;

    // With a sender a visible strip or panorama is rebuilt from this file.
    const bool slidesShown = !Panel2->isHidden() || !Panel3->isHidden();
    if (slidesShown && !ModeSwitchPending && sender) {
        HideSlides(0, SlideCapacity);
        BuildFileIndex = ListBox1->currentRow();
        if (restartSlides())
            return;
    }
    mainForm->SpeedButton8->setEnabled(true);
    mainForm->SpeedButton7->setEnabled(true);
}
