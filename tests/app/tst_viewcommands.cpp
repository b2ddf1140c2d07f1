// The main menu's view commands: JPEG scale, navigator width, slide size,
// the mode items, and the nine colour items.
#include "support/browserfixture.h"
#include "support/settingsfixture.h"
#include "widgets/colorpanel.h"
#include "widgets/colors.h"
#include "widgets/drivebox.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <functional>

// Triggers the main menu's view commands and checks what each one changes: the browser's fields
// and widgets, the check marks, and the stored setting. init gives every test a fresh fixture and
// picture folder, and openFolder then brings up a browser on three pictures and lets its timer
// work finish. Starting values are usually stored before openFolder, because the browser takes
// them over as it opens, and they differ from the value under test so that the command has
// something to change. Colour tests queue the chooser's answers in the fixture's box first, then
// trigger the item; an empty answer stands for a cancel.
class TstViewCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void jpegScaleItems_data();
    void jpegScaleItems();
    void navigatorItems_data();
    void navigatorItems();
    void slideSizeItems_data();
    void slideSizeItems();
    void modeItemsApplyTheCurrentModeAgain();
    void exifRotateItems_data();
    void exifRotateItems();
    void colorItems_data();
    void colorItems();
    void colorDialogStartsFromTheColorShown_data();
    void colorDialogStartsFromTheColorShown();
    void toolbarColorDialogStartsFromTheToolbar();
    void cancelledColorChangesNothing();
    void toolbarColorIsStoredAtClose();
    void colorsWithoutABrowserAreStillStored();

private:
    // A browser in `mode` on a folder of three 64 x 48 JPEG pictures.
    TFormPreViews &openFolder(int mode);
    void settle();

    // Owns the main window and the browser. The raw pointer form below only borrows from it and is
    // valid between init and cleanup.
    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    TForm1 *form = nullptr;
};

void TstViewCommands::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
    form = fixture->form.get();
}

void TstViewCommands::cleanup()
{
    // Cleared first, since the reset on the next line destroys the window it points to. The
    // picture folder stays until the next init replaces it, so the files outlive the browser that
    // uses them.
    form = nullptr;
    fixture.reset();
}

// Writes the files before the list is pointed at the folder, because that is when they are read.
// It returns with the slide strip built and no mode switch pending, so a test can tell work
// started by its own command from work left over from opening.
TFormPreViews &TstViewCommands::openFolder(int mode)
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        BrowserFixture::writeFile(QDir(folder->path()).filePath(QString::fromLatin1(name)),
            BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    TFormPreViews &browser = fixture->open(mode);
    BrowserFixture::layOut(browser);
    browser.DirectoryListBox1->setDirectory(folder->path());
    settle();
    return browser;
}

void TstViewCommands::settle()
{
    TFormPreViews &browser = fixture->browser();
    // Ticks while either kind of deferred work is open, and not at all if there is none. The limit
    // of 1000 keeps a build that never finishes from hanging the run.
    for (int tick = 0; tick < 1000 && (browser.SlideBuildActive || browser.ModeSwitchPending);
         ++tick)
        fixture->tick();
}

void TstViewCommands::jpegScaleItems_data()
{
    // The scale is a power of two to divide by: 3 means 1/8, so 64 x 48 decodes to 8 x 6.
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("1/2") << 1 << QSize(32, 24);
    QTest::newRow("1/4") << 2 << QSize(16, 12);
    QTest::newRow("1/8") << 3 << QSize(8, 6);
    QTest::newRow("full size") << 0 << QSize(64, 48);
}

void TstViewCommands::jpegScaleItems()
{
    QFETCH(int, scale);
    QFETCH(QSize, decoded);

    // Has to be stored before the browser opens. It is never the scale under test: 2 when the item
    // is full size, 0 for the others, so the trigger is a real change and the last checks can tell
    // a stored scale from a chosen one.
    storeInt(QStringLiteral("compres"), scale == 0 ? 2 : 0);
    TFormPreViews &browser = openFolder(0);
    // Both lists are in order of scale, so the scale serves as the index: mainItems[2] is the 1/4
    // item.
    const QList<QAction *> mainItems {
        form->FullSize1, form->HalfSize1, form->QuarterSize1, form->EighthSize11};
    const QList<QAction *> popupItems {
        browser.FullSize1, browser.HalfSize1, browser.QuarterSize1, browser.EighthSize1};
    {
        // With the list's signals blocked the row moves without the browser hearing of it. The
        // b.jpg picture checked below must then come from the menu item, and row 1 shows that the
        // item does not jump back to the first file.
        const QSignalBlocker quiet(browser.ListBox1);
        browser.ListBox1->setCurrentRow(1);
    }
    mainItems[scale]->trigger();

    QCOMPARE(browser.JpegScale, scale);
    for (int i = 0; i < 4; ++i) {
        // Exactly one item may carry the mark, in the main menu and in the browser's popup alike,
        // so the two menus must be kept in step.
        QCOMPARE(mainItems[i]->isChecked(), i == scale);
        QCOMPARE(popupItems[i]->isChecked(), i == scale);
    }
    // Shown again at the new scale, the same file.
    QCOMPARE(browser.Image1->picture().image.size(), decoded);
    QCOMPARE(browser.ListBox1->currentRow(), 1);
    // Not stored: the next browser starts from the stored scale.
    const qint32 stored = scale == 0 ? 2 : 0;
    QCOMPARE(qint32(storedValue(QStringLiteral("compres"))->number), stored);
    fixture->closeBrowser();
    TFormPreViews &next = fixture->open(0);
    QCOMPARE(next.JpegScale, stored);
    // The main menu outlives the browser, so its marks must go back from the chosen scale to the
    // stored one when the next browser opens.
    QVERIFY(mainItems[stored]->isChecked());
    QVERIFY(!mainItems[scale]->isChecked());
}

void TstViewCommands::navigatorItems_data()
{
    // Rows carry the item's name and not the action, because Qt Test runs the data function before
    // init, when no window exists yet. The test looks the name up in a map.
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width");
    // Integer division: 963 / 8 is 120, and the wide row gives 240 + 20 = 260. The hidden
    // navigator keeps a width of 2, not 0.
    QTest::newRow("narrow") << QStringLiteral("Size21") << 2 << 963 / 8;
    QTest::newRow("hidden") << QStringLiteral("Size31") << 3 << 2;
    QTest::newRow("wide") << QStringLiteral("Size11") << 1 << 963 / 4 + 20;
}

void TstViewCommands::navigatorItems()
{
    QFETCH(QString, item);
    QFETCH(int, mode);
    QFETCH(int, width);

    TFormPreViews &browser = openFolder(1);
    // Puts the field on another mode than the one to be chosen, 2 for the wide row and 1 for the
    // others, so that a handler which failed to set it would be noticed.
    browser.NavigatorMode = mode == 1 ? 2 : 1;
    // Needed for the check after the trigger: a build still running from openFolder would make it
    // pass whatever the item did.
    QVERIFY(!browser.SlideBuildActive);
    const QMap<QString, QAction *> items {
        {"Size11", form->Size11}, {"Size21", form->Size21}, {"Size31", form->Size31}};
    items[item]->trigger();
    QCOMPARE(browser.NavigatorMode, mode);
    QCOMPARE(browser.Panel1->width(), width);
    // The strip is built again from the shown file.
    QVERIFY(browser.SlideBuildActive);
    // Read before any tick, so the build has been set up but has not moved on: it begins at the
    // current row and the first slot.
    QCOMPARE(browser.BuildFileIndex, browser.ListBox1->currentRow());
    QCOMPARE(browser.BuildSlot, 0);
}

void TstViewCommands::slideSizeItems_data()
{
    QTest::addColumn<QString>("item");
    // Smaller numbers mean larger slides, since the strip's height is the panel's height divided
    // by size + 5: a fifth for 0, a seventh for 2, a ninth for 4.
    QTest::addColumn<int>("size");
    QTest::newRow("largest") << QStringLiteral("BigSlide1") << 0;
    QTest::newRow("smallest") << QStringLiteral("SmallSlide1") << 4;
    QTest::newRow("medium") << QStringLiteral("AverageSlide1") << 2;
}

void TstViewCommands::slideSizeItems()
{
    QFETCH(QString, item);
    QFETCH(int, size);

    // A stored size other than the one chosen, so that both the field and the setting have to
    // change.
    storeInt(QStringLiteral("slides"), size == 2 ? 0 : 2);
    TFormPreViews &browser = openFolder(1);
    const QMap<QString, QAction *> items {{"BigSlide1", form->BigSlide1},
        {"AverageSlide1", form->AverageSlide1}, {"SmallSlide1", form->SmallSlide1}};
    items[item]->trigger();
    QCOMPARE(browser.SlideSize, size);
    QCOMPARE(qint32(storedValue(QStringLiteral("slides"))->number), size);
    // Integer division, as for a panel 700 high: 140 for size 0, 100 for size 2 and 77 for size 4.
    QCOMPARE(browser.Panel2->height(), browser.Panel->height() / (size + 5));
}

void TstViewCommands::exifRotateItems_data()
{
    QTest::addColumn<bool>("fromPopup");
    QTest::newRow("main menu") << false;
    QTest::newRow("browser's popup") << true;
}

// Each item turns the setting over, stores it, and keeps both check marks.
void TstViewCommands::exifRotateItems()
{
    QFETCH(bool, fromPopup);

    TFormPreViews &browser = openFolder(1);
    // The loop below relies on this start: the setting is on and both marks are set, so the first
    // trigger must turn it off and the second on again.
    QVERIFY(form->ExifRotate && form->ExifRotate1->isChecked() && browser.ExifRotate1->isChecked());
    QAction *item = fromPopup ? browser.ExifRotate1 : form->ExifRotate1;
    for (const bool on : {false, true}) {
        item->trigger();
        // Lets any rebuilding or mode switch finish, so the row and picture checked below are the
        // ones that remain after the command.
        settle();
        QCOMPARE(form->ExifRotate, on);
        QCOMPARE(qint32(storedValue(QStringLiteral("exifrotate"))->number), on ? 1 : 0);
        QCOMPARE(form->ExifRotate1->isChecked(), on);
        QCOMPARE(browser.ExifRotate1->isChecked(), on);
        QCOMPARE(browser.ListBox1->currentRow(), 0);
        QVERIFY(!browser.Image1->picture().isEmpty());
    }
}

void TstViewCommands::modeItemsApplyTheCurrentModeAgain()
{
    TFormPreViews &browser = openFolder(0);
    QVERIFY(!form->SpeedButton1->isEnabled()); // the mode's own button cannot be clicked
    // Choosing the mode already in use still starts a switch, and the previous mode becomes 0 as
    // well, the same as the current one.
    form->Photo1->trigger();
    QVERIFY(browser.ModeSwitchPending);
    QCOMPARE(browser.ViewMode, 0);
    QCOMPARE(browser.PreviousViewMode, 0);
    QVERIFY(!form->SpeedButton1->isEnabled());
    // Each switch is completed before the next is asked for, so the pending flag and the button
    // states of one do not run into the other.
    settle();

    form->Study1->trigger();
    // The mode and the buttons change at once, before any tick. The button of the mode left
    // behind, SpeedButton1, becomes clickable again while the new mode's own button is disabled.
    QCOMPARE(browser.ViewMode, 2);
    QVERIFY(!form->SpeedButton12->isEnabled());
    QVERIFY(form->SpeedButton1->isEnabled());
    settle();
    form->Slide1->trigger();
    QCOMPARE(browser.ViewMode, 1);
    // Holds the mode just left: the steps here go 0, 2, 1, so it is 2.
    QCOMPARE(browser.PreviousViewMode, 2);
    QVERIFY(!browser.Panel2->isHidden());
}

using Colored = std::function<QList<qint32>(TForm1 &)>;

void TstViewCommands::colorItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("setting");
    // A function that reads the colours back from the widgets. It takes the window as a parameter,
    // because none exists when the rows are made, and returns a list since some items colour two
    // widgets.
    QTest::addColumn<Colored>("colored");
    // The return type is spelled out because a lambda would otherwise return the browser by value.
    // The rows capture this helper by copy, so they can still call it after this function has
    // returned. It needs an open browser when it is called.
    const auto browser = [](TForm1 &f) -> TFormPreViews & { return *f.FormPreViews; };
    QTest::newRow("picture panel")
        << QStringLiteral("PreViewPanel1") << QStringLiteral("panelphoto")
        << Colored([=](TForm1 &f) { return QList<qint32> {browser(f).Panel->Color()}; });
    QTest::newRow("slide panels")
        << QStringLiteral("PanelSlides1") << QStringLiteral("panelslides")
        << Colored([=](TForm1 &f) {
               return QList<qint32> {browser(f).Panel2->Color(), browser(f).Panel3->Color()};
           });
    QTest::newRow("navigator") << QStringLiteral("ButtonNavigateViewColor1")
                               << QStringLiteral("navpancolor") << Colored([=](TForm1 &f) {
                                      return QList<qint32> {browser(f).Panel1->Color()};
                                  });
    QTest::newRow("drive box") << QStringLiteral("WindowsDisk") << QStringLiteral("windowsdisk")
                               << Colored([=](TForm1 &f) {
                                      return QList<qint32> {
                                          backgroundColor(browser(f).DriveComboBox1)};
                                  });
    QTest::newRow("folder list") << QStringLiteral("Directory") << QStringLiteral("directory")
                                 << Colored([=](TForm1 &f) {
                                        return QList<qint32> {
                                            backgroundColor(browser(f).DirectoryListBox1)};
                                    });
    QTest::newRow("filter box") << QStringLiteral("Filter") << QStringLiteral("filterfile")
                                << Colored([=](TForm1 &f) {
                                       return QList<qint32> {
                                           backgroundColor(browser(f).FilterComboBox1)};
                                   });
    QTest::newRow("file list") << QStringLiteral("Filepanel") << QStringLiteral("filepanel")
                               << Colored([=](TForm1 &f) {
                                      return QList<qint32> {backgroundColor(browser(f).ListBox1)};
                                  });
    QTest::newRow("pause box and information line")
        << QStringLiteral("Pause1") << QStringLiteral("pauzacolor") << Colored([](TForm1 &f) {
               // Both widgets belong to the main window, so this row does not go through the
               // browser.
               return QList<qint32> {backgroundColor(f.ComboBox1), backgroundColor(f.Edit1)};
           });
}

void TstViewCommands::colorItems()
{
    QFETCH(QString, item);
    QFETCH(QString, setting);
    QFETCH(Colored, colored);

    openFolder(1);
    const QMap<QString, QAction *> items {{"PreViewPanel1", form->PreViewPanel1},
        {"PanelSlides1", form->PanelSlides1},
        {"ButtonNavigateViewColor1", form->ButtonNavigateViewColor1},
        {"WindowsDisk", form->WindowsDisk}, {"Directory", form->Directory},
        {"Filter", form->Filter}, {"Filepanel", form->Filepanel}, {"Pause1", form->Pause1}};
    // Starts as all nine settings, the toolbar's included; taking out the one under test leaves
    // those that must keep their value.
    QStringList others {QStringLiteral("panelphoto"), QStringLiteral("panelslides"),
        QStringLiteral("navpancolor"), QStringLiteral("windowsdisk"), QStringLiteral("directory"),
        QStringLiteral("filterfile"), QStringLiteral("filepanel"), QStringLiteral("pauzacolor"),
        QStringLiteral("buttonpanel")};
    others.removeOne(setting);

    // Colour values keep red in the low byte and blue in the high one. Three different bytes make
    // a swap of red and blue show up.
    const qint32 chosen = 0x123456; // red 56, green 34, blue 12
    fixture->box->colorAnswers.push_back(fromColorValue(chosen));
    items[item]->trigger();
    for (qint32 color : colored(*form))
        QCOMPARE(color, chosen);
    QCOMPARE(qint32(storedValue(setting)->number), chosen);
    // Nothing else takes the colour.
    for (const QString &other : others)
        QCOMPARE(qint32(storedValue(other)->number), 16777194);
    QVERIFY(form->Panel->Color() != chosen);
}

void TstViewCommands::colorDialogStartsFromTheColorShown_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("setting");
    for (const auto &[item, setting] :
        std::initializer_list<std::pair<const char *, const char *>> {
            {"PreViewPanel1", "panelphoto"}, {"PanelSlides1", "panelslides"},
            {"ButtonNavigateViewColor1", "navpancolor"}, {"WindowsDisk", "windowsdisk"},
            {"Directory", "directory"}, {"Filter", "filterfile"}, {"Filepanel", "filepanel"},
            {"Pause1", "pauzacolor"}})
        QTest::newRow(item) << QString::fromLatin1(item) << QString::fromLatin1(setting);
}

void TstViewCommands::colorDialogStartsFromTheColorShown()
{
    QFETCH(QString, item);
    QFETCH(QString, setting);

    // Every setting a colour of its own, low byte red; one of them is chosen
    // in this run before the item opens the chooser.
    const QStringList settings {QStringLiteral("panelphoto"), QStringLiteral("panelslides"),
        QStringLiteral("navpancolor"), QStringLiteral("windowsdisk"), QStringLiteral("directory"),
        QStringLiteral("filterfile"), QStringLiteral("filepanel"), QStringLiteral("pauzacolor")};
    // Gives the eight settings the values 0x102030 to 0x102037. A chooser that started from the
    // wrong setting would then show a colour that differs from the expected one.
    for (int i = 0; i < settings.size(); ++i)
        storeInt(settings[i], 0x102030 + i);
    // Overwrites the setting under test after the loop, or the loop would undo it. 0x3322ff reads
    // as red 0xff, green 0x22, blue 0x33.
    storeInt(setting, 0x3322ff);
    openFolder(1);
    auto &box = *fixture->box;
    // One answer for each of the three triggers, in order: the first chooses a colour for the file
    // list, the other two cancel the item under test.
    box.colorAnswers = {QColor(1, 2, 3), std::nullopt, std::nullopt};
    form->Filepanel->trigger();
    const QMap<QString, QAction *> items {{"PreViewPanel1", form->PreViewPanel1},
        {"PanelSlides1", form->PanelSlides1},
        {"ButtonNavigateViewColor1", form->ButtonNavigateViewColor1},
        {"WindowsDisk", form->WindowsDisk}, {"Directory", form->Directory},
        {"Filter", form->Filter}, {"Filepanel", form->Filepanel}, {"Pause1", form->Pause1}};
    items[item]->trigger();
    items[item]->trigger(); // a cancel leaves it where it was
    // When the item under test is the file list itself, the colour chosen a moment ago has
    // replaced the stored one, so the chooser must start from that. For the other items the file
    // list's new colour must have no effect.
    const QColor expected = item == u"Filepanel" ? QColor(1, 2, 3) : QColor(0xff, 0x22, 0x33);
    // The count is checked before the list is indexed. The first entry belongs to the file list's
    // own trigger and is not compared.
    QCOMPARE(box.colorStarts.size(), 3);
    QCOMPARE(box.colorStarts[1], expected);
    QCOMPARE(box.colorStarts[2], expected);
}

void TstViewCommands::toolbarColorDialogStartsFromTheToolbar()
{
    // The toolbar's colour is stored only at close: the chooser follows the
    // toolbar, not the stored value.
    openFolder(0);
    auto &box = *fixture->box;
    box.colorAnswers = {QColor(10, 20, 30), std::nullopt};
    // The first trigger records the starting colour and takes the answer; the second must start
    // from that answer, although the setting has not been written yet.
    form->ButtonColor->trigger();
    form->ButtonColor->trigger();
    QCOMPARE(box.colorStarts, (QList<QColor> {fromColorValue(16777194), QColor(10, 20, 30)}));
    // Spells the bytes out without fromColorValue, so an error in that function could not hide on
    // both sides of the comparison: 0xffffea has 0xea in the low byte, which is red.
    QCOMPARE(box.colorStarts[0], QColor(0xea, 0xff, 0xff));
}

void TstViewCommands::cancelledColorChangesNothing()
{
    TFormPreViews &browser = openFolder(1);
    const QList<QAction *> items {form->ButtonColor, form->PreViewPanel1, form->PanelSlides1,
        form->ButtonNavigateViewColor1, form->WindowsDisk, form->Directory, form->Filter,
        form->Filepanel, form->Pause1};
    // Taken after openFolder, so whatever opening the browser writes is already in it and only the
    // nine cancelled choices can make a difference.
    const QString keyBefore = [] {
        QFile file(programKeyPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    const QList<qint32> colorsBefore {form->Panel->Color(), browser.Panel->Color(),
        browser.Panel2->Color(), browser.Panel1->Color(), backgroundColor(browser.ListBox1),
        backgroundColor(form->ComboBox1), backgroundColor(form->Edit1)};
    for (QAction *item : items) {
        // One cancel is queued for each item. The count of nine below then proves that each item
        // did open the chooser and was not simply without effect.
        fixture->box->colorAnswers.push_back(std::nullopt);
        item->trigger();
    }
    QCOMPARE(fixture->box->colorStarts.size(), 9);
    QFile file(programKeyPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares the whole settings file, so a write to any setting is caught, not only to a colour.
    QCOMPARE(QString::fromUtf8(file.readAll()), keyBefore);
    const QList<qint32> colorsAfter {form->Panel->Color(), browser.Panel->Color(),
        browser.Panel2->Color(), browser.Panel1->Color(), backgroundColor(browser.ListBox1),
        backgroundColor(form->ComboBox1), backgroundColor(form->Edit1)};
    QCOMPARE(colorsAfter, colorsBefore);
}

void TstViewCommands::toolbarColorIsStoredAtClose()
{
    openFolder(0);
    fixture->box->colorAnswers.push_back(QColor(0, 0, 255));
    form->ButtonColor->trigger();
    // Pure blue fills the high byte, so it reads 0xff0000 here and not 0x0000ff.
    QCOMPARE(form->Panel->Color(), 0xff0000);
    // The toolbar has its new colour while the setting still holds the old one; closing the main
    // window is what writes it.
    QCOMPARE(qint32(storedValue(QStringLiteral("buttonpanel"))->number), 16777194);
    form->close();
    QCOMPARE(qint32(storedValue(QStringLiteral("buttonpanel"))->number), 0xff0000);
}

void TstViewCommands::colorsWithoutABrowserAreStillStored()
{
    // Makes sure the handler runs with no browser to colour, so it has to manage without one and
    // still store the choice.
    QVERIFY(!form->BrowserOpen);
    fixture->box->colorAnswers.push_back(QColor(1, 2, 3));
    form->FilepanelClick(nullptr);
    // Red 1 is the low byte, green 2 the middle and blue 3 the high one, which gives 0x030201.
    QCOMPARE(qint32(storedValue(QStringLiteral("filepanel"))->number), 0x030201);
    // The next browser takes it.
    TFormPreViews &browser = fixture->open(0);
    QCOMPARE(backgroundColor(browser.ListBox1), 0x030201);
}

QTEST_MAIN(TstViewCommands)
#include "tst_viewcommands.moc"
