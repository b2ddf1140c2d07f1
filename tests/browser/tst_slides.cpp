// The slide strip and the panorama: building, stepping through the folder,
// reusing the slides on show, and the main window's step commands.
#include "imaging/jpegcodec.h"
#include "support/browserfixture.h"
#include "support/metadatafiles.h"
#include "support/taggedjpeg.h"
#include "widgets/colorpanel.h"
#include "widgets/colors.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QListWidget>
#include <QSemaphore>
#include <QTest>

#include <atomic>

namespace {
// "0-3=4,4=8": slots 0 to 3 show files 4 to 7, slot 4 shows file 8.
QMap<int, int> slotsShowing(const QString &ranges)
{
    // An empty text gives an empty map, which stands for no slides on show.
    QMap<int, int> expected;
    for (const QString &range : ranges.split(u',', Qt::SkipEmptyParts)) {
        const QStringList sides = range.split(u'=');
        const QStringList places = sides[0].split(u'-');
        // A place without a dash has one part, so first and last are the same slot: "4=8" covers
        // slot 4 alone.
        const int first = places[0].toInt();
        const int last = places.last().toInt();
        // Files rise along with the slots: in "0-3=4", slot 2 expects file 4 + 2 - 0 = 6.
        for (int slot = first; slot <= last; ++slot)
            expected[slot] = sides[1].toInt() + slot - first;
    }
    return expected;
}

// The zeros make the order of names the order of numbers, p002 before p010, so a file's number is
// also its row in the list.
QString fileName(int index)
{
    return QStringLiteral("p%1.jpg").arg(index, 3, 10, QLatin1Char('0'));
}
} // namespace

// A test opens a folder with openFolder, picks the first slide with startAt, moves with step, lets
// the timer work in finishRun and compares shownSlides with the text that slotsShowing reads. The
// count of decodes tells reused slides from rebuilt ones.
class TstSlides : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void steps_data();
    void steps();
    void panoramaGridIsCentred();
    void panoramaSlidesStayOnTheirGridPlacesAfterABackStep();
    void panoramaStepsByTheRowOnScreen();
    void strayAndUnbuiltPlaces_data();
    void strayAndUnbuiltPlaces();
    void shrunkCapacityHidesOldSlidesAndFreesTheButtons();
    void lastPlaceEndsTheStripWhateverItsFile_data();
    void lastPlaceEndsTheStripWhateverItsFile();
    void gapsLeaveAHoleAndMoveAlong();
    void stepDuringARunReplacesIt();
    void replacedRunNeverPlacesItsSlides();
    void replacedRunStopsItsDecodesUnderWay();
    void runEndsWhenNoSlidePanelIsShown();
    void wrapsInPhotoMode_data();
    void wrapsInPhotoMode();
    void emptyFolderLeavesTheButtonsOn();
    void stepCommands();
    void slideClickShowsItsFile();
    void slidesAreRealPictures();
    void iconSlidesAreCentredAndWhole_data();
    void iconSlidesAreCentredAndWhole();
    void slidesKeepThePictureShape_data();
    void slidesKeepThePictureShape();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    // Opens `files` pictures in `mode` with the client panel `panel` and
    // lets the first run of slides finish.
    void openFolder(int mode, int files, QSize panel = QSize(963, 616), int slideSize = 2);
    void startAt(int file); // the user selects a file: the slides start there
    void finishRun();
    void step(int direction); // the toolbar's step button
    // Every shown slide, as slot -> file; each must stand at its slot's place.
    QMap<int, int> shownSlides();
    bool stepButtonsOn() const;

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    // Points into the fixture and is not owned; openFolder sets it.
    TFormPreViews *browser = nullptr;
    std::atomic<int> decodes = 0; // counted on the decoding threads
};

void TstSlides::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
    decodes = 0;
}

void TstSlides::cleanup()
{
    // Some tests call cleanup and init themselves to start afresh. The old folder lives until init
    // replaces it, by which time the browser that read from it is gone.
    browser = nullptr;
    fixture.reset();
}

// With `files` at 0 no pictures are added, so a test can write its own files first and open them
// here.
void TstSlides::openFolder(int mode, int files, QSize panel, int slideSize)
{
    for (int i = 0; i < files; ++i)
        BrowserFixture::touch(path(fileName(i)));
    browser = &fixture->open(mode);
    // The size is set before the layout, which works out how many slides fit.
    browser->SlideSize = slideSize;
    BrowserFixture::layOut(*browser, panel);
    // The capture copies the present reader before the new one is assigned, so the wrapper calls
    // the old reader and not itself. The counter is atomic because the calls come from several
    // threads.
    browser->loadSlide = [this, read = browser->loadSlide](
                             const QString &file, QSize size, const SlideReading &how) {
        ++decodes;
        return read(file, size, how);
    };
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
    finishRun();
}

// Selecting a row starts a run by itself, so the signal is blocked and the click below starts the
// one run that counts.
void TstSlides::startAt(int file)
{
    {
        const QSignalBlocker quiet(browser->ListBox1);
        browser->ListBox1->setCurrentRow(file);
    }
    browser->ListBox1Click(browser->ListBox1); // as the user's click
    finishRun();
}

void TstSlides::finishRun()
{
    // Ends after 1000 ticks even if the run never does, and the check below then reports it.
    for (int tick = 0; tick < 1000 && browser->SlideBuildActive; ++tick)
        fixture->tick();
    QVERIFY(!browser->SlideBuildActive);
    fixture->tick(); // the step buttons come back
}

// 1 steps forward and 2 back. The handler is called directly, so this works while the buttons are
// disabled.
void TstSlides::step(int direction)
{
    TForm1 &form = *fixture->form;
    form.SpeedButton8Click(direction == 1 ? form.SpeedButton8 : form.SpeedButton7);
}

bool TstSlides::stepButtonsOn() const
{
    return fixture->form->SpeedButton8->isEnabled() && fixture->form->SpeedButton7->isEnabled();
}

// Rebuilds each slide's place from the layout fields and compares it with where the slide really
// is, so one comparison of maps covers presence, file, place and parent.
QMap<int, int> TstSlides::shownSlides()
{
    // isHidden asks about the panel's own state. isVisible would be false throughout in tests that
    // never show the window.
    const bool strip = !browser->Panel2->isHidden();
    const int h2 = browser->Panel2->height();
    QMap<int, int> shown;
    for (int slot = 0; slot < TFormPreViews::kSlideSlots; ++slot) {
        const PictureControl *slide = browser->SlideImages[slot];
        // A slot may have no control yet or a hidden one; both are left out of the map.
        if (!slide || slide->isHidden())
            continue;
        // In a panorama the remainder gives the column and the quotient the row. With a strip
        // panel 88 high, columns are 118 apart and rows 87: slot 7 of 5 columns stands in column 2
        // of row 1, 236 right and 87 down from the grid's corner.
        const QRect place = strip
            ? QRect(browser->SlideLeft + slot * (browser->SlideWidth + 1), 2, browser->SlideWidth,
                browser->SlideHeight)
            : QRect(browser->PanoramaLeft + slot % browser->PanoramaColumns * (h2 * 4 / 3 + 1),
                browser->PanoramaTop + slot / browser->PanoramaColumns * (h2 - 1), h2 * 4 / 3,
                h2 - 2);
        const bool placed = slide->geometry() == place
            && slide->parentWidget() == (strip ? browser->Panel2 : browser->Panel3);
        if (!placed)
            qWarning() << "slot" << slot << "at" << slide->geometry() << "not" << place;
        // A misplaced slide of file 4 is entered as -1004, so the map still lists its slot but
        // can't equal the expected one.
        shown[slot] = placed ? slide->Tag : -1000 - slide->Tag; // a misplaced slide never matches
    }
    return shown;
}

// `slides` is the text for slotsShowing, and `decoded` counts the files read during the step.
// Slides that stay on show move to their new slots without being read again.
void TstSlides::steps_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("slides");
    QTest::addColumn<int>("decoded");

    // A strip of 5 slides and a panorama of 7 rows by 5 columns.
    QTest::newRow("strip full, forward: one slide built") << 1 << 20 << 3 << 1 << 4 << "0-4=4" << 1;
    // File 0 follows file 19, and none of the five new slides was on show, so all are read.
    QTest::newRow("strip at the last file, forward: wraps and rebuilds")
        << 1 << 20 << 19 << 1 << 0 << "0-4=0" << 5;
    // Files 17 to 19 were on show; 18 and 19 move up one slot and no file is left to add.
    QTest::newRow("strip short of its capacity, forward: nothing built")
        << 1 << 20 << 17 << 1 << 18 << "0-1=18" << 0;
    // Files 15 to 19 filled the strip exactly; after the step four remain and the fifth slot is
    // empty.
    QTest::newRow("strip full to the last file, forward: nothing to build")
        << 1 << 20 << 15 << 1 << 16 << "0-3=16" << 0;
    // Going back wraps to file 19. The strip doesn't run on to file 0, so it has one slide.
    QTest::newRow("strip at file 0, back: the last file alone")
        << 1 << 20 << 0 << 2 << 19 << "0=19" << 1;
    // File 19 moves to slot 1 and file 18 is read for slot 0.
    QTest::newRow("strip of the last file alone, back")
        << 1 << 20 << 19 << 2 << 18 << "0-1=18" << 1;
    // Files 5 to 8 move one slot along, 9 no longer fits and file 4 is read.
    QTest::newRow("strip full, back: its last slide drops off")
        << 1 << 20 << 5 << 2 << 4 << "0-4=4" << 1;
    // A panorama steps by a row of 5: files 5 to 34 move up and 35 to 39 are read.
    QTest::newRow("panorama at 0, forward: the new last row built")
        << 2 << 100 << 0 << 1 << 5 << "0-34=5" << 5;
    // Files 95 to 99 are the last row, so the step wraps to file 0 and fills all 35 places anew.
    QTest::newRow("panorama of one row, forward: starts again at 0")
        << 2 << 100 << 95 << 1 << 0 << "0-34=0" << 35;
    // Files 80 to 99 filled four rows; after the step the 15 from 85 on remain, all of them
    // already read.
    QTest::newRow("panorama short of its rows, forward: nothing built")
        << 2 << 100 << 80 << 1 << 85 << "0-14=85" << 0;
    // A full row back from 3 would lie before the first file, so the step goes to 0. It reads all
    // 35 files, though many were on show.
    QTest::newRow("panorama inside the first row, back: starts again at 0")
        << 2 << 100 << 3 << 2 << 0 << "0-34=0" << 35;
    // The last row of 100 files starts at 95.
    QTest::newRow("panorama at 0, back: the last row alone")
        << 2 << 100 << 0 << 2 << 95 << "0-4=95" << 5;
    // Files 5 to 9 are read for the top row, and 40 to 44 drop off the bottom.
    QTest::newRow("panorama full at 10, back: the last row drops off")
        << 2 << 100 << 10 << 2 << 5 << "0-34=5" << 5;
    // Three files make one row, so the last row is also the first and is built again.
    QTest::newRow("panorama of few files, back from the first")
        << 2 << 3 << 0 << 2 << 0 << "0-2=0" << 3;
}

void TstSlides::steps()
{
    QFETCH(int, mode);
    QFETCH(int, files);
    QFETCH(int, start);
    QFETCH(int, direction);
    QFETCH(int, selected);
    QFETCH(QString, slides);
    QFETCH(int, decoded);

    openFolder(mode, files);
    startAt(start);
    // The runs that opened the folder and moved to the start don't count; what follows is the
    // step's own work.
    decodes = 0;
    step(direction);
    // The buttons go off at once with the step and must be back when its run has ended.
    QVERIFY(!stepButtonsOn());
    finishRun();
    QCOMPARE(browser->ListBox1->currentRow(), selected);
    QCOMPARE(shownSlides(), slotsShowing(slides));
    QCOMPARE(decodes.load(), decoded);
    QVERIFY(stepButtonsOn());
}

void TstSlides::panoramaGridIsCentred()
{
    openFolder(2, 100);
    QCOMPARE(browser->PanoramaColumns, 5);
    QCOMPARE(browser->PanoramaRows, 7);
    QCOMPARE(browser->PanoramaLeft, (700 - 592) / 2);
    // Seven rows of 87 take 609 of the 614 pixels, and the halved rest, rounded down, leaves 2
    // above.
    QCOMPARE(browser->PanoramaTop, (614 - 7 * 87) / 2);
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-34=0")));
    // Seven rows of five: each place is read once.
    QCOMPARE(decodes.load(), 35);

    // Qt Test calls these once for the whole test, so a second folder needs them by hand.
    cleanup();
    init();
    openFolder(2, 3);
    // Fewer files than a full row narrow the grid to their number: 3 x 118 is 354, which leaves
    // 173 on either side of 700.
    QCOMPARE(browser->PanoramaColumns, 3);
    QCOMPARE(browser->PanoramaLeft, (700 - 3 * 118) / 2);
    QCOMPARE(browser->SlideImages[0]->x(), (700 - 3 * 118) / 2);
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-2=0")));
}

// Reused slides move on every step, so an error in moving them could add up. After back and
// forward, and one step more, shownSlides checks each place against the grid.
void TstSlides::panoramaSlidesStayOnTheirGridPlacesAfterABackStep()
{
    openFolder(2, 100);
    startAt(10);
    step(2);
    finishRun();
    step(1);
    finishRun();
    QCOMPARE(browser->ListBox1->currentRow(), 10);
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-34=10")));
    step(1);
    finishRun();
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-34=15")));
}

void TstSlides::panoramaStepsByTheRowOnScreen()
{
    // A strip panel 591 wide and 88 high: the layout counts 4 columns, the
    // grid on screen has 5.
    openFolder(2, 100, QSize(818, 616));
    // These three checks make sure that the two column counts really differ here; if they agreed,
    // the steps below would prove nothing.
    QCOMPARE(browser->Panel2->width(), 591);
    QCOMPARE(browser->SlideColumns, 4);
    QCOMPARE(browser->PanoramaColumns, 5);
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-34=0")));
    decodes = 0;
    step(1);
    finishRun();
    // The step is 5, the columns on screen, and not the 4 of SlideColumns.
    QCOMPARE(browser->ListBox1->currentRow(), 5);
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-34=5")));
    // The five are the new last row. A step of the wrong length would leave slides out of line
    // with the grid and read another number of files.
    QCOMPARE(decodes.load(), 5);
    step(2);
    finishRun();
    QCOMPARE(browser->ListBox1->currentRow(), 0);
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-34=0")));
}

// The window has room for more slides than there are slots. A ninth row of 18 would need 162
// slots, so the grid ends after 8 rows, at slot 143. `built` is the number of files read by one
// step, a single slide or a row of 18.
void TstSlides::strayAndUnbuiltPlaces_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("built");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // A strip with room for 24 slides keeps to 15; a panorama with room for
    // 18 x 9 keeps to the 8 whole rows that 150 slots hold.
    QTest::newRow("strip wider than 15") << 1 << QSize(3000, 616) << 1 << "0-14=0"
                                         << "0-14=1";
    QTest::newRow("panorama over 150") << 2 << QSize(2297, 616) << 18 << "0-143=0"
                                       << "0-143=18";
}

void TstSlides::strayAndUnbuiltPlaces()
{
    QFETCH(int, mode);
    QFETCH(QSize, panel);
    QFETCH(int, built);
    QFETCH(QString, before);
    QFETCH(QString, after);

    openFolder(mode, 200, panel, 4);
    // The capacity must exceed the slots, or the row would not test the limit.
    QVERIFY(browser->SlideCapacity > (mode == 1 ? 15 : 150));
    QCOMPARE(shownSlides(), slotsShowing(before));
    decodes = 0;
    step(1);
    finishRun();
    QCOMPARE(shownSlides(), slotsShowing(after));
    QCOMPARE(decodes.load(), built);
}

void TstSlides::shrunkCapacityHidesOldSlidesAndFreesTheButtons()
{
    openFolder(1, 20);
    // The sender decides what the handler does: Min1 narrows the navigator, Max1 widens it again.
    browser->Max1Click(browser->Min1); // narrow navigator: a longer strip
    finishRun();
    const int longer = shownSlides().size();
    // There must be slides past the fifth place, or none would be left over when the strip
    // shrinks.
    QVERIFY(longer > 5);
    browser->Max1Click(browser->Max1); // wide again: room for 5
    finishRun();
    // The controls for the later slots exist by now and must be hidden, not merely unused.
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-4=0")));
    // The step after the change must also come to its end, which is when the buttons return.
    step(1);
    finishRun();
    QVERIFY(stepButtonsOn());
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-4=1")));
}

// The odd file is the fifth, in the strip's last place. One that can't be decoded still gets a
// slide with its Tag; one that isn't a picture at all gets none.
void TstSlides::lastPlaceEndsTheStripWhateverItsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("slides");
    QTest::newRow("undecodable: an empty slide") << BrowserFixture::undecodableJpeg() << "0-4=0";
    QTest::newRow("unreadable: a gap") << QByteArray("not a picture") << "0-3=0";
}

void TstSlides::lastPlaceEndsTheStripWhateverItsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, slides);
    // Eight files leave three beyond the strip, which a run that missed its end would go on to
    // show.
    for (int i = 0; i < 8; ++i)
        BrowserFixture::touch(path(fileName(i)));
    BrowserFixture::writeFile(path(fileName(4)), content);
    openFolder(1, 0);
    QCOMPARE(shownSlides(), slotsShowing(slides));
    // Slot 5 stays unused even when slot 4 has a gap: the run counts places, not the slides it
    // managed to show.
    QVERIFY(browser->SlideImages[5] == nullptr || browser->SlideImages[5]->isHidden());
}

// A file without a slide still takes up its place, and the hole moves along with its neighbours on
// each step.
void TstSlides::gapsLeaveAHoleAndMoveAlong()
{
    for (int i = 0; i < 10; ++i)
        BrowserFixture::touch(path(fileName(i)));
    BrowserFixture::writeFile(path(fileName(2)), "not a picture");
    openFolder(1, 0);
    // A file the list names but no reader knows leaves a hole too.
    browser->ListBox1->insertItem(3, QStringLiteral("README"));
    // README now stands in row 3, so the former file 3 is in row 4. Slots 2 and 3 are the holes
    // and slot 4 shows row 4.
    startAt(0);
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-1=0,4=4")));
    decodes = 0;
    step(1);
    finishRun();
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0=1,3-4=4")));
    // Row 5 is the one file read; the holes are not counted as slides to fetch again.
    QCOMPARE(decodes.load(), 1);
    step(1);
    finishRun();
    step(1);
    finishRun();
    // The selection may stand on a file without a slide: the strip then starts with a hole in slot
    // 0.
    QCOMPARE(browser->ListBox1->currentRow(), 3);
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("1-4=4")));
    step(2);
    finishRun();
    // Back at row 2, both holes are at the front again and rows 4 to 6 have moved to slots 2 to 4.
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("2-4=4")));
}

void TstSlides::stepDuringARunReplacesIt()
{
    openFolder(1, 20);
    // With signals on, the selection itself starts a run, and two ticks leave it half done.
    browser->ListBox1->setCurrentRow(3);
    fixture->tick();
    fixture->tick();
    QVERIFY(browser->SlideBuildActive);
    fixture->form->Tuda1Click(nullptr); // a shortcut works while the buttons are off
    finishRun();
    QCOMPARE(browser->ListBox1->currentRow(), 4);
    // The step counts from the selected file 3, not from how far the broken-off run had got.
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-4=4")));

    browser->ListBox1->setCurrentRow(6);
    fixture->tick();
    // The same in the other direction: from file 6 back to 5.
    fixture->form->Suda1Click(nullptr);
    finishRun();
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-4=5")));
}

void TstSlides::replacedRunNeverPlacesItsSlides()
{
    openFolder(1, 20);
    // The decode of file 3 is held until the run that wanted it is gone.
    QSemaphore held;
    browser->loadSlide = [&held, read = browser->loadSlide](
                             const QString &file, QSize size, const SlideReading &how) {
        if (file.endsWith(fileName(3)))
            held.acquire();
        return read(file, size, how);
    };
    browser->ListBox1->setCurrentRow(3);
    // The timer's handler is called directly, so that the test returns while a worker is still
    // held.
    browser->Timer1Timer(nullptr); // the run's decodes go to the workers
    QVERIFY(browser->SlideBuildActive);
    QVERIFY(shownSlides().isEmpty());
    browser->ListBox1->setCurrentRow(10);
    browser->Timer1Timer(nullptr);
    // Released after the second run has started, so the decode for the first one comes in late,
    // when its slot belongs to another file.
    held.release();
    finishRun();
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-4=10")));
    // Looks through all slots, not just the five in use, for a slide left by the run that began at
    // file 3.
    for (const PictureControl *slide : browser->SlideImages)
        QVERIFY(!slide || slide->isHidden() || slide->Tag >= 10);
}

// A decode under way for a run that was replaced is told to stop, so that
// neither a new run nor a closing window waits for a large photo.
void TstSlides::replacedRunStopsItsDecodesUnderWay()
{
    openFolder(1, 20);
    // The worker releases this once its decode has begun; the test releases the other when the
    // decode may go on.
    QSemaphore started;
    QSemaphore held;
    // Holds the address of the decode's stop flag. It is set on a worker and read by the test,
    // hence the atomic pointer around an atomic flag.
    std::atomic<const std::atomic<bool> *> stop {nullptr};
    browser->loadSlide
        = [&, read = browser->loadSlide](const QString &file, QSize size, const SlideReading &how) {
              if (file.endsWith(fileName(3))) {
                  stop = how.stop;
                  started.release();
                  held.acquire();
              }
              return read(file, size, how);
          };
    browser->ListBox1->setCurrentRow(3);
    browser->Timer1Timer(nullptr); // the run's decodes go to the workers
    // Waits until the worker has stored the flag's address, as reading it earlier could find null.
    started.acquire();
    QVERIFY(stop.load());
    // No stop may be asked for while the run is still wanted; otherwise the check after the second
    // run would prove nothing.
    QVERIFY(!stop.load()->load());
    browser->ListBox1->setCurrentRow(10);
    browser->Timer1Timer(nullptr);
    // Read while the decode is still held, but checked after the release: a failed check leaves
    // the function at once, and the worker would then wait on.
    const bool toldToStop = stop.load()->load();
    held.release();
    QVERIFY(toldToStop);
    finishRun();
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-4=10")));
}

// A run whose panel is hidden has nowhere to put its slides. It must end by itself within two
// ticks and give the buttons back.
void TstSlides::runEndsWhenNoSlidePanelIsShown()
{
    openFolder(1, 20);
    browser->ListBox1->setCurrentRow(3);
    QVERIFY(browser->SlideBuildActive);
    fixture->form->SpeedButton1Click(nullptr);
    fixture->tick();
    fixture->tick();
    QVERIFY(!browser->SlideBuildActive); // the slideshow would wait for it for ever
    QVERIFY(stepButtonsOn());
}

// With a single photo on show a step moves by one file and wraps at both ends; with one file it
// comes back to that file.
void TstSlides::wrapsInPhotoMode_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("selected");
    QTest::newRow("forward") << 3 << 1 << 1 << 2;
    QTest::newRow("forward past the last") << 3 << 2 << 1 << 0;
    QTest::newRow("back before the first") << 3 << 0 << 2 << 2;
    QTest::newRow("one file, forward") << 1 << 0 << 1 << 0;
    QTest::newRow("one file, back") << 1 << 0 << 2 << 0;
}

void TstSlides::wrapsInPhotoMode()
{
    QFETCH(int, files);
    QFETCH(int, start);
    QFETCH(int, direction);
    QFETCH(int, selected);
    openFolder(0, files);
    startAt(start);
    step(direction);
    QCOMPARE(browser->ListBox1->currentRow(), selected);
    // There is no run in this mode, but the buttons still go off for one tick after each step.
    QVERIFY(!stepButtonsOn());
    fixture->tick();
    QVERIFY(stepButtonsOn());
    QVERIFY(shownSlides().isEmpty());
    // Nothing was read since the folder was opened, so this mode never asks for slides.
    QCOMPARE(decodes.load(), 0);
}

// With no file to step to, no run follows that could turn the buttons on again, so the step must
// not turn them off. The selection stays at none.
void TstSlides::emptyFolderLeavesTheButtonsOn()
{
    for (int mode : {0, 1, 2}) {
        openFolder(mode, 0);
        for (int direction : {1, 2}) {
            step(direction);
            QVERIFY(stepButtonsOn());
            QCOMPARE(browser->ListBox1->currentRow(), -1);
        }
        cleanup();
        init();
    }
}

void TstSlides::stepCommands()
{
    openFolder(0, 5);
    TForm1 &form = *fixture->form;
    // Leaves the fitted view, so that the checks below can tell that a step brings it back.
    browser->Nature1Click(nullptr); // the actual-size view
    form.SpeedButton3->setDownState(true);
    // A step without a sender is the slideshow's own, so the button that keeps the show running
    // stays down.
    form.SpeedButton8Click(nullptr); // the slideshow's step
    QVERIFY(browser->Nature1->isEnabled());
    QVERIFY(browser->Image1->Stretch);
    QVERIFY(!browser->Image1->AutoSize);
    QVERIFY(form.SpeedButton3->isDownState());
    QCOMPARE(browser->ListBox1->currentRow(), 1);
    fixture->tick();

    // Buttons and items, each of which ends the slideshow.
    struct Command {
        std::function<void()> run;
        int selected;
    };
    // The commands go forward and back by turns, each from the row where the one before it
    // stopped; reordering them changes the expected rows.
    const QList<Command> commands {
        {[&] { form.SpeedButton8->click(); }, 2},
        {[&] { form.SpeedButton7->click(); }, 1},
        {[&] { form.Tuda1->trigger(); }, 2},
        {[&] { form.Suda1->trigger(); }, 1},
        {[&] { browser->Tuda1->trigger(); }, 2},
        {[&] { browser->Suda1->trigger(); }, 1},
    };
    for (const Command &command : commands) {
        // Pressed anew each time, because the command before has released it.
        form.SpeedButton3->setDownState(true);
        command.run();
        QCOMPARE(browser->ListBox1->currentRow(), command.selected);
        QVERIFY(!form.SpeedButton3->isDownState());
        QVERIFY(!stepButtonsOn());
        // Without this tick the buttons would still be off when the next command comes.
        fixture->tick();
        QVERIFY(stepButtonsOn());
    }
}

// A click on a slide leads from the strip or the panorama to the single photo, selects the slide's
// file and hides both slide panels.
void TstSlides::slideClickShowsItsFile()
{
    for (int mode : {1, 2}) {
        openFolder(mode, 8);
        QTest::mouseClick(browser->SlideImages[3], Qt::LeftButton);
        QCOMPARE(browser->ViewMode, 0);
        QCOMPARE(browser->ListBox1->currentRow(), 3);
        QVERIFY(browser->Panel2->isHidden() && browser->Panel3->isHidden());
        cleanup();
        init();
    }
}

void TstSlides::slidesAreRealPictures()
{
    BrowserFixture::writeFile(
        path(QStringLiteral("a.jpg")), BrowserFixture::pictureBytes(QSize(320, 240), "jpg"));
    BrowserFixture::writeFile(
        path(QStringLiteral("b.bmp")), BrowserFixture::pictureBytes(QSize(400, 300), "bmp"));
    BrowserFixture::writeFile(
        path(QStringLiteral("c.ico")), BrowserFixture::pictureBytes(QSize(32, 32), "ico"));
    openFolder(1, 0);
    const auto slide
        = [&](int slot) -> const PictureControl & { return *browser->SlideImages[slot]; };
    QCOMPARE(shownSlides(), slotsShowing(QStringLiteral("0-2=0")));
    for (int slot = 0; slot < 3; ++slot) {
        QCOMPARE(slide(slot).parentWidget(), browser->Panel2);
        QVERIFY(slide(slot).Stretch && slide(slot).Center);
    }
    // 320 x 240 divided by 8. The slide keeps the reduced picture and Stretch enlarges it when it
    // is drawn.
    QCOMPARE(slide(0).picture().image.size(), QSize(40, 30)); // an eighth
    // Scaled to fit the 117 x 84 slide, its shape kept.
    QCOMPARE(slide(1).picture().image.size(), QSize(112, 84));
    // An icon stays an icon at its own 32 x 32 and is not enlarged to the slide.
    QCOMPARE(slide(2).picture().kind, Picture::Kind::Icon);
    QCOMPARE(slide(2).picture().image.size(), QSize(32, 32));
}

void TstSlides::iconSlidesAreCentredAndWhole_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<QSize>>("images"); // of the icon file
    QTest::addColumn<QSize>("shown");
    // Medium slides in the designed window: 117 x 84 in the strip, 117 x 86
    // in the panorama.
    const QList<QSize> several {QSize(16, 16), QSize(48, 48), QSize(256, 256)};
    QTest::newRow("strip, one small image") << 1 << QList<QSize> {QSize(32, 32)} << QSize(32, 32);
    QTest::newRow("strip, the image that fits") << 1 << several << QSize(48, 48);
    QTest::newRow("panorama, the image that fits") << 2 << several << QSize(48, 48);
    // The height is the tighter side: 256 is brought down to 84, and the width follows.
    QTest::newRow("strip, too large for the slide")
        << 1 << QList<QSize> {QSize(256, 256)} << QSize(84, 84);
    // Here the width is tighter: 117 wide gives 58.5 high, cut to 58.
    QTest::newRow("strip, too large and flat")
        << 1 << QList<QSize> {QSize(256, 128)} << QSize(117, 58);
}

void TstSlides::iconSlidesAreCentredAndWhole()
{
    QFETCH(int, mode);
    QFETCH(QList<QSize>, images);
    QFETCH(QSize, shown);
    BrowserFixture::writeFile(path(QStringLiteral("a.ico")), BrowserFixture::iconBytes(images));
    openFolder(mode, 0);
    const PictureControl &slide = *browser->SlideImages[0];
    QVERIFY(!slide.isHidden());
    QCOMPARE(slide.picture().image.size(), shown);
    const QRect drawn = slide.pictureRect();
    // Drawn at the picture's own size, neither stretched nor cut.
    QCOMPARE(drawn.size(), shown);
    QVERIFY(slide.rect().contains(drawn));
    // As much room on either side, give or take the odd pixel.
    const int right = slide.width() - drawn.right() - 1;
    const int bottom = slide.height() - drawn.bottom() - 1;
    QVERIFY2(right - drawn.left() >= 0 && right - drawn.left() <= 1,
        qPrintable(QStringLiteral("%1 left, %2 right").arg(drawn.left()).arg(right)));
    QVERIFY2(bottom - drawn.top() >= 0 && bottom - drawn.top() <= 1,
        qPrintable(QStringLiteral("%1 above, %2 below").arg(drawn.top()).arg(bottom)));
}

void TstSlides::slidesKeepThePictureShape_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("upright"); // the picture's shape as shown
    const auto jpeg = [](QSize size) { return BrowserFixture::pictureBytes(size, "jpg"); };
    // A phone's portrait, stored on its side and tagged to stand upright.
    const QSize portrait(320, 400);
    // Orientation 6 swaps the sides: the 320 x 400 portrait lies in the file as 400 x 320, and the
    // tag stands it up again.
    ExifFields onItsSide;
    onItsSide.orientation = 6;
    const QByteArray tagged
        = withExif(encodeJpeg(storedForOrientation(BrowserFixture::quadrants(portrait), 6)).value(),
            onItsSide);
    // The same four pictures go through both panels. For the shape the ratio alone matters, so
    // QSize(3, 4) stands for 1200 x 1600.
    for (const int mode : {1, 2}) {
        const QByteArray m = mode == 1 ? "strip: " : "panorama: ";
        // An eighth smaller than the slot, drawn enlarged to fit.
        QTest::newRow(m + "small portrait") << mode << jpeg(portrait) << portrait;
        // An eighth larger than the slot, made smaller to fit.
        QTest::newRow(m + "large portrait") << mode << jpeg(QSize(1200, 1600)) << QSize(3, 4);
        QTest::newRow(m + "portrait by its tag") << mode << tagged << portrait;
        QTest::newRow(m + "wide panorama photo") << mode << jpeg(QSize(2400, 600)) << QSize(4, 1);
    }
}

void TstSlides::slidesKeepThePictureShape()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, file);
    QFETCH(QSize, upright);
    BrowserFixture::writeFile(path(QStringLiteral("a.jpg")), file);
    openFolder(mode, 0);
    // On screen, as the user sees it.
    fixture->form->resize(1000, 700);
    fixture->form->show();
    // The colours below are read from the painted panel, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(fixture->form.get()));
    fixture->settle();
    // The user colours the slides' panels; what lies beside a slide follows.
    const QColor panelColour(90, 60, 30);
    // The answer must be waiting before the command that asks for a colour is called.
    fixture->box->colorAnswers.push_back(panelColour);
    fixture->form->PanelSlides1Click(nullptr);
    ColorPanel *panel = mode == 1 ? browser->Panel2 : browser->Panel3;
    QCOMPARE(panel->Color(), toColorValue(panelColour));

    const PictureControl &slide = *browser->SlideImages[0];
    QVERIFY(slide.isVisible());
    QCOMPARE(slide.parentWidget(), panel);
    // Whole pixels can't keep a ratio exactly, so the allowance grows as the shorter side shrinks.
    // For 3:4 drawn at 63 x 84 it is 0.75 / 63 x 1.5, about 0.018.
    const auto sameShape = [&](QSize size) {
        // Within a pixel of rounding on the shorter side.
        const double wanted = double(upright.width()) / upright.height();
        const double got = double(size.width()) / size.height();
        const double slack = 1.0 / std::min(size.width(), size.height());
        return std::abs(got - wanted) <= wanted * slack * 1.5;
    };
    const QSize picture = slide.picture().image.size();
    QVERIFY2(sameShape(picture),
        qPrintable(QStringLiteral("picture %1 x %2").arg(picture.width()).arg(picture.height())));
    // As large as the slot allows: the full height, or the full width.
    const QRect drawn = slide.pictureRect();
    QVERIFY2(sameShape(drawn.size()),
        qPrintable(QStringLiteral("drawn %1 x %2").arg(drawn.width()).arg(drawn.height())));
    QVERIFY(slide.rect().contains(drawn));
    // Together with the shape and the containment this means the picture can't be drawn any larger
    // in its slot.
    QVERIFY(drawn.height() == slide.height() || drawn.width() == slide.width());
    QVERIFY(std::abs(drawn.center().x() - slide.rect().center().x()) <= 1);
    QVERIFY(std::abs(drawn.center().y() - slide.rect().center().y()) <= 1);

    // On screen: the panel's colour at the slot's corners, the picture
    // upright in the middle (red above left, yellow below right).
    // A strip that starts a pixel left of a wide picture is cut there.
    const QRect visible = slide.geometry() & panel->rect();
    QVERIFY(visible.width() >= slide.width() - 2 && visible.height() == slide.height());
    const QImage seen = panel->grab(visible).toImage();
    QCOMPARE(seen.size(), visible.size());
    const int right = seen.width() - 1;
    const int bottom = seen.height() - 1;
    // The picture reaches two opposite sides at most: a 63 x 84 portrait leaves 27 columns free on
    // either side of a 117 wide slide, so each corner shows the panel's colour.
    for (const QPoint corner :
        {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QCOMPARE(seen.pixelColor(corner), panelColour);
    // The differences of the three channels are added up. The limit of 120 allows for JPEG and
    // scaling but still parts red from yellow, which are 255 apart.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
            + std::abs(a.blue() - b.blue())
            < 120;
    };
    // Leads from the slide's coordinates to those of the grabbed image: 0 if nothing is cut off,
    // -1 across if the slide starts one pixel left of the panel.
    const QPoint from = slide.geometry().topLeft() - visible.topLeft();
    // A quarter of the way in is the middle of the upper left field, and three quarters the middle
    // of the lower right one, both far from the blended borders.
    const QPoint topLeft
        = from + QPoint(drawn.x() + drawn.width() / 4, drawn.y() + drawn.height() / 4);
    const QPoint bottomRight
        = from + QPoint(drawn.x() + drawn.width() * 3 / 4, drawn.y() + drawn.height() * 3 / 4);
    QVERIFY(near(seen.pixelColor(topLeft), Qt::red));
    QVERIFY(near(seen.pixelColor(bottomRight), Qt::yellow));
}

// Makes main() with an application object; the moc output follows because the class with Q_OBJECT
// is declared in this .cpp file.
QTEST_MAIN(TstSlides)
#include "tst_slides.moc"
