// The slide strip and the panorama: one slide built per tick of the timer,
// and stepping through the folder, which reuses the slides on show and
// builds only those that come into view.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/slidedecodes.h"
#include "dialogs/guarded.h"
#include "widgets/colorpanel.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QListWidget>

namespace {
constexpr int kStripSlots = 15;

// The smallest n >= 1 with n * step >= length.
int smallestCover(int length, int step)
{
    if (step <= 0 || length <= step)
        return 1;
    return (length + step - 1) / step;
}

// A slide is read at the device pixels its place covers, so a HiDPI screen
// shows it sharp; the place itself stays in logical pixels.
QSize slidePixels(const QWidget &panel, QRect place)
{
    return (QSizeF(place.size()) * panel.devicePixelRatioF()).toSize();
}
} // namespace

SlideReading TFormPreViews::slideReading() const
{
    return {mainForm->ExifRotate, mainForm->ThumbCache ? slideThumbnails.get() : nullptr};
}

int TFormPreViews::stripCapacity() const
{
    return std::clamp(SlideCapacity, 0, kStripSlots);
}

int TFormPreViews::panoramaCapacity() const
{
    // The grid on screen; a geometry without room for a slide holds none.
    return SlideCapacity > 0 ? PanoramaColumns * PanoramaRows : 0;
}

void TFormPreViews::layOutPanoramaGrid()
{
    const int w = Panel2->height() * 4 / 3;
    const int h = Panel2->height() - 2;
    const int count = ListBox1->count();

    const int n = smallestCover(Panel3->width(), w + 1);
    PanoramaColumns = n;
    PanoramaGridWidth = n * (w + 1);
    if (n > 1) {
        PanoramaColumns = n - 1;
        PanoramaGridWidth = n * (w + 1) - (w - 1);
    }
    if (count <= PanoramaColumns) {
        PanoramaColumns = count;
        PanoramaGridWidth = count * (w + 1);
    }
    if (PanoramaColumns > kSlideSlots) {
        PanoramaColumns = kSlideSlots;
        PanoramaGridWidth = kSlideSlots * (w + 1) + 2;
    }
    PanoramaLeft = (Panel3->width() - PanoramaGridWidth) / 2;

    int rows = smallestCover(Panel3->height(), h + 1);
    if (rows > 1)
        --rows;
    // No more whole rows than the slots hold.
    PanoramaRows = std::min(rows, std::max(1, kSlideSlots / std::max(PanoramaColumns, 1)));
    PanoramaGridHeight = PanoramaRows * (h + 1);
    PanoramaTop = (Panel3->height() - PanoramaGridHeight) / 2;
    PanoramaRow = 0;
}

QRect TFormPreViews::slotPlace(int slot, const ColorPanel *panel) const
{
    if (panel == Panel2)
        return QRect(SlideLeft + slot * (SlideWidth + 1), 2, SlideWidth, SlideHeight);
    // Every panorama slide stands at its slot's place in the grid.
    const int w = Panel2->height() * 4 / 3;
    const int h = Panel2->height() - 2;
    const int columns = std::max(PanoramaColumns, 1);
    return QRect(
        PanoramaLeft + slot % columns * (w + 1), PanoramaTop + slot / columns * (h + 1), w, h);
}

PictureControl *TFormPreViews::slideAt(int slot, ColorPanel *panel)
{
    PictureControl *&slide = SlideImages[slot];
    if (!slide) {
        auto *made = new PictureControl(panel);
        made->Center = true;
        made->Stretch = true;
        // An upright portrait keeps its shape in the 4:3 slot, with the
        // panel's colour beside it.
        made->Proportional = true;
        made->CenterIcon = true; // an icon, never stretched, stands in the middle of its slot
        connect(made, &PictureControl::clicked, this,
            [this, made] { runGuarded([&] { SlideClick(made); }); });
        connect(made, &PictureControl::mouseMoved, this,
            [this, made](Qt::KeyboardModifiers shift, QPoint at) {
                runGuarded([&] { SlideMouseMove(made, shift, at.x(), at.y()); });
            });
        slide = made;
    } else if (slide->parentWidget() != panel) {
        slide->setParent(panel); // a slot serves the strip and the panorama in turn
    }
    slide->setGeometry(slotPlace(slot, panel));
    return slide;
}

void TFormPreViews::placeSlide(int slot, int file, ColorPanel *panel)
{
    const QString path = FilePath(ListBox1->item(file)->text());
    const QSize size = slidePixels(*panel, slotPlace(slot, panel));
    std::optional<SlidePicture> decoded = slideDecodes->take(path, size);
    SlidePicture loaded = decoded ? std::move(*decoded) : loadSlide(path, size, slideReading());
    using Outcome = SlidePicture::Outcome;
    // A file that is no picture, or cannot be read, leaves its slot as it
    // was: normally hidden, a gap in the row.
    if (loaded.outcome == Outcome::NotAPicture || loaded.outcome == Outcome::Unreadable)
        return;
    PictureControl *slide = slideAt(slot, panel);
    slide->Tag = file;
    slide->setPicture(std::move(loaded.picture)); // empty when it could not be decoded
    slide->show();
}

void TFormPreViews::BuildStripSlide()
{
    const int slot = BuildSlot;
    const int file = BuildFileIndex;
    if (file < 0 || file >= ListBox1->count() || slot < 0 || slot >= kStripSlots)
        return;
    placeSlide(slot, file, Panel2);
    // The strip ends at its last place whatever that file gave.
    const QRect place = slotPlace(slot, Panel2);
    if (place.x() + place.width() > Panel2->width() || slot >= stripCapacity() - 1)
        BuildLimit = 0;
}

void TFormPreViews::BuildPanoramaSlide()
{
    const int slot = BuildSlot;
    const int file = BuildFileIndex;
    const int count = ListBox1->count();
    if (file < 0 || file >= count || slot < 0 || slot >= kSlideSlots)
        return;
    if (slot == 0)
        layOutPanoramaGrid();
    if (PanoramaColumns <= 0)
        return;
    PanoramaRow = slot / PanoramaColumns;
    placeSlide(slot, file, Panel3);
    const int capacity = PanoramaColumns * PanoramaRows;
    if (count <= slot + 1 || (slot + 1) % capacity == 0)
        BuildLimit = 0;
}

bool TFormPreViews::slidePictureReady(ColorPanel *panel)
{
    const int file = BuildFileIndex;
    if (file < 0 || file >= ListBox1->count() || BuildSlot < 0 || BuildSlot >= kSlideSlots)
        return true; // the builder makes nothing here
    const QSize size = slidePixels(*panel, slotPlace(BuildSlot, panel));
    switch (slideDecodes->state(FilePath(ListBox1->item(file)->text()), size)) {
    case SlideDecodes::State::Ready:
        return true;
    case SlideDecodes::State::Pending:
        return false;
    case SlideDecodes::State::Absent:
        break;
    }
    // A new run: every file it will place is known, so all are decoded
    // ahead, in order, while the ticks go on placing what is ready.
    int places = 0;
    if (panel == Panel2) {
        places = std::min(BuildLimit, stripCapacity());
    } else {
        if (BuildSlot == 0)
            layOutPanoramaGrid();
        places = std::min(BuildLimit, panoramaCapacity());
    }
    const int end
        = std::min(BuildFileIndex + std::max(places - BuildSlot, 1), int(ListBox1->count()));
    std::vector<SlideDecodes::Job> jobs;
    for (int next = file; next < end; ++next)
        jobs.push_back({FilePath(ListBox1->item(next)->text()), size});
    // The decodes hold the thumbnails they use: a run may end after the window.
    const auto thumbnails = mainForm->ThumbCache ? slideThumbnails : nullptr;
    slideDecodes->start(jobs,
        [load = loadSlide, upright = mainForm->ExifRotate, thumbnails](
            const QString &path, QSize size, const std::atomic<bool> &stop) {
            return load(path, size, SlideReading {upright, thumbnails.get(), &stop});
        });
    return false;
}

void TFormPreViews::buildNextSlide(ColorPanel *panel)
{
    if (BuildSlot >= BuildLimit) {
        endBuildRun();
        return;
    }
    // The interface never waits on a decode: the tick comes back for it.
    if (!slidePictureReady(panel))
        return;
    try {
        if (panel == Panel2)
            BuildStripSlide();
        else
            BuildPanoramaSlide();
    } catch (const std::exception &) {
        // A slide that cannot be made is left out; the run goes on.
    }
    ++BuildFileIndex;
    ++BuildSlot;
}

void TFormPreViews::endBuildRun()
{
    SlideBuildActive = false;
    BuildSlot = 0;
    enableStepButtons();
}

void TFormPreViews::startBuildRun(int slot, int limit, int file)
{
    slideDecodes->cancel();
    BuildSlot = slot;
    BuildLimit = limit;
    BuildFileIndex = file;
    SlideBuildActive = true;
}

bool TFormPreViews::buildRunUnderWay() const
{
    return SlideBuildActive && BuildSlot < BuildLimit;
}

void TFormPreViews::rebuildSlidesFrom(int file)
{
    HideSlides(0, kSlideSlots);
    if (!restartSlides(file))
        ReenableStepButtons = true;
}

void TFormPreViews::moveSlide(int from, int to, ColorPanel *panel)
{
    const PictureControl *source = SlideImages[from];
    if (!source || source->isHidden() || source->parentWidget() != panel) {
        // A gap moves along as a gap.
        if (SlideImages[to])
            SlideImages[to]->hide();
        return;
    }
    PictureControl *target = slideAt(to, panel);
    target->setPicture(source->picture());
    target->Tag = source->Tag;
    target->show();
}

void TFormPreViews::selectFile(int index)
{
    const QSignalBlocker quiet(ListBox1);
    ListBox1->setCurrentRow(index);
}

void TFormPreViews::stepStrip(int direction, int from)
{
    const int count = ListBox1->count();
    const int selected = ListBox1->currentRow();
    const int capacity = stripCapacity();
    // The places of the strip, gaps included: it shows the files from the
    // one it started at, as many as it holds.
    const int shown = std::clamp(count - from, 0, capacity);

    if (direction == 1) {
        if (from == count - 1 || from < 0 || capacity <= 0 || buildRunUnderWay()) {
            rebuildSlidesFrom(selected);
            return;
        }
        const int moved = shown > 1 ? shown - 1 : 0;
        for (int slot = 0; slot < moved; ++slot)
            moveSlide(slot + 1, slot, Panel2);
        HideSlides(moved, kSlideSlots);
        if (moved == capacity - 1)
            startBuildRun(capacity - 1, capacity, from + capacity);
        else
            ReenableStepButtons = true;
        return;
    }

    if (from < 0 || capacity <= 0 || buildRunUnderWay()) {
        rebuildSlidesFrom(selected);
        return;
    }
    int last = 0;
    if (selected != count - 1) {
        // When the strip was full its last slide drops off.
        last = shown < capacity ? shown : shown - 1;
        for (int slot = last; slot >= 1; --slot)
            moveSlide(slot - 1, slot, Panel2);
    }
    HideSlides(last + 1, kSlideSlots);
    HideSlides(0, 1);
    startBuildRun(0, 1, selected);
}

void TFormPreViews::stepPanorama(int direction, int from)
{
    const int count = ListBox1->count();
    layOutPanoramaGrid();
    const int columns = PanoramaColumns;
    const int capacity = panoramaCapacity();
    const int shown = from < 0 ? 0 : std::clamp(count - from, 0, capacity);
    // A run under way is replaced: it would build for places the panorama left.
    const bool reuse = capacity > 0 && !buildRunUnderWay();

    if (direction == 1) {
        if (shown <= columns) {
            // Out of rows: the panorama starts again at the first file.
            selectFile(0);
            rebuildSlidesFrom(0);
            return;
        }
        selectFile(from + columns);
        if (!reuse) {
            rebuildSlidesFrom(from + columns);
            return;
        }
        for (int slot = 0; slot < shown - columns; ++slot)
            moveSlide(slot + columns, slot, Panel3);
        HideSlides(shown - columns, kSlideSlots);
        if (count > from + shown)
            startBuildRun(capacity - columns, capacity, from + shown); // the new last row
        else
            startBuildRun(kSlideSlots, 0, BuildFileIndex); // ends on the next tick
        return;
    }

    if (from >= columns) {
        selectFile(from - columns);
        if (!reuse) {
            rebuildSlidesFrom(from - columns);
            return;
        }
        // The last row drops off when the panorama was full.
        const int last = std::min({shown + columns - 1, capacity - 1, kSlideSlots - 1});
        for (int slot = last; slot >= columns; --slot)
            moveSlide(slot - columns, slot, Panel3);
        HideSlides(last + 1, kSlideSlots);
        HideSlides(0, columns);
        startBuildRun(0, columns, from - columns);
    } else if (from > 0) {
        selectFile(0);
        rebuildSlidesFrom(0);
    } else {
        // From the first file back to the last row of the folder.
        const int lastRow = std::max(count - columns, 0);
        selectFile(lastRow);
        HideSlides(0, kSlideSlots);
        if (capacity > 0)
            startBuildRun(0, columns, lastRow);
        else
            ReenableStepButtons = true;
    }
}

bool TFormPreViews::Step(int direction)
{
    const int count = ListBox1->count();
    if (count == 0)
        return false; // an empty folder has nothing to step to
    const int from = ListBox1->currentRow();
    const bool panorama = !Panel3->isHidden();
    readAheadDirection = direction == 2 ? 2 : 1;
    if (panorama) {
        stepPanorama(direction, from);
    } else {
        if (direction == 2)
            selectFile(from > 0 ? from - 1 : count - 1);
        else
            selectFile(from < count - 1 ? from + 1 : 0);
        if (!Panel2->isHidden())
            stepStrip(direction, from);
        else
            ReenableStepButtons = true;
    }
    paceTimer();
    if (!panorama)
        ListBox1Click(nullptr);
    return true;
}

void TFormPreViews::Tuda1Click(QObject *)
{
    mainForm->SpeedButton8Click(mainForm->SpeedButton8);
}

void TFormPreViews::Suda1Click(QObject *)
{
    mainForm->SpeedButton8Click(mainForm->SpeedButton7);
}
