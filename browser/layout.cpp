// The browser's layout: navigator width, slide panels and slide geometry.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/slidedecodes.h"
#include "widgets/colorpanel.h"
#include "widgets/drivebox.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QListWidget>
#include <QTimer>

namespace {
// A quotient worked out in floating point and truncated toward zero.
int truncDiv(double numerator, double denominator)
{
    return int(numerator / denominator);
}
} // namespace

// Lays out the browser from left to right: the navigator and its lists first, then the slide
// panels beside it, then the slide geometry. It ends by showing the current file again when the
// outer size has changed.
void TFormPreViews::PanelResize(QObject *)
{
    // FormCreate leaves this flag false and SetViewMode raises it, so a resize before the first
    // mode is set does nothing.
    if (!LayoutReady)
        return;

    // With a panel 1000 pixels wide the navigator gets 270 pixels, 125 in mode 2, and a sliver of
    // 2 in mode 3.
    int navigatorWidth = Panel->width() / 4 + 20;
    if (NavigatorMode == 3)
        navigatorWidth = 2;
    else if (NavigatorMode == 2)
        navigatorWidth = Panel->width() / 8;
    Panel1->resize(navigatorWidth, Panel1->height());

    const int innerWidth = Panel1->width() - 8;
    DriveComboBox1->resize(innerWidth, DriveComboBox1->height());
    DirectoryListBox1->setGeometry(DirectoryListBox1->x(),
        DriveComboBox1->y() + DriveComboBox1->height() + 2, innerWidth, Panel1->height() / 3);
    FilterComboBox1->setGeometry(FilterComboBox1->x(),
        DirectoryListBox1->y() + DirectoryListBox1->height() + 2, innerWidth,
        FilterComboBox1->height());
    // The file list takes the height the controls above it leave over, and none at all in a window
    // too low for them.
    const int listTop = FilterComboBox1->y() + FilterComboBox1->height() + 2;
    ListBox1->setGeometry(
        ListBox1->x(), listTop, innerWidth, std::max(Panel1->height() - listTop - 4, 0));

    const int slidesLeft = Panel1->x() + Panel1->width() + 1;
    const int slidesWidth = std::max(Panel->width() - Panel1->x() - Panel1->width() - 2, 0);
    Panel2->setGeometry(slidesLeft, Panel2->y(), slidesWidth, Panel2->height());
    Panel3->setGeometry(slidesLeft, Panel3->y(), slidesWidth, Panel3->height());

    if (ViewMode == 0) {
        Panel2->hide();
        Panel3->hide();
        Nature1->setEnabled(true);
        Image1->show();
        setSlideCommandsEnabled(true);
    } else {
        // A slide size that would divide by zero gives an empty strip.
        const int stripHeight
            = SlideSize + 5 == 0 ? 0 : truncDiv(Panel->height(), double(SlideSize) + 5);
        // A larger SlideSize means smaller slides: with a panel 630 pixels high, sizes 4, 2 and 0
        // divide by 9, 7 and 5 and give 70, 90 and 126. The height is set in the panorama too,
        // where Panel2 is hidden, because applySlideGeometry takes the slide size from it.
        Panel2->resize(Panel2->width(), std::max(stripHeight, 0));
        if (ViewMode == 1) {
            Panel3->hide();
            Panel2->move(Panel2->x(), Panel1->height() - Panel2->height() - 1);
            Panel2->show();
            Nature1->setEnabled(true);
            setSlideCommandsEnabled(true);
        } else {
            Panel2->hide();
            Panel3->setGeometry(Panel3->x(), 1, Panel3->width(), std::max(Panel->height() - 2, 0));
            Panel3->show();
            // SetViewMode reads this disabled state at the next switch as the sign to restore
            // stretching and show the file again.
            Nature1->setEnabled(false);
            setSlideCommandsEnabled(false);
        }
    }

    // This must follow the sizing and hiding above, as applySlideGeometry reads both.
    if (slidesShown())
        applySlideGeometry();

    const QSize outer = parentWidget() ? parentWidget()->size() : size();
    // A call at an unchanged outer size stops here, so moving the inner parts alone does not show
    // the file again. During a mode switch the size is not noted either, and a later call still
    // sees it as new.
    if ((outer.width() == LastWidth && outer.height() == LastHeight) || ModeSwitchPending)
        return;
    LastWidth = outer.width();
    LastHeight = outer.height();
    ListBox1Click(this);
}

// Works out how many slides fit, and where they begin, from the current sizes of Panel2 and
// Panel3. In a strip 90 pixels high and 700 wide a slide is 120 by 86, b is 5, and (700 - 10) /
// 120 gives 5 columns. These take 600 pixels, so SlideLeft is 50.
void TFormPreViews::applySlideGeometry()
{
    SlideHeight = Panel2->height() - 4;
    SlideWidth = truncDiv(Panel2->height() * 4, 3);
    const bool strip = !Panel2->isHidden();
    // A picture area too low for a slide gets no slides at all.
    if (SlideWidth <= 0 || SlideHeight <= 0 || (!strip && SlideHeight - 2 <= 0)) {
        // Returning here also keeps zero out of the divisors below: SlideWidth, and for the
        // panorama SlideHeight and SlideHeight - 2.
        SlideRows = 0;
        SlideColumns = 0;
        SlideCapacity = 0;
        SlideLeft = 0;
        return;
    }
    const int b = truncDiv(Panel2->width(), SlideWidth);
    if (strip) {
        SlideRows = 1;
    } else {
        // Each row is counted 2 pixels lower than SlideHeight: a panel 628 pixels high with slides
        // of 86 gives c = 7, then (628 - 14) / 84, which is 7 rows.
        const int c = truncDiv(Panel3->height(), SlideHeight);
        SlideRows = truncDiv(Panel3->height() - 2 * c, SlideHeight - 2);
    }
    SlideColumns = truncDiv(Panel2->width() - 2 * b, SlideWidth);
    SlideCapacity = SlideColumns * SlideRows;
    SlideLeft = (Panel2->width() - SlideWidth * SlideCapacity) / 2;

    const int d = Panel->width() - Panel2->width();
    // A picture that begins left of the first slide pulls the slides left to begin with it, and
    // the file is shown again with the new SlideLeft. While a mode switch is pending the picture's
    // place is not used.
    if (Image1->x() < d + SlideLeft && !ModeSwitchPending) {
        SlideLeft = Image1->x() - d;
        ListBox1Click(this);
    }
}

void TFormPreViews::setSlideCommandsEnabled(bool enabled)
{
    // Nothing to copy, save or delete while the view is empty; showing a
    // picture brings them back.
    const bool pictureShown = !Image1->picture().isEmpty();
    for (QAction *item : {CopyClip1, Save1, Delete1, Save2})
        item->setEnabled(enabled && pictureShown);
}

// Changes the view mode: the old mode's zoom, actual size, decodes and animation are ended first,
// then PanelResize lays out the new one.
void TFormPreViews::SetViewMode(TForm1 *mainWindow, int mode)
{
    // Held down while the old state is undone, so that a PanelResize in between returns at once.
    LayoutReady = false;
    MainWindowHandle = mainWindow;
    if (Image1->zoom())
        ApplyPictureRect(); // a mode change ends the zoom
    if (!Nature1->isEnabled()) {
        // Leave the actual-size view.
        Nature1->setEnabled(true);
        Image1->Stretch = true;
        Image1->AutoSize = false;
        ListBox1Click(this);
        Nature1->setEnabled(true);
    }
    slideDecodes->cancel(); // decodes for the old mode's slides are not wanted
    if (mode != 0)
        stopAnimation(); // an animation plays in photo mode only
    PreviousViewMode = ViewMode;
    ViewMode = mode;
    mainForm->EnableViewMenus(true);
    // Set before PanelResize, which then only lays out and does not show the file again itself.
    // The flag is still set when this method returns.
    ModeSwitchPending = true;
    LayoutReady = true;
    paceTimer();
    PanelResize(this);

    // PanelResize has just shown or hidden Panel3, so this is true in every mode but the panorama.
    // Asked earlier, it would answer for the old mode.
    const bool enabled = Panel3->isHidden();
    for (QAction *item : {LeftRotate1, RightRotate1, Turn1, InitialPlace})
        item->setEnabled(enabled);
    setTurnCommandsEnabled(enabled);
    setSlideCommandsEnabled(enabled);
    for (QAction *item : {mainForm->Initial, mainForm->Turn, mainForm->Left1, mainForm->Right1,
             mainForm->CopyClipBoard2, mainForm->Save1, mainForm->Save2, mainForm->Delete1})
        item->setEnabled(enabled);
}

void TFormPreViews::Redisplay()
{
    PanelResize(this);
    if (ListBox1->count() == 0)
        return;
    // Blocked, so the list's own signals cannot add a second showing to the explicit one below.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->setCurrentRow(ListBox1->currentRow());
    ListBox1Click(nullptr);
}

// Hides the slots from `first` up to but not including `end`. Both are clamped to the slots there
// are, so callers may pass a fixed upper bound, and slots without an image are skipped.
void TFormPreViews::HideSlides(int first, int end)
{
    for (int slot = std::max(first, 0); slot < std::min(end, int(SlideImages.size())); ++slot) {
        if (SlideImages[slot])
            SlideImages[slot]->hide();
    }
}

bool TFormPreViews::slidesShown() const
{
    return !Panel2->isHidden() || !Panel3->isHidden();
}

// Starts the building of slides over, from the file `fromFile` and slot 0, dropping decodes under
// way. The result tells whether anything will be built.
bool TFormPreViews::restartSlides(int fromFile)
{
    slideDecodes->cancel();
    BuildFileIndex = fromFile;
    BuildSlot = 0;
    if (!slidesShown())
        return false;
    BuildLimit = !Panel2->isHidden() ? 15 : 150;
    // A geometry without room for a slide builds nothing.
    SlideBuildActive = SlideCapacity > 0;
    paceTimer();
    return SlideBuildActive;
}

// Serves the three navigator entries, whose data is the mode: 1, 2 or 3. A sender that is not an
// action leaves the mode alone and only restarts the slides.
void TFormPreViews::Max1Click(QObject *sender)
{
    if (const auto *item = qobject_cast<QAction *>(sender)) {
        NavigatorMode = item->data().toInt();
        Redisplay();
    }
    HideSlides(0, kSlideSlots); // also those past a capacity that shrank
    restartSlides(ListBox1->currentRow());
}

namespace {
// SlideSize has to be set before PanelResize, which derives the slide height from it. The old
// slides are hidden first, as their places belong to the old size.
void setSlideSize(TFormPreViews &browser, TForm1 &mainWindow, int size)
{
    mainWindow.WriteSettingInt(QStringLiteral("slides"), size);
    browser.SlideSize = size;
    browser.HideSlides(0, 150);
    browser.PanelResize(&browser);
    browser.ListBox1Click(&browser);
}
} // namespace

void TFormPreViews::SmallSlide1Click(QObject *)
{
    setSlideSize(*this, *mainForm, 4);
}

void TFormPreViews::AverangeSlide1Click(QObject *)
{
    setSlideSize(*this, *mainForm, 2);
}

void TFormPreViews::BigSlide1Click(QObject *)
{
    setSlideSize(*this, *mainForm, 0);
}
