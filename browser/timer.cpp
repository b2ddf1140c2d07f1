// The browser's timer: one small piece of work per tick.
#include "browser/preview.h"

#include "app/main.h"
#include "widgets/colorpanel.h"
#include "widgets/statuspanels.h"

#include <QTimer>

void TFormPreViews::Timer1Timer(QObject *)
{
    if (ReenableStepButtons) {
        enableStepButtons();
        ReenableStepButtons = false;
    }
    if (SlideBuildActive) {
        if (!Panel2->isHidden())
            buildNextSlide(Panel2);
        else if (!Panel3->isHidden())
            buildNextSlide(Panel3);
        else
            endBuildRun(); // no panel to build for: the run could never end
    }
    if (ModeSwitchPending)
        CompleteModeSwitch();
    ++InfoClearTicks;
    if (InfoClearTicks % 1000 == 0) {
        InfoClearTicks = 1;
        mainForm->StatusBar1->setPanelText(1, QString());
        TellPartlyShown(); // said for as long as such a picture is shown
        TellZoom();
    }
    paceTimer();
}

void TFormPreViews::paceTimer()
{
    // Quick while there is work; otherwise about the period the original
    // platform gave, which also sets how often the file line is wiped.
    const bool busy = SlideBuildActive || ModeSwitchPending || ReenableStepButtons;
    Timer1->setInterval(busy ? 1 : 15);
}
