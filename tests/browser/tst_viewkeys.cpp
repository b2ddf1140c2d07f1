// The viewer's keys and the wheel, in the browser with the picture focused
// and in full screen; entering and leaving full screen.
#include "browser/fullscreen.h"
#include "browser/viewkeys.h"
#include "support/browserfixture.h"
#include "widgets/colorpanel.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

// Keys and wheel turns are sent straight to the widget under test, and the result is mostly read
// from the current row of the file list. The translation of keys and wheel deltas into commands is
// tested first without any window, then the same steps in the browser and in full screen.
class TstViewKeys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keyCommands_data();
    void keyCommands();
    void wheelStepsOneANotch();
    void keysStepWithThePictureFocused_data();
    void keysStepWithThePictureFocused();
    void wheelOverThePictureSteps_data();
    void wheelOverThePictureSteps();
    void aKeyStepStopsTheSlideshow();
    void wheelOverThePanoramaStepsARow_data();
    void wheelOverThePanoramaStepsARow();
    void theFileListKeepsItsKeys_data();
    void theFileListKeepsItsKeys();
    void pageKeysInTheListMoveByTheRowsOnScreen();
    void closedFilterListGivesThePictureTheKeys_data();
    void closedFilterListGivesThePictureTheKeys();

    void fullScreenShowsThePictureAlreadyDecoded();
    void fullScreenCoversTheScreenOfItsOwn();
    void fullScreenFitsAtTheScaleInUse_data();
    void fullScreenFitsAtTheScaleInUse();
    void keysInFullScreen_data();
    void keysInFullScreen();
    void wheelInFullScreen();
    void turnKeysInFullScreen();
    void leavingReturnsToTheModeOnTheFileReached_data();
    void leavingReturnsToTheModeOnTheFileReached();
    void fullScreenFromTheMenus();
    void slideshowGoesOnInFullScreen();
    void pointerHidesAfterRestingAndComesBack();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    // With up to ten files the names sort in the order of their numbers, so row 1 is p1.jpg. With
    // more, p10.jpg may sort next to p1.jpg, and the tests with 12, 40 or 60 files therefore
    // compare rows and not names.
    static QString name(int index) { return QStringLiteral("p%1.jpg").arg(index); }
    TFormPreViews &openFolder(int mode, int files, QSize picture = QSize(16, 12));
    // The row in the file list, from 0, or -1 when the list has no current item.
    int current() { return fixture->browser().ListBox1->currentRow(); }
    void select(int row);
    static void wheel(QWidget *widget, int angleDeltaY);
    FullScreenWindow &enterFullScreen();

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
};

void TstViewKeys::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
}

// Message boxes aren't checked here: the tests that care about them look at the box themselves.
// The browser is again destroyed before its folder.
void TstViewKeys::cleanup()
{
    fixture.reset();
    folder.reset();
}

// The files are all written before the folder is set, so one scan finds them together. After
// settle() the tests rely on the first file being current.
TFormPreViews &TstViewKeys::openFolder(int mode, int files, QSize picture)
{
    for (int i = 0; i < files; ++i)
        BrowserFixture::writeFile(path(name(i)), BrowserFixture::pictureBytes(picture, "jpg"));
    TFormPreViews &browser = fixture->open(mode);
    BrowserFixture::layOut(browser);
    browser.DirectoryListBox1->setDirectory(folder->path());
    fixture->settle();
    return browser;
}

// Moves the current row without a click and lets the browser follow. A failed check ends only this
// helper, but it still marks the test as failed.
void TstViewKeys::select(int row)
{
    TFormPreViews &browser = fixture->browser();
    browser.ListBox1->setCurrentRow(row);
    fixture->settle();
    QCOMPARE(current(), row);
}

void TstViewKeys::wheel(QWidget *widget, int angleDeltaY)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // Only the angle delta is filled in, with an empty pixel delta, as an ordinary mouse wheel
    // reports it. A full notch is 120, and a negative value means turning towards the user.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// The window belongs to the browser. The reference is good only until full screen is left, after
// which the browser's pointer is null, so tests that leave must check that pointer and not the
// reference.
FullScreenWindow &TstViewKeys::enterFullScreen()
{
    TFormPreViews &browser = fixture->browser();
    browser.FullScreen1Click(nullptr);
    fixture->settle();
    return *browser.FullScreen;
}

void TstViewKeys::keyCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<ViewCommand>("command");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << ViewCommand::Forward;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << ViewCommand::Forward;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << none << ViewCommand::Forward;
    // The keypad modifier must not count as a modifier here, or the keypad's page keys would fall
    // through to no command.
    QTest::newRow("keypad PageDown")
        << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::KeypadModifier)
        << ViewCommand::Forward;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << ViewCommand::Back;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << ViewCommand::Back;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << none << ViewCommand::Back;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << ViewCommand::First;
    QTest::newRow("End") << int(Qt::Key_End) << none << ViewCommand::Last;
    // The arrow and the turn are opposite on purpose in this table: Alt+Right turns left and
    // Alt+Left turns right.
    QTest::newRow("Alt+Right turns left") << int(Qt::Key_Right) << alt << ViewCommand::TurnLeft;
    QTest::newRow("Alt+Left turns right") << int(Qt::Key_Left) << alt << ViewCommand::TurnRight;
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << alt << ViewCommand::TurnOver;
    QTest::newRow("Alt+Up") << int(Qt::Key_Up) << alt << ViewCommand::Initial;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << ViewCommand::Leave;
    QTest::newRow("F11") << int(Qt::Key_F11) << none << ViewCommand::Leave;
    // With Ctrl or Shift held, a key that would step gives no command, which leaves the
    // combination free for others.
    QTest::newRow("Ctrl+Right is the menus'")
        << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ControlModifier) << ViewCommand::None;
    QTest::newRow("Shift+Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << ViewCommand::None;
    QTest::newRow("a letter") << int(Qt::Key_A) << none << ViewCommand::None;
}

void TstViewKeys::keyCommands()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(ViewCommand, command);
    QCOMPARE(viewCommandFor(key, modifiers), command);
}

void TstViewKeys::wheelStepsOneANotch()
{
    // One object takes all the deltas of this test, because it carries the part of a notch left
    // over from one call to the next.
    WheelSteps steps;
    QCOMPARE(steps.add(-120), ViewCommand::Forward);
    QCOMPARE(steps.add(120), ViewCommand::Back);
    // A touchpad's small deltas add up to one step a notch.
    QCOMPARE(steps.add(-60), ViewCommand::None);
    QCOMPARE(steps.add(-59), ViewCommand::None);
    // The three deltas make -60 - 59 - 1 = -120, just a full notch. One unit earlier, at -119,
    // there is still no step.
    QCOMPARE(steps.add(-1), ViewCommand::Forward);
    // Half a notch one way, then the other, is no step.
    QCOMPARE(steps.add(-60), ViewCommand::None);
    QCOMPARE(steps.add(60), ViewCommand::None);
    // The two last deltas alone make the 120 for this step. The earlier -60 was dropped when the
    // direction changed: had it been added in, the sum would be only 60 and no step would follow.
    QCOMPARE(steps.add(60), ViewCommand::Back);
}

void TstViewKeys::keysStepWithThePictureFocused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Both modes must behave alike, so the same rows are made for each. The prefix keeps their
    // names distinct in the results.
    for (const int mode : {0, 1}) {
        const QByteArray m = mode == 0 ? "photo: " : "slides: ";
        QTest::newRow(m + "Right") << mode << int(Qt::Key_Right) << 1 << 2;
        QTest::newRow(m + "Space") << mode << int(Qt::Key_Space) << 1 << 2;
        QTest::newRow(m + "PageDown") << mode << int(Qt::Key_PageDown) << 1 << 2;
        // With five files the rows run from 0 to 4: forward from 4 goes to 0, and back from 0 goes
        // to 4.
        QTest::newRow(m + "Right at the last wraps") << mode << int(Qt::Key_Right) << 4 << 0;
        QTest::newRow(m + "Left") << mode << int(Qt::Key_Left) << 3 << 2;
        QTest::newRow(m + "Backspace") << mode << int(Qt::Key_Backspace) << 3 << 2;
        QTest::newRow(m + "PageUp") << mode << int(Qt::Key_PageUp) << 3 << 2;
        QTest::newRow(m + "Left at the first wraps") << mode << int(Qt::Key_Left) << 0 << 4;
        QTest::newRow(m + "Home") << mode << int(Qt::Key_Home) << 3 << 0;
        QTest::newRow(m + "End") << mode << int(Qt::Key_End) << 1 << 4;
        QTest::newRow(m + "a letter") << mode << int(Qt::Key_B) << 2 << 2;
    }
}

void TstViewKeys::keysStepWithThePictureFocused()
{
    QFETCH(int, mode);
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    TFormPreViews &browser = openFolder(mode, 5);
    select(from);
    // The picture takes the focus by a click but not by Tab. The key below is sent to it directly,
    // so the test doesn't depend on the window being active.
    QCOMPARE(browser.Image1->focusPolicy(), Qt::ClickFocus);
    QTest::keyClick(browser.Image1, Qt::Key(key));
    fixture->settle();
    QCOMPARE(current(), to);
    // The picture shown is the file reached.
    QVERIFY(browser.showsCurrentFile());
    QCOMPARE(fixture->box->shown().size(), 0);
}

void TstViewKeys::wheelOverThePictureSteps_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("to");
    QTest::newRow("down a notch: forward") << -120 << 3;
    QTest::newRow("up a notch: back") << 120 << 1;
    // A third of a notch: it is kept for later deltas but makes no step by itself.
    QTest::newRow("less than a notch: nothing") << -40 << 2;
}

void TstViewKeys::wheelOverThePictureSteps()
{
    QFETCH(int, delta);
    QFETCH(int, to);
    TFormPreViews &browser = openFolder(0, 5);
    select(2);
    wheel(browser.Image1, delta);
    fixture->settle();
    QCOMPARE(current(), to);
}

void TstViewKeys::aKeyStepStopsTheSlideshow()
{
    TFormPreViews &browser = openFolder(0, 5);
    // Stands in for a click on the button: its state is set first, and then the handler is called,
    // which finds the button already down.
    fixture->form->SpeedButton3->setDownState(true);
    fixture->form->SpeedButton3Click(fixture->form->SpeedButton3);
    QTest::keyClick(browser.Image1, Qt::Key_Right);
    fixture->settle();
    QVERIFY(!fixture->form->SpeedButton3->isDownState());
}

void TstViewKeys::wheelOverThePanoramaStepsARow_data()
{
    QTest::addColumn<QList<int>>("deltas");
    // A factor for the number of columns, since the panorama moves by a whole row of pictures.
    // Negative means back.
    QTest::addColumn<int>("rows"); // rows stepped forward
    QTest::newRow("down a notch: a row forward") << QList<int> {-120} << 1;
    QTest::newRow("up a notch: a row back") << QList<int> {120} << -1;
    QTest::newRow("two notches down: two rows") << QList<int> {-120, -120} << 2;
    QTest::newRow("a touchpad's halves add up") << QList<int> {-60, -60} << 1;
    QTest::newRow("less than a notch: nothing") << QList<int> {-40} << 0;
    QTest::newRow("half one way, half back: nothing") << QList<int> {-60, 60} << 0;
}

void TstViewKeys::wheelOverThePanoramaStepsARow()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, rows);
    TFormPreViews &browser = openFolder(2, 40);
    const int columns = browser.PanoramaColumns;
    // With a single column a step by a row would look the same as a step by a file, and the test
    // would prove nothing.
    QVERIFY(columns > 1);
    // From the second row, so there is a row to go back to.
    browser.ListBox1->setCurrentRow(columns);
    browser.ListBox1Click(browser.ListBox1);
    fixture->settle();
    QCOMPARE(current(), columns);
    QCOMPARE(browser.SlideImages[0]->Tag, columns);
    fixture->form->SpeedButton3->setDownState(true);
    fixture->form->SpeedButton3Click(fixture->form->SpeedButton3);

    // A slide leaves the wheel to the panorama it lies on.
    const QPointF at(5, 5);
    // Built here and not with wheel(), because the accepted flag is read after sending. An event
    // left ignored is what Qt passes on to the parent when a real wheel turns over the slide.
    QWheelEvent overSlide(at, browser.SlideImages[0]->mapToGlobal(at), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(browser.SlideImages[0], &overSlide);
    QVERIFY(!overSlide.isAccepted());
    QCOMPARE(current(), columns);

    for (const int delta : deltas) {
        wheel(browser.Panel3, delta);
        fixture->settle();
    }
    // From the second row, one row back gives 0 and two rows forward give three times the number
    // of columns. The 40 files must be enough to hold that row.
    QCOMPARE(current(), columns + rows * columns);
    QCOMPARE(browser.SlideImages[0]->Tag, current());
    // A step by the wheel is a step by hand: the slideshow ends.
    QCOMPARE(fixture->form->SpeedButton3->isDownState(), rows == 0);
}

void TstViewKeys::theFileListKeepsItsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("Down: the next row") << int(Qt::Key_Down) << 1 << 2;
    QTest::newRow("Up: the row before") << int(Qt::Key_Up) << 1 << 0;
    // Keys the picture would step with are the list's own here.
    QTest::newRow("Right: no step") << int(Qt::Key_Right) << 1 << 1;
    QTest::newRow("Space: no step") << int(Qt::Key_Space) << 1 << 1;
    // The list stops at its ends, unlike the picture, where a step back from the first file goes
    // to the last.
    QTest::newRow("Up at the first: no wrap") << int(Qt::Key_Up) << 0 << 0;
    QTest::newRow("End: the last row") << int(Qt::Key_End) << 1 << 4;
}

void TstViewKeys::theFileListKeepsItsKeys()
{
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    TFormPreViews &browser = openFolder(0, 5);
    select(from);
    QTest::keyClick(browser.ListBox1, Qt::Key(key));
    fixture->settle();
    QCOMPARE(current(), to);
}

void TstViewKeys::pageKeysInTheListMoveByTheRowsOnScreen()
{
    // There must be far more files than fit on the screen, so that two pages down still don't meet
    // the end of the list.
    TFormPreViews &browser = openFolder(0, 60);
    fixture->form->resize(1000, 700);
    fixture->form->show();
    // The window has to be on screen, because the count of visible rows below is taken from the
    // real height of the list.
    QVERIFY(QTest::qWaitForWindowExposed(fixture->form.get()));
    QListWidget *list = browser.ListBox1;
    const int rowsOnScreen = list->viewport()->height() / list->sizeHintForRow(0);
    // Guards the test itself: with too few rows a page would hardly differ from a single step, and
    // with 30 or more two pages could reach the end of the 60 files.
    QVERIFY2(rowsOnScreen > 2 && rowsOnScreen < 30, qPrintable(QString::number(rowsOnScreen)));
    select(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_PageDown);
    fixture->settle();
    const int down = current();
    // One row of tolerance, as a page may keep the last visible row in view. With 20 rows on
    // screen, row 19 or row 20 is accepted.
    QVERIFY2(down >= rowsOnScreen - 1 && down <= rowsOnScreen,
        qPrintable(
            QStringLiteral("%1 rows on screen, PageDown went to %2").arg(rowsOnScreen).arg(down)));
    QTest::keyClick(list, Qt::Key_PageDown);
    fixture->settle();
    QVERIFY(current() > down && current() <= 2 * rowsOnScreen);
    const int second = current();
    QTest::keyClick(list, Qt::Key_PageUp);
    fixture->settle();
    QVERIFY(current() < second && current() >= second - rowsOnScreen);
}

void TstViewKeys::closedFilterListGivesThePictureTheKeys_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("closing"); // the key that closes the list
    QTest::addColumn<int>("to"); // the file Page Down then reaches; -1: a row on
    QTest::newRow("photo, cancelled") << 0 << int(Qt::Key_Escape) << 2;
    // The folder is listed anew under the entry chosen, from its first file.
    QTest::newRow("photo, the same entry chosen") << 0 << int(Qt::Key_Return) << 1;
    QTest::newRow("slides, cancelled") << 1 << int(Qt::Key_Escape) << 2;
    QTest::newRow("panorama, cancelled") << 2 << int(Qt::Key_Escape) << -1;
}

void TstViewKeys::closedFilterListGivesThePictureTheKeys()
{
    QFETCH(int, mode);
    QFETCH(int, closing);
    QFETCH(int, to);
    TFormPreViews &browser = openFolder(mode, 12);
    fixture->form->resize(1000, 700);
    fixture->form->show();
    // Waits for the active window and not just a visible one: the test reads the application's
    // focus widget, which exists only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(fixture->form.get()));
    fixture->settle();
    // The panorama keeps the row it opened with, as its step is measured from there in columns.
    if (mode != 2)
        select(1);
    const int from = current();
    FilterBox *filter = browser.FilterComboBox1;
    const int entry = filter->currentIndex();
    QSignalSpy changed(filter, &FilterBox::changed);

    QTest::mouseClick(filter, Qt::LeftButton);
    QTRY_VERIFY(filter->view()->isVisible());
    QTest::keyClick(filter->view(), Qt::Key(closing));
    QTRY_VERIFY(!filter->view()->isVisible());
    // The focus may move only after the list has closed, so this waits for it instead of checking
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), browser.Image1);

    // The user's next key goes where the focus is: it steps.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    fixture->settle();
    QCOMPARE(filter->currentIndex(), entry);
    QCOMPARE(browser.ListBox1->count(), 12);
    QCOMPARE(current(), to < 0 ? from + browser.PanoramaColumns : to);

    // Put back into the closed box, a step key still leaves the filter.
    filter->setFocus();
    // Sent to the closed box itself, which as an ordinary combo box would change its entry on this
    // key and so list the folder anew.
    QTest::keyClick(filter, Qt::Key_PageDown);
    fixture->settle();
    QCOMPARE(filter->currentIndex(), entry);
    QCOMPARE(browser.ListBox1->count(), 12);
    // Choosing the same entry again with Return is reported once, although the index stays the
    // same. Cancelling reports nothing, and neither does the step key sent to the closed box.
    QCOMPARE(changed.count(), closing == Qt::Key_Return ? 1 : 0);
}

void TstViewKeys::fullScreenShowsThePictureAlreadyDecoded()
{
    TFormPreViews &browser = openFolder(0, 3, QSize(400, 300));
    select(1);
    // Equal cache keys mean the very same image data, so the comparison below shows that full
    // screen took the picture over and didn't decode it again.
    const qint64 shown = browser.Image1->picture().image.cacheKey();
    // Were it read again, a file gone would be reported.
    QVERIFY(QFile::remove(path(name(1))));
    FullScreenWindow &full = enterFullScreen();
    QCOMPARE(full.Image1->picture().image.cacheKey(), shown);
    QCOMPARE(fixture->box->shown().size(), 0);
    QVERIFY(full.isFullScreen());
    QVERIFY(full.isWindow());
}

void TstViewKeys::fullScreenCoversTheScreenOfItsOwn()
{
    openFolder(0, 2, QSize(400, 300));
    QScreen *screen = fixture->form->screen();
    QVERIFY(screen);
    FullScreenWindow &full = enterFullScreen();
    QVERIFY(full.isFullScreen());
    // The window must open on the screen where the main window is, which with several screens need
    // not be the first.
    QCOMPARE(full.screen(), screen);
    QCOMPARE(full.geometry(), screen->geometry());
    // Its own size, the one it keeps where no window manager acts on the
    // full-screen state, is the whole screen too.
    QCOMPARE(full.normalGeometry(), screen->geometry());
}

void TstViewKeys::fullScreenFitsAtTheScaleInUse_data()
{
    QTest::addColumn<QSize>("own");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QRect>("expected");
    // A picture is never enlarged: it keeps its size and is centred, at (1280 - 400) / 2 = 440 and
    // (1024 - 300) / 2 = 362.
    QTest::newRow("smaller: own size, centred")
        << QSize(400, 300) << QSize(1280, 1024) << QRect(440, 362, 400, 300);
    // The scale is 1280 / 6000, so the height is 4000 * 1280 / 6000 = 853.3, cut to 853. The 171
    // rows left over are halved to 85 above the picture.
    QTest::newRow("wider: the width limits")
        << QSize(6000, 4000) << QSize(1280, 1024) << QRect(0, 85, 1280, 853);
    // Here 1024 / 4000 is the smaller scale: the width becomes 3000 * 1024 / 4000 = 768, and (1280
    // - 768) / 2 = 256 is left at each side.
    QTest::newRow("higher: the height limits")
        << QSize(3000, 4000) << QSize(1280, 1024) << QRect(256, 0, 768, 1024);
    QTest::newRow("exactly the room")
        << QSize(1280, 1024) << QSize(1280, 1024) << QRect(0, 0, 1280, 1024);
    // A size without a picture gives an empty rectangle, not a division by zero.
    QTest::newRow("empty") << QSize() << QSize(1280, 1024) << QRect();
}

void TstViewKeys::fullScreenFitsAtTheScaleInUse()
{
    QFETCH(QSize, own);
    QFETCH(QSize, room);
    QFETCH(QRect, expected);
    QCOMPARE(FullScreenWindow::FittedRect(own, room), expected);
}

void TstViewKeys::keysInFullScreen_data()
{
    // The same table serves both tests, so a key added there is also tested in full screen and the
    // two can't drift apart.
    keysStepWithThePictureFocused_data();
}

void TstViewKeys::keysInFullScreen()
{
    QFETCH(int, mode);
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    TFormPreViews &browser = openFolder(mode, 5);
    select(from);
    FullScreenWindow &full = enterFullScreen();
    // Sent to the window, not to the picture in it, since the window itself has to handle the
    // keys.
    QTest::keyClick(&full, Qt::Key(key));
    fixture->settle();
    QCOMPARE(current(), to);
    // Still in full screen, showing the file reached as the browser does.
    QCOMPARE(browser.FullScreen.data(), &full);
    QVERIFY(browser.showsCurrentFile());
    // Both widgets must hold the same image data, so a step in full screen decodes the file once
    // for the two of them.
    QCOMPARE(full.Image1->picture().image.cacheKey(), browser.Image1->picture().image.cacheKey());
}

void TstViewKeys::wheelInFullScreen()
{
    openFolder(0, 5);
    select(2);
    FullScreenWindow &full = enterFullScreen();
    // One turn goes to the window and the next two to the picture inside it; both ways must count.
    // The rows go 2, 3, 2, 1.
    wheel(&full, -120);
    fixture->settle();
    QCOMPARE(current(), 3);
    wheel(full.Image1, 120);
    fixture->settle();
    wheel(full.Image1, 120);
    fixture->settle();
    QCOMPARE(current(), 1);
}

void TstViewKeys::turnKeysInFullScreen()
{
    TFormPreViews &browser = openFolder(0, 2, QSize(40, 20));
    FullScreenWindow &full = enterFullScreen();
    // A picture that isn't square shows a quarter turn by its sides changing places, with no need
    // to compare pixels.
    QCOMPARE(full.Image1->picture().image.size(), QSize(40, 20));
    QTest::keyClick(&full, Qt::Key_Left, Qt::AltModifier);
    // Checked without settling first: the turn must be done by the time the key has been handled.
    // The return to the initial state below is given time to finish.
    QCOMPARE(full.Image1->picture().image.size(), QSize(20, 40));
    QTest::keyClick(&full, Qt::Key_Up, Qt::AltModifier);
    fixture->settle();
    QCOMPARE(full.Image1->picture().image.size(), QSize(40, 20));
    QCOMPARE(browser.FullScreen.data(), &full);
}

void TstViewKeys::leavingReturnsToTheModeOnTheFileReached_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");
    QTest::newRow("photo, Escape") << 0 << int(Qt::Key_Escape);
    QTest::newRow("slides, Escape") << 1 << int(Qt::Key_Escape);
    QTest::newRow("panorama, Escape") << 2 << int(Qt::Key_Escape);
    QTest::newRow("photo, F11") << 0 << int(Qt::Key_F11);
    QTest::newRow("slides, F11") << 1 << int(Qt::Key_F11);
    QTest::newRow("panorama, F11") << 2 << int(Qt::Key_F11);
}

void TstViewKeys::leavingReturnsToTheModeOnTheFileReached()
{
    QFETCH(int, mode);
    QFETCH(int, key);
    TFormPreViews &browser = openFolder(mode, 5);
    // Noted before entering, because full screen changes the view for a while and must not leave
    // its traces in the mode remembered here.
    const int previous = browser.PreviousViewMode;
    FullScreenWindow &full = enterFullScreen();
    // In full screen a step goes file by file, whatever the mode behind.
    QVERIFY(browser.Panel2->isHidden() && browser.Panel3->isHidden());
    QVERIFY(browser.showsCurrentFile());
    QTest::keyClick(&full, Qt::Key_Right);
    fixture->settle();
    QTest::keyClick(&full, Qt::Key_Right);
    fixture->settle();
    // From row 0 two steps lead to row 2 in all three modes. In the panorama, a step by a whole
    // row of pictures would have led elsewhere.
    QCOMPARE(current(), 2);
    QTest::keyClick(&full, Qt::Key(key));
    fixture->settle();
    QVERIFY(!browser.FullScreen);
    QCOMPARE(browser.ViewMode, mode);
    QCOMPARE(browser.PreviousViewMode, previous);
    QCOMPARE(current(), 2);
    // Only the panel of the mode returned to may be visible again; in photo mode both stay hidden.
    QCOMPARE(browser.Panel2->isHidden(), mode != 1);
    QCOMPARE(browser.Panel3->isHidden(), mode != 2);
    if (mode != 0) {
        // The slides begin at the file reached.
        QVERIFY(browser.SlideImages[0] && !browser.SlideImages[0]->isHidden());
        QCOMPARE(browser.SlideImages[0]->Tag, 2);
    }
    // Deletions put off until the event loop are carried out now, while the browser still exists,
    // and not left over for the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstViewKeys::fullScreenFromTheMenus()
{
    TFormPreViews &browser = openFolder(0, 3);
    TForm1 &form = *fixture->form;
    QCOMPARE(form.FullScreen1->text(), QStringLiteral("Во весь экран"));
    QCOMPARE(form.FullScreen1->shortcut(), QKeySequence(Qt::Key_F11));
    // The item exists twice, in the main window's menu and in the browser's context menu, with the
    // same text and key. Each is triggered below, since either must open the same window.
    QVERIFY(form.N2->actions().contains(form.FullScreen1));
    QCOMPARE(browser.FullScreen1->text(), QStringLiteral("Во весь экран"));
    QCOMPARE(browser.FullScreen1->shortcut(), QKeySequence(Qt::Key_F11));
    QVERIFY(browser.PopupMenu1->actions().contains(browser.FullScreen1));

    form.FullScreen1->trigger();
    QVERIFY(browser.FullScreen);
    form.FullScreen1->trigger(); // the item again leaves it
    QVERIFY(!browser.FullScreen);
    browser.FullScreen1->trigger();
    QVERIFY(browser.FullScreen);
    // Closing from outside takes another way than the commands, yet must also clear the browser's
    // pointer and bring the view mode back.
    browser.FullScreen->close(); // as the window manager closes it
    QVERIFY(!browser.FullScreen);
    QCOMPARE(browser.ViewMode, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstViewKeys::slideshowGoesOnInFullScreen()
{
    TFormPreViews &browser = openFolder(0, 3);
    TForm1 &form = *fixture->form;
    form.SpeedButton3->setDownState(true);
    form.SpeedButton3Click(form.SpeedButton3);
    FullScreenWindow &full = enterFullScreen();
    // The timer's handler is called directly, so the test needn't wait for real time. The loop
    // ends at the first change of file, and the limit of 8 calls keeps it from running forever if
    // none comes.
    for (int second = 0; second < 8 && current() == 0; ++second) {
        form.Timer1Timer(form.Timer1);
        fixture->settle();
    }
    QCOMPARE(current(), 1);
    QCOMPARE(full.Image1->picture().image.cacheKey(), browser.Image1->picture().image.cacheKey());
    QVERIFY(form.SpeedButton3->isDownState());
}

void TstViewKeys::pointerHidesAfterRestingAndComesBack()
{
    openFolder(0, 2);
    FullScreenWindow &full = enterFullScreen();
    QCOMPARE(full.PointerTimer->interval(), 2000);
    QVERIFY(full.PointerTimer->isActive());
    QVERIFY(full.PointerTimer->isSingleShot());
    QVERIFY(!full.PointerHidden());
    // Calls the timer's handler at once instead of waiting out the two seconds.
    full.PointerTimerTimer();
    QVERIFY(full.PointerHidden());
    QCOMPARE(full.cursor().shape(), Qt::BlankCursor);
    // A move over the picture brings it back and starts the rest anew.
    full.PointerTimer->stop();
    QTest::mouseMove(full.Image1, QPoint(3, 3));
    QVERIFY(!full.PointerHidden());
    QVERIFY(full.cursor().shape() != Qt::BlankCursor);
    QVERIFY(full.PointerTimer->isActive());
}

QTEST_MAIN(TstViewKeys)
#include "tst_viewkeys.moc"
