// The browser window: layout arithmetic, view modes, command availability,
// opening and closing.
#include "app/cover.h"
#include "support/browserfixture.h"
#include "widgets/colorpanel.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

// Drives the browser form through a fixture and checks the state it leaves in public fields,
// widget geometry, menus and stored settings. Each test builds its own BrowserFixture, gets a
// TFormPreViews in a given view mode, calls handlers or sends input, and reads the result straight
// away. Flags such as SlideBuildActive are first set to the opposite value by hand, so that a
// passing check proves the step under test changed them. Order matters throughout: files are
// created before the list is reread, settings are written before the form is created, and the view
// mode is set before a layout.
class TstBrowserLayout : public QObject {
    Q_OBJECT
private slots:
    void layoutArithmetic_data();
    void layoutArithmetic();
    void layoutBeforeFirstModeChangesNothing();
    void commandsByViewMode_data();
    void commandsByViewMode();
    void popupMenuItems();
    void doubleClickTogglesModes();
    void onlyTheLeftDoubleClickSwitches();
    void restoredBrowserTakesItsDesignedPlace();
    void popupKeysActWhileFocusIsInTheBrowser();
    void slideClickShowsItsFileInPhotoMode();
    void resizeReshowsOnlyOnNewOuterSize();
    void navigatorAndSlideSizeCommands();
    void closingReturnsToEmptyFrame();
    void creationReadsSettings();
    void timerPace();
};

namespace {
// Commands that need a single picture to act on, and so are expected off in the panorama. They
// come from both the browser's popup and the main form, and QObject is the base that actions and
// widgets share.
QList<QObject *> slideCommands(TForm1 &form, TFormPreViews &browser)
{
    return {browser.Nature1, browser.CopyClip1, browser.Save1, browser.Delete1, browser.Save2,
        browser.LeftRotate1, browser.RightRotate1, browser.Turn1, browser.InitialPlace,
        form.SpeedButton4, form.SpeedButton5, form.SpeedButton6, form.SpeedButton13, form.Initial,
        form.Turn, form.Left1, form.Right1, form.CopyClipBoard2, form.Save1, form.Save2,
        form.Delete1};
}

bool isEnabled(QObject *command)
{
    // QAction is not a QWidget, so the two kinds need separate casts, although both have an
    // isEnabled().
    if (auto *action = qobject_cast<QAction *>(command))
        return action->isEnabled();
    // Whatever is not an action must be a widget: the cast's result is used at once, so nothing
    // else may be put in slideCommands().
    return qobject_cast<QWidget *>(command)->isEnabled();
}
} // namespace

void TstBrowserLayout::layoutArithmetic_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("navigatorMode");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("slideSize");
    QTest::addColumn<int>("imageLeft");
    // navigator width, slide panels' left and width, strip height and top,
    // SlideWidth, SlideHeight, SlideColumns, SlideRows, SlideCapacity, SlideLeft
    QTest::addColumn<QList<int>>("expected");

    // The right-hand panels start 2 past the navigator's width and end 1 short of the panel: 963 -
    // 262 - 1 = 700 for the wide navigator. The narrow one is an eighth of the panel, 963 / 8 =
    // 120.
    const QSize panel(963, 616);
    // The photo mode rows give three numbers, because layoutArithmetic() returns before it reads a
    // fourth.
    QTest::newRow("wide navigator") << panel << 1 << 0 << 2 << 368 << QList<int> {260, 262, 700};
    QTest::newRow("narrow navigator") << panel << 2 << 0 << 2 << 368 << QList<int> {120, 122, 840};
    QTest::newRow("hidden navigator") << panel << 3 << 0 << 2 << 368 << QList<int> {2, 4, 958};
    // The strip's height is the panel's divided by 5 + slideSize, here 616 / 5 = 123, and its top
    // is 616 - 123 - 3 = 490. A slide is 123 * 4 / 3 = 164 wide and 123 - 4 = 119 high. Four fit
    // in 700, and the 44 left over is halved into a left margin of 22.
    QTest::newRow("largest slides") << panel << 1 << 1 << 0 << 368
                                    << QList<int> {260, 262, 700, 123, 490, 164, 119, 4, 1, 4, 22};
    QTest::newRow("medium slides")
        << panel << 1 << 1 << 2 << 368 << QList<int> {260, 262, 700, 88, 525, 117, 84, 5, 1, 5, 57};
    // The same sums with the divisor 9: 616 / 9 = 68 for the strip, 68 * 4 / 3 = 90 for a slide, 7
    // slides in 700, and (700 - 630) / 2 = 35 as the margin. Each division drops its remainder.
    QTest::newRow("smallest slides")
        << panel << 1 << 1 << 4 << 368 << QList<int> {260, 262, 700, 68, 545, 90, 64, 7, 1, 7, 35};
    // Seven rows of five make a capacity of 35. The margin is worked out from the whole capacity
    // as if it were one row: (700 - 35 * 117) / 2 = -1697. The -1 stands where the strip's top
    // would be, which is not checked in this mode.
    QTest::newRow("panorama") << panel << 1 << 2 << 2 << 368
                              << QList<int> {260, 262, 700, 88, -1, 117, 84, 5, 7, 35, -1697};
    // 4 / 7 gives a strip of height 0, so a slide is 0 wide and -4 high. Columns, rows, capacity
    // and margin must all come out 0, with no division by the zero width.
    QTest::newRow("strip too low for a slide") << QSize(
        963, 4) << 1 << 1 << 2 << 368 << QList<int> {260, 262, 700, 0, 1, 0, -4, 0, 0, 0, 0};
    // Centring would put the slides at 57, but a picture at 300 is only 38 to the right of the
    // strip's own left edge at 262. The slides then start at 37, so that they do not begin to the
    // right of the picture.
    QTest::newRow("picture left of the centred strip")
        << panel << 1 << 1 << 2 << 300 << QList<int> {260, 262, 700, 88, 525, 117, 84, 5, 1, 5, 37};
    // 45 / 7 = 6 gives slides 8 wide and 2 high. Although 700 / 8 would allow 87 columns, the
    // counts and the margin are expected to be 0, as for a strip that is too low.
    QTest::newRow("panorama rows would divide by zero") << QSize(
        963, 45) << 1 << 2 << 2 << 368 << QList<int> {260, 262, 700, 6, -1, 8, 2, 0, 0, 0, 0};
}

// Sets the inputs of the layout directly on the form, runs one layout at the given panel size and
// compares the results. The fields must be set before layOut(), since nothing recalculates
// afterwards.
void TstBrowserLayout::layoutArithmetic()
{
    QFETCH(QSize, panel);
    QFETCH(int, navigatorMode);
    QFETCH(int, viewMode);
    QFETCH(int, slideSize);
    QFETCH(int, imageLeft);
    QFETCH(QList<int>, expected);

    BrowserFixture fixture;
    TFormPreViews &browser = fixture.open(viewMode);
    BrowserFixture::touch(fixture.startDir.filePath(QStringLiteral("a.jpg")));
    // The file was created after the browser opened, so the list is read again to give the layout
    // a file to show.
    browser.DirectoryListBox1Change(nullptr);
    browser.NavigatorMode = navigatorMode;
    browser.SlideSize = slideSize;
    // Cleared so that the check at the end can tell whether this layout started a build.
    browser.SlideBuildActive = false;
    // The picture's left edge is an input too: it limits how far right the strip's slides may
    // start.
    browser.Image1->move(imageLeft, 32);
    BrowserFixture::layOut(browser, panel);

    QCOMPARE(browser.Panel1->width(), expected[0]);
    QCOMPARE(browser.Panel2->x(), expected[1]);
    QCOMPARE(browser.Panel3->x(), expected[1]);
    QCOMPARE(browser.Panel2->width(), expected[2]);
    QCOMPARE(browser.Panel3->width(), expected[2]);
    // Both slide panels are hidden in photo mode, and the row holds no further numbers, so reading
    // on would run past the end of the list.
    if (viewMode == 0) {
        QVERIFY(browser.Panel2->isHidden() && browser.Panel3->isHidden());
        return;
    }
    QCOMPARE(browser.Panel2->height(), expected[3]);
    if (viewMode == 1) {
        QCOMPARE(browser.Panel2->y(), expected[4]);
        QVERIFY(!browser.Panel2->isHidden() && browser.Panel3->isHidden());
    } else {
        // The panorama's panel takes the full height less 1 at the top and bottom: 616 - 2 = 614.
        QCOMPARE(
            browser.Panel3->geometry(), QRect(expected[1], 1, expected[2], panel.height() - 2));
        QVERIFY(browser.Panel2->isHidden() && !browser.Panel3->isHidden());
    }
    QCOMPARE(browser.SlideWidth, expected[5]);
    QCOMPARE(browser.SlideHeight, expected[6]);
    QCOMPARE(browser.SlideColumns, expected[7]);
    QCOMPARE(browser.SlideRows, expected[8]);
    QCOMPARE(browser.SlideCapacity, expected[9]);
    QCOMPARE(browser.SlideLeft, expected[10]);
    // Showing the file again starts building only where slides fit.
    QCOMPARE(browser.SlideBuildActive, expected[9] > 0);
    QVERIFY(fixture.box->shown().isEmpty());
}

// Creates the form directly instead of through fixture.open(), so no view mode has been set when
// the resize arrives. The handler must then leave the designed geometry alone.
void TstBrowserLayout::layoutBeforeFirstModeChangesNothing()
{
    BrowserFixture fixture;
    TFormPreViews browser(fixture.form.get());
    const QRect navigator = browser.Panel1->geometry();
    const QRect strip = browser.Panel2->geometry();
    browser.Panel->resize(963, 616);
    browser.PanelResize(nullptr);
    QCOMPARE(browser.Panel1->width(), navigator.width());
    QCOMPARE(browser.Panel2->geometry(), strip);
    // LastWidth holds the outer width of the last layout. It must stay 0 here, or the first real
    // layout could be taken for a repeat.
    QCOMPARE(browser.LastWidth, 0);
}

void TstBrowserLayout::commandsByViewMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("photo") << 0 << true;
    QTest::newRow("slides") << 1 << true;
    QTest::newRow("panorama") << 2 << false;
}

void TstBrowserLayout::commandsByViewMode()
{
    QFETCH(int, mode);
    QFETCH(bool, enabled);

    BrowserFixture fixture;
    TForm1 &form = *fixture.form;
    // A picture on show: only the mode decides.
    BrowserFixture::touch(fixture.startDir.filePath(QStringLiteral("a.jpg")));
    // Start from the other extreme, so every command has to change.
    TFormPreViews &browser = fixture.open(enabled ? 2 : 0);
    // The second open() on the same fixture switches the mode of the browser already there; the
    // window count at the end confirms that no second one was made.
    fixture.open(mode);
    // The commands are set by the switch itself, so their state means something only once no
    // switch is pending.
    QVERIFY(!browser.ModeSwitchPending);
    for (QObject *command : slideCommands(form, browser))
        QVERIFY2(isEnabled(command) == enabled, qPrintable(command->objectName()));
    // These two menus and the button stay on in all three modes, the panorama included; closing
    // the browser is what turns the menus off.
    QVERIFY(form.N11->menuAction()->isEnabled());
    QVERIFY(form.N2->menuAction()->isEnabled());
    QVERIFY(form.SpeedButton3->isEnabled());
    // Listed in the order of the mode numbers, so the index is the mode. The button of the current
    // mode is off and the other two are on: in mode 1, SpeedButton2 is off.
    const QList<SpeedButton *> modeButtons {
        form.SpeedButton1, form.SpeedButton2, form.SpeedButton12};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(modeButtons[i]->isEnabled(), i != mode);
    QCOMPARE(browser.ViewMode, mode);
    QCOMPARE(form.ClientArea->subWindowList().size(), 1);
}

void TstBrowserLayout::popupMenuItems()
{
    BrowserFixture fixture;
    TFormPreViews &browser = fixture.open(0);
    // One expected menu entry. An empty caption stands for a separator, and the tag is the number
    // the item carries as its data.
    struct Row {
        QString caption;
        int tag;
        QString keys;
    };
    const QList<Row> expected {{QStringLiteral("Листать вперед"), 0, QStringLiteral("Ctrl+Right")},
        {QStringLiteral("Листать назад"), 0, QStringLiteral("Ctrl+Left")},
        {QStringLiteral("Повернуть влево на  90 градусов"), 0, QStringLiteral("Alt+Right")},
        {QStringLiteral("Повернуть вправо на 90  градусов"), 0, QStringLiteral("Alt+Left")},
        {QStringLiteral("Повернуть на 180 градусов"), 0, QStringLiteral("Alt+Down")},
        {QStringLiteral("Вернуть в исходное положение"), 0, QStringLiteral("Alt+Up")},
        {QStringLiteral("Свойства"), 0, QStringLiteral("Alt+Return")}, {QString(), 0, QString()},
        {QStringLiteral("Широкая панель навигатора"), 1, QStringLiteral("Alt+F1")},
        {QStringLiteral("Узкая панель навигатора"), 2, QStringLiteral("Alt+F2")},
        {QStringLiteral("Спрятать панель навигатора"), 3, QStringLiteral("Alt+F3")},
        {QStringLiteral("Отображать только фото"), 0, QStringLiteral("Alt+F")},
        {QStringLiteral("Отображать слайды"), 0, QStringLiteral("Alt+S")},
        {QStringLiteral("Отображать эскиз (панораму) "), 0, QStringLiteral("Alt+P")},
        {QStringLiteral("Исходный размер"), 0, QStringLiteral("Alt+I")},
        {QStringLiteral("Во весь экран"), 0, QStringLiteral("F11")},
        {QStringLiteral("Минимальный размер слайдов"), 0, QStringLiteral("Alt+U")},
        {QStringLiteral("Средний размер слайдов"), 0, QStringLiteral("Alt+M")},
        {QStringLiteral("Максимальный размер слайдов"), 0, QStringLiteral("Alt+L")},
        {QStringLiteral("Поворачивать по EXIF"), 0, QString()}, {QString(), 0, QString()},
        {QStringLiteral("Без компрессии"), 0, QStringLiteral("Alt+1")},
        {QStringLiteral("1/2"), 1, QStringLiteral("Alt+2")},
        {QStringLiteral("1/4"), 2, QStringLiteral("Alt+4")},
        {QStringLiteral("1/8"), 3, QStringLiteral("Alt+8")}, {QString(), 0, QString()},
        {QStringLiteral("Скопировать в буфер обмена"), 0, QStringLiteral("Ctrl+C")},
        {QStringLiteral("Сохранить"), 0, QStringLiteral("Ctrl+S")},
        {QStringLiteral("Сохранить  как..."), 0, QStringLiteral("Ctrl+A")},
        {QStringLiteral("Удалить"), 0, QStringLiteral("Ctrl+Del")}};
    const QList<QAction *> items = browser.PopupMenu1->actions();
    // Checked before the loop, which uses the same index for both lists.
    QCOMPARE(items.size(), expected.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->isSeparator(), expected[i].caption.isEmpty());
        QCOMPARE(items[i]->text(), expected[i].caption);
        // An item without data also reads as 0 here, so a tag of 0 does not tell the two apart.
        QCOMPARE(items[i]->data().toInt(), expected[i].tag);
        // The portable form spells keys the same on every platform and in every language, so the
        // table can hold plain text.
        QCOMPARE(items[i]->shortcut().toString(QKeySequence::PortableText), expected[i].keys);
    }
    QCOMPARE(browser.windowTitle(), QStringLiteral("Просмотр"));
}

void TstBrowserLayout::doubleClickTogglesModes()
{
    BrowserFixture fixture;
    TFormPreViews &browser = fixture.open(0);
    // From photo mode with no other history: slides.
    browser.Image1DblClick(nullptr);
    // No timer tick is run between the click and the check, so a double click has to switch within
    // the call, unlike a mode button, which leaves the switch pending.
    QCOMPARE(browser.ViewMode, 1);
    browser.Image1DblClick(nullptr);
    QCOMPARE(browser.ViewMode, 0);
    browser.Image1DblClick(nullptr);
    QCOMPARE(browser.ViewMode, 1);

    // Coming from the panorama, the double click goes back and forth to it.
    fixture.open(2);
    fixture.open(0);
    browser.Image1DblClick(nullptr);
    QCOMPARE(browser.ViewMode, 2);
    browser.Image1DblClick(nullptr);
    QCOMPARE(browser.ViewMode, 0);
    // The double click must also update the mode buttons: back in photo mode, its own button is
    // off.
    QVERIFY(!fixture.form->SpeedButton1->isEnabled());
}

void TstBrowserLayout::onlyTheLeftDoubleClickSwitches()
{
    BrowserFixture fixture;
    TFormPreViews &browser = fixture.open(0);
    // These clicks are sent as real mouse events, because calling the handler directly would
    // bypass the check of the button.
    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton}) {
        QTest::mouseDClick(browser.Image1, button);
        QCOMPARE(browser.ViewMode, 0);
    }
    QTest::mouseDClick(browser.Image1, Qt::LeftButton);
    QCOMPARE(browser.ViewMode, 1);
}

void TstBrowserLayout::restoredBrowserTakesItsDesignedPlace()
{
    BrowserFixture fixture;
    // Large enough for the designed window, which reaches to 49 + 971 = 1020 across and 88 + 650 =
    // 738 down.
    fixture.form->resize(1200, 900);
    fixture.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.form.get()));
    fixture.open(0);
    QMdiSubWindow *window = fixture.form->BrowserWindow;
    // The browser opens maximized, so its designed geometry shows only after showNormal().
    QVERIFY(window->isMaximized());
    window->showNormal();
    QCOMPARE(window->geometry(), QRect(49, 88, 971, 650));
}

void TstBrowserLayout::popupKeysActWhileFocusIsInTheBrowser()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    BrowserFixture::touch(QDir(folder.path()).filePath(QStringLiteral("a.jpg")));
    TForm1 &form = *fixture.form;
    form.show();
    form.activateWindow();
    // Shortcuts are matched against the active window, so the key presses below need the form to
    // be active first.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    fixture.open(1);
    TFormPreViews &browser = fixture.open(0); // photo mode, coming from slides
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    QCOMPARE(browser.PreviousViewMode, 1);
    browser.ListBox1->setFocus();
    QCOMPARE(QApplication::focusWidget(), browser.ListBox1);

    // The popup's scale items store the scale, as the main menu's do not.
    QTest::keyClick(browser.ListBox1, Qt::Key_2, Qt::AltModifier);
    // Alt+2 belongs to the "1/2" item, whose tag 1 becomes the scale.
    QCOMPARE(browser.JpegScale, 1);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("compres")), 1);
    QVERIFY(browser.HalfSize1->isChecked());
    // The popup's photo item does nothing in photo mode, so the mode to go
    // back to stays.
    QTest::keyClick(browser.ListBox1, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(browser.ViewMode, 0);
    QCOMPARE(browser.PreviousViewMode, 1);

    // Focus elsewhere: the main menu's keys are its own again.
    form.ComboBox1->setEnabled(true);
    // A disabled widget cannot take focus, hence the enabling just before.
    form.ComboBox1->setFocus();
    QVERIFY(!browser.isAncestorOf(QApplication::focusWidget()));
    // Sent to whichever widget really holds the focus, since a combo box may pass it on to a
    // child.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_4, Qt::AltModifier);
    QCOMPARE(browser.JpegScale, 2);
    // The scale in use is now 2, but the stored one is still the 1 from the popup: the main menu's
    // item changes the scale for the running browser only.
    QCOMPARE(form.ReadSettingInt(QStringLiteral("compres")), 1);
    QVERIFY(fixture.box->shown().isEmpty());
}

void TstBrowserLayout::slideClickShowsItsFileInPhotoMode()
{
    BrowserFixture fixture;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        BrowserFixture::touch(fixture.startDir.filePath(QString::fromLatin1(name)));
    TFormPreViews &browser = fixture.open(1);
    browser.DirectoryListBox1Change(nullptr);
    QCOMPARE(browser.ListBox1->currentRow(), 0);

    auto *slide = new PictureControl(browser.Panel2);
    // A slide's Tag is the row of its file in ListBox1, so 2 means "c.jpg". The click handler
    // finds the file through it.
    slide->Tag = 2;
    browser.SlideImages[0] = slide;
    // Matches the one slot filled by hand above, whatever capacity the layout had worked out.
    browser.SlideCapacity = 1;
    browser.SlideClick(slide);
    QCOMPARE(browser.ListBox1->currentRow(), 2);
    QCOMPARE(browser.ViewMode, 0);
    QVERIFY(slide->isHidden());
    QVERIFY(!fixture.form->SpeedButton1->isEnabled());
    QVERIFY(fixture.form->SpeedButton2->isEnabled());
    QVERIFY(fixture.form->SpeedButton12->isEnabled());
    // Showing the file in photo mode must not start a build of slides.
    QVERIFY(!browser.SlideBuildActive);
}

void TstBrowserLayout::resizeReshowsOnlyOnNewOuterSize()
{
    BrowserFixture fixture;
    BrowserFixture::touch(fixture.startDir.filePath(QStringLiteral("a.jpg")));
    TFormPreViews &browser = fixture.open(1);
    browser.DirectoryListBox1Change(nullptr);
    BrowserFixture::layOut(browser, QSize(963, 616));

    // Same outer size: the file is not shown again, so no slides restart.
    browser.SlideBuildActive = false;
    // The panel is laid out again, but the outer size recorded by the first layout has not
    // changed.
    BrowserFixture::layOut(browser, QSize(963, 616));
    QVERIFY(!browser.SlideBuildActive);

    // A pending switch holds the re-showing back too.
    browser.LastWidth = -1;
    browser.ModeSwitchPending = true;
    BrowserFixture::layOut(browser, QSize(963, 616));
    QVERIFY(!browser.SlideBuildActive);

    browser.ModeSwitchPending = false;
    // LastWidth is not reset again before this call, so the build starts only if the layout held
    // back above left the size counting as new.
    BrowserFixture::layOut(browser, QSize(963, 616));
    QVERIFY(browser.SlideBuildActive);
    // The width recorded is that of the window around the browser, not the panel's 963.
    QCOMPARE(browser.LastWidth, browser.parentWidget()->width());
}

void TstBrowserLayout::navigatorAndSlideSizeCommands()
{
    BrowserFixture fixture;
    for (const char *name : {"a.jpg", "b.jpg"})
        BrowserFixture::touch(fixture.startDir.filePath(QString::fromLatin1(name)));
    TFormPreViews &browser = fixture.open(1);
    browser.DirectoryListBox1Change(nullptr);
    BrowserFixture::layOut(browser, QSize(963, 616));
    {
        // Selecting the row must not itself show the file, so that the build checked below can
        // come only from the command. The block ends the silence again.
        const QSignalBlocker quiet(browser.ListBox1);
        browser.ListBox1->setCurrentRow(1);
    }
    browser.SlideBuildActive = false;
    // A slot in mid-build, so that the 0 expected below proves the build began afresh.
    browser.BuildSlot = 3;
    browser.Min1->trigger();
    QCOMPARE(browser.NavigatorMode, 2);
    QCOMPARE(browser.Panel1->width(), browser.Panel->width() / 8);
    QVERIFY(browser.SlideBuildActive);
    // The build starts from the selected file, row 1, and not from the top of the list.
    QCOMPARE(browser.BuildFileIndex, 1);
    QCOMPARE(browser.BuildSlot, 0);
    QCOMPARE(browser.BuildLimit, 15);

    // The main menu's twin goes through the same road.
    fixture.form->Size31Click(nullptr);
    QCOMPARE(browser.NavigatorMode, 3);
    QCOMPARE(browser.Panel1->width(), 2);

    browser.SmallSlide1Click(nullptr);
    QCOMPARE(browser.SlideSize, 4);
    // The slide size is stored as soon as it is chosen, by the popup's item and by the main menu's
    // alike.
    QCOMPARE(fixture.form->ReadSettingInt(QStringLiteral("slides")), 4);
    fixture.form->BigSlide1Click(nullptr);
    QCOMPARE(browser.SlideSize, 0);
    QCOMPARE(fixture.form->ReadSettingInt(QStringLiteral("slides")), 0);
    // Size 0 gives a fifth of the panel's height, so the command has also redone the layout.
    QCOMPARE(browser.Panel2->height(), browser.Panel->height() / 5);
}

void TstBrowserLayout::closingReturnsToEmptyFrame()
{
    BrowserFixture fixture;
    TForm1 &form = *fixture.form;
    form.Timer1Timer(nullptr);
    QVERIFY(form.CoverOpen);
    // A QPointer turns null when its object is destroyed, which is how the test sees the deletion.
    QPointer<TFormCover> cover = form.FormCover;

    fixture.open(1);
    fixture.open(0);
    QVERIFY(!form.CoverOpen);
    // Deferred deletions wait for the event loop, which a test function does not return to, so
    // they are carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(cover.isNull());
    QCOMPARE(form.ClientArea->subWindowList().size(), 1);
    QPointer<TFormPreViews> browser = form.FormPreViews;

    fixture.closeBrowser();
    QVERIFY(!form.BrowserOpen);
    QVERIFY(!form.FormPreViews);
    QVERIFY(browser.isNull());
    // With no browser there is no current mode, so all three mode buttons are available to open
    // one.
    for (SpeedButton *button : {form.SpeedButton1, form.SpeedButton2, form.SpeedButton12})
        QVERIFY(button->isEnabled());
    QVERIFY(!form.N11->menuAction()->isEnabled());
    QVERIFY(!form.N2->menuAction()->isEnabled());
    QVERIFY(!form.CopyClipBoard2->isEnabled());
    // With the browser closed, the same timer handler brings the cover back.
    form.Timer1Timer(nullptr);
    QVERIFY(form.CoverOpen);
}

void TstBrowserLayout::creationReadsSettings()
{
    BrowserFixture fixture;
    TForm1 &form = *fixture.form;
    // No scale item stands for 7. The form must keep the number as it is and leave all the scale
    // items unchecked.
    form.WriteSettingInt(QStringLiteral("compres"), 7);
    form.WriteSettingInt(QStringLiteral("panelslides"), 0x112233);
    form.WriteSettingInt(QStringLiteral("slides"), 4);
    // Checked beforehand, so that finding it unchecked later proves that creation cleared it.
    form.FullSize1->setChecked(true);
    TFormPreViews &browser = fixture.open(1);
    QCOMPARE(browser.JpegScale, 7);
    QCOMPARE(browser.SlideSize, 4);
    QCOMPARE(browser.Panel2->Color(), 0x112233);
    QCOMPARE(browser.Panel3->Color(), 0x112233);
    for (QAction *item : {form.FullSize1, form.HalfSize1, form.QuarterSize1, form.EighthSize11,
             browser.FullSize1, browser.HalfSize1, browser.QuarterSize1, browser.EighthSize1})
        QVERIFY(!item->isChecked());
    // Settings are read when the form is created, so the browser is closed here to make the next
    // open() create a new one.
    fixture.closeBrowser();

    form.WriteSettingInt(QStringLiteral("compres"), 3);
    TFormPreViews &second = fixture.open(0);
    QVERIFY(form.EighthSize11->isChecked());
    QVERIFY(second.EighthSize1->isChecked());
    QVERIFY(!second.FullSize1->isChecked());
}

void TstBrowserLayout::timerPace()
{
    BrowserFixture fixture;
    // Clicks the button directly, so that the pending switch can be seen before a tick carries it
    // out.
    fixture.form->SpeedButton1Click(nullptr);
    TFormPreViews &browser = fixture.browser();
    QVERIFY(browser.ModeSwitchPending);
    // While a switch is pending the timer runs at 1 ms, so the switch follows almost at once;
    // after that it falls back to 15 ms.
    QCOMPARE(browser.Timer1->interval(), 1);
    fixture.tick();
    QCOMPARE(browser.Timer1->interval(), 15);

    // The file information line is wiped every 1000 ticks.
    InfoClearTicks = 998;
    fixture.form->StatusBar1->setPanelText(1, QStringLiteral("IMG_0001.JPG"));
    fixture.tick();
    QCOMPARE(fixture.form->StatusBar1->panelText(1), QStringLiteral("IMG_0001.JPG"));
    // The first tick brought the count from 998 to 999 and left the text alone. This one reaches
    // 1000, wipes it and starts the count again at 1.
    fixture.tick();
    QCOMPARE(fixture.form->StatusBar1->panelText(1), QString());
    QCOMPARE(InfoClearTicks, 1);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstBrowserLayout)
#include "tst_browserlayout.moc"
