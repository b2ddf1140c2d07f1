// Switching between photo, slides and panorama mode from inside the browser.
#include "browser/preview.h"

#include "app/main.h"
#include "widgets/colorpanel.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QListWidget>

#include <utility>

namespace {
void fittedView(PictureControl &image)
{
    image.Stretch = true;
    image.AutoSize = false;
}
} // namespace

void TFormPreViews::Photo1Click(QObject *)
{
    if (!slidesShown())
        return;
    fittedView(*Image1);
    if (!Nature1->isEnabled())
        Nature1->setEnabled(true);
    Redisplay();
    mainForm->SpeedButton1->setEnabled(true);
    mainForm->SpeedButton1Click(nullptr);
}

void TFormPreViews::Slide1Click(QObject *)
{
    if (!Panel2->isHidden())
        return;
    fittedView(*Image1);
    if (!Nature1->isEnabled())
        Nature1->setEnabled(true);
    mainForm->SpeedButton2->setEnabled(true);
    mainForm->SpeedButton2Click(nullptr);
}

void TFormPreViews::Study1Click(QObject *)
{
    if (!Panel3->isHidden())
        return;
    fittedView(*Image1);
    Redisplay();
    mainForm->SpeedButton12->setEnabled(true);
    mainForm->SpeedButton12Click(nullptr);
}

void TFormPreViews::Image1DblClick(QObject *)
{
    mainForm->SpeedButton7->setEnabled(false);
    mainForm->SpeedButton8->setEnabled(false);
    // Toggles between photo mode and the mode the user came from.
    if (PreviousViewMode == 1 || (PreviousViewMode == 0 && ViewMode == 0))
        mainForm->SpeedButton2Click(nullptr);
    else if (PreviousViewMode == 2)
        mainForm->SpeedButton12Click(nullptr);
    else
        mainForm->SpeedButton1Click(nullptr);
    PanelResize(this);
    ListBox1Click(this);
}

void TFormPreViews::SlideClick(QObject *sender)
{
    const auto *slide = qobject_cast<PictureControl *>(sender);
    if (!slide)
        return;
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->setCurrentRow(-1);
        ListBox1->setCurrentRow(slide->Tag);
    }
    fittedView(*Image1);
    HideSlides(0, SlideCapacity);
    PanelResize(this);
    mainForm->SpeedButton1Click(mainForm->SpeedButton1);
    mainForm->SpeedButton1->setEnabled(false);
    mainForm->SpeedButton2->setEnabled(true);
    mainForm->SpeedButton12->setEnabled(true);
    ListBox1Click(nullptr);
}

void TFormPreViews::CompleteModeSwitch()
{
    if (!PlaceFolder.isEmpty()) {
        // Only the place asked for is read: the folder last shown may hold a
        // damaged file whose box would come first.
        OpenPlace(std::exchange(PlaceFolder, QString()), std::exchange(PlaceFile, QString()));
    } else {
        // A folder that cannot be shown leaves the list where it is.
        const QString folder = mainForm->ReadSettingString(QStringLiteral("filedir"));
        // A new window starts at the folder last shown, which raises no change:
        // its list is filled here.
        if (!DirectoryListBox1->setDirectory(folder) && ListBox1->count() == 0)
            DirectoryListBox1Change(this);
    }

    if (slidesShown()) {
        restartSlides(ListBox1->currentRow());
        const bool enabled = !Panel2->isHidden();
        Nature1->setEnabled(enabled);
        setSlideCommandsEnabled(enabled);
    }
    ModeSwitchPending = false;
    ListBox1Click(this);
}
