// The main window: toolbar layout, menus and shortcuts, hints, the cover,
// and the About and Help windows.
#include "app/about.h"
#include "app/cover.h"
#include "app/help.h"
#include "app/main.h"
#include "app/programwide.h"
#include "imaging/jpegcodec.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"
#include "widgets/colorpanel.h"
#include "widgets/colors.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

// Each test, and each row of a data-driven one, gets its own TForm1 from init() and loses it in
// cleanup(). Timer ticks, resizes and clicks are mostly fed in by direct calls, so few tests wait
// for real time or a visible window. The dialogs the form raises are recorded by ScriptedDialogs
// and checked through `box`.
class TstMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Runs once after the last test. The process steps out of the temporary folder before
    // startDir, a member, goes and removes it.
    void cleanupTestCase() { QDir::setCurrent(originalDir); }

    void toolbarLayout_data();
    void toolbarLayout();
    void commandsStartDisabled();
    void layoutLeavesCommands_data();
    void layoutLeavesCommands();
    void menuCaptionsAndShortcuts_data();
    void menuCaptionsAndShortcuts();
    void menuTitlesAndHistoryItem();
    void hintsGoToStatusPanel();
    void statusPanelsSideBySide_data();
    void statusPanelsSideBySide();
    void informationLineShowsItsStart_data();
    void informationLineShowsItsStart();
    void viewMenusFollowTheBrowser();
    void pauseBoxItems();
    void pauseBoxFieldTakesTheBoxStyle();
    void pauseListShowsWholeItems();
    void noToolbarMenu();
    void coverOpensAndComesBack();
    void coverShowsFonJpgStretched();
    void damagedFonJpgIsReported();
    void aboutAndHelpOpenFresh();
    void helpTextShape();
    void helpTextFitsThisProgram_data();
    void helpTextFitsThisProgram();
    void aboutLabelsShowWhole();
    void helpLinesFitAndEnterCloses();

private:
    void writeFon(const QByteArray &bytes);
    void processDeletes();

    // Not owned: points at the object ScriptedDialogs::install() returns by reference.
    ScriptedDialogs *box = nullptr;
    // Serves as the current directory for the whole run, so a fon.jpg written here is the one a
    // cover finds.
    QTemporaryDir startDir;
    QString originalDir;
    // Null between tests; made in init() and reset in cleanup().
    std::unique_ptr<TForm1> form;
};

// The dialogs are taken over before the first form exists, and the old current directory is
// remembered before it is changed, as cleanupTestCase() needs it.
void TstMainWindow::initTestCase()
{
    box = &ScriptedDialogs::install();
    originalDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(startDir.path()));
}

// The settings and fon.jpg are cleared before the form is built, so nothing an earlier test stored
// or wrote can shape this one.
void TstMainWindow::init()
{
    forgetSettings();
    QFile::remove(QDir(startDir.path()).filePath(QStringLiteral("fon.jpg")));
    // The record of dialogs outlives the form. Without this, a box raised in one test would count
    // in the next one's checks of box->shown().
    box->clear();
    form = std::make_unique<TForm1>();
    form->FormCreate();
}

// The form goes first, then whatever was posted for deletion meanwhile, so no late deletion runs
// inside the next test.
void TstMainWindow::cleanup()
{
    form.reset();
    processDeletes();
}

void TstMainWindow::processDeletes()
{
    // deleteLater() waits for control to return to the event loop, which does not happen in the
    // middle of a test, and processEvents() leaves such events alone. Asking for this event type
    // by name carries them out; the null receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The file must be complete before the tick that makes the cover; leaving this function destroys
// the QFile, which flushes and closes it.
void TstMainWindow::writeFon(const QByteArray &bytes)
{
    QFile file(QDir(startDir.path()).filePath(QStringLiteral("fon.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// In each row the right group starts 151 pixels before the panel's end, its buttons 30 apart: 890
// - 151 = 739, 483 - 151 = 332, 300 - 151 = 149. The left group stays put, and Edit1 starts at 331
// and stops one pixel short of the right group: 739 - 331 - 1 = 407.
void TstMainWindow::toolbarLayout_data()
{
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<QList<int>>("lefts"); // left group, Edit1, right group
    QTest::addColumn<int>("infoWidth");

    QTest::newRow("890 wide") << 890
                              << QList<int> {1, 31, 61, 91, 121, 210, 240, 270, 301, 331, 739, 769,
                                     799, 829, 859}
                              << 407;
    QTest::newRow("information line exactly one pixel")
        << 483 << QList<int> {1, 31, 61, 91, 121, 210, 240, 270, 301, 331, 332, 362, 392, 422, 452}
        << 0;
    // Here the right group starts at 149, left of Edit1's 331. The difference is negative, so the
    // width expected is 0.
    QTest::newRow("so narrow the controls overlap")
        << 300 << QList<int> {1, 31, 61, 91, 121, 210, 240, 270, 301, 331, 149, 179, 209, 239, 269}
        << 0;
}

void TstMainWindow::toolbarLayout()
{
    QFETCH(int, panelWidth);
    QFETCH(QList<int>, lefts);
    QFETCH(int, infoWidth);

    form->Panel->resize(panelWidth, 33);
    // Qt holds back the resize event of a widget not yet shown, so the layout is asked for
    // directly.
    form->PanelResize(form->Panel);
    // The order must match "lefts" index by index: ten controls up to Edit1, then the five of the
    // right group.
    const QList<QWidget *> controls {form->SpeedButton1, form->SpeedButton2, form->SpeedButton12,
        form->SpeedButton3, form->ComboBox1, form->SpeedButton4, form->SpeedButton5,
        form->SpeedButton13, form->SpeedButton6, form->Edit1, form->SpeedButton7,
        form->SpeedButton8, form->SpeedButton9, form->SpeedButton10, form->SpeedButton11};
    for (int i = 0; i < controls.size(); ++i)
        QCOMPARE(controls[i]->x(), lefts[i]);
    QCOMPARE(form->Edit1->width(), infoWidth);
    QCOMPARE(form->Edit1->y(), 5);
    // One pixel wider than the usual step of 30, which is why the next button stands at 301 and
    // not at 300.
    QCOMPARE(form->SpeedButton13->width(), 31);
    QCOMPARE(form->SpeedButton1->y(), 1);
    QCOMPARE(form->ComboBox1->y(), 1);
}

namespace {
// The buttons that need an open browser. Three tests go through this list: the state at the start,
// the state after a layout and the state after a browser has closed, so a button added here is
// covered by all three.
QList<QWidget *> browserButtons(const TForm1 &form)
{
    return {form.SpeedButton4, form.SpeedButton5, form.SpeedButton6, form.SpeedButton7,
        form.SpeedButton8, form.SpeedButton13, form.SpeedButton3};
}

// The menu's counterpart of browserButtons(). The lists are separate because a QAction is no
// QWidget, though both have an enabled state.
QList<QAction *> browserItems(const TForm1 &form)
{
    return {form.Initial, form.Save1, form.Save2, form.Delete1, form.Turn, form.Left1, form.Right1};
}
} // namespace

void TstMainWindow::commandsStartDisabled()
{
    for (QWidget *button : browserButtons(*form))
        QVERIFY2(!button->isEnabled(), qPrintable(button->toolTip()));
    for (QAction *item : browserItems(*form))
        QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
    // These must work with no browser open; among them are Help (SpeedButton9), About
    // (SpeedButton10) and closing the program (SpeedButton11).
    for (QWidget *button : {form->SpeedButton1, form->SpeedButton2, form->SpeedButton12,
             form->SpeedButton9, form->SpeedButton10, form->SpeedButton11})
        QVERIFY(button->isEnabled());
    QVERIFY(form->Exit1->isEnabled());
    QVERIFY(form->Open1->isEnabled()); // the way in from the cover
}

// Both states are needed: a layout that switched all commands on would pass the first row alone,
// and one that switched them off would pass the second.
void TstMainWindow::layoutLeavesCommands_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled stay enabled") << true;
    QTest::newRow("disabled stay disabled") << false;
}

void TstMainWindow::layoutLeavesCommands()
{
    QFETCH(bool, enabled);
    for (QWidget *button : browserButtons(*form))
        button->setEnabled(enabled);
    for (QAction *item : browserItems(*form))
        item->setEnabled(enabled);
    form->SpeedButton3->setDownState(true);

    // Goes up and down in width and ends at 300, where toolbarLayout() has the two groups
    // overlapping, so the crowded case is among those that must not touch a command.
    for (const int width : {700, 1200, 300}) {
        form->Panel->resize(width, 33);
        form->PanelResize(form->Panel);
    }
    for (QWidget *button : browserButtons(*form))
        QVERIFY2(button->isEnabled() == enabled, qPrintable(button->toolTip()));
    for (QAction *item : browserItems(*form))
        QVERIFY2(item->isEnabled() == enabled, qPrintable(item->text()));
    QVERIFY(form->SpeedButton3->isDownState()); // a running slideshow keeps running
}

// The first column is a key into the map of menuCaptionsAndShortcuts(), so a new row needs an
// entry there too. Captions are compared character by character, doubled spaces and three dots or
// "…" included: a caption changed in the form has to be changed here as well.
void TstMainWindow::menuCaptionsAndShortcuts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    // The name serves both as the row's title and as the map's key. Names and keys are plain
    // ASCII, so Latin-1 is enough for them, while the Cyrillic captions come as QString.
    const auto row = [](const char *name, const QString &caption, const char *keys) {
        QTest::newRow(name) << QString::fromLatin1(name) << caption << QString::fromLatin1(keys);
    };
    row("Open1", QStringLiteral("Открыть…"), "Ctrl+O");
    row("Save1", QStringLiteral("Сохранить"), "Ctrl+S");
    row("Save2", QStringLiteral("Сохранить как..."), "Ctrl+A");
    row("CopyClipBoard2", QStringLiteral("Скопировать в буфер обмена"), "Ctrl+C");
    row("Delete1", QStringLiteral("Удалить"), "Ctrl+Del");
    row("Exit1", QStringLiteral("Выход"), "Alt+X");
    row("Photo1", QStringLiteral("Фото"), "Alt+F");
    row("Slide1", QStringLiteral("Пленка (слыйды)  и фото"), "Alt+S");
    row("Study1", QStringLiteral("Панорама (эскиз)  альбома"), "Alt+P");
    row("BigSlide1", QStringLiteral("Максимальный"), "Alt+L");
    row("AverageSlide1", QStringLiteral("Средний"), "Alt+M");
    row("SmallSlide1", QStringLiteral("Минимальный"), "Alt+U");
    row("Size31", QStringLiteral("Спрятать  панель"), "Alt+F3");
    row("Size21", QStringLiteral("Узкая  панель"), "Alt+F2");
    row("Size11", QStringLiteral("Широкая панель"), "Alt+F1");
    // An empty text stands for no shortcut: an empty key sequence turns into an empty string.
    row("ButtonColor", QStringLiteral("Панели инструментов"), "");
    row("PreViewPanel1", QStringLiteral("Панели просмотра фото"), "");
    row("PanelSlides1", QStringLiteral("Панели слайдов"), "");
    row("ButtonNavigateViewColor1", QStringLiteral("Панели навигатора"), "");
    row("WindowsDisk", QStringLiteral("Панели выбора диска"), "");
    row("Directory", QStringLiteral("Панели списка директорий"), "");
    row("Filter", QStringLiteral("Панель фильтра файлов"), "");
    row("Filepanel", QStringLiteral("Панели файлов фото и окна истории"), "");
    row("Pause1", QStringLiteral("Панели выбора паузы и информации"), "");
    row("ExifRotate1", QStringLiteral("Поворачивать по EXIF"), "");
    row("ThumbCache1", QStringLiteral("Сохранять эскизы"), "");
    row("Tuda1", QStringLiteral("Вперед"), "Ctrl+Right");
    row("Suda1", QStringLiteral("Назад"), "Ctrl+Left");
    row("Initial", QStringLiteral("В исходное положение"), "Alt+Up");
    row("Left1", QStringLiteral("Влево на 90 градусов"), "Alt+Right");
    row("Right1", QStringLiteral("Вправо на 90 градусов"), "Alt+Left");
    row("Turn", QStringLiteral("На 180 градусов"), "Alt+Down");
    row("FullSize1", QStringLiteral("Без компрессии"), "Alt+1");
    row("HalfSize1", QStringLiteral("1/2"), "Alt+2");
    row("QuarterSize1", QStringLiteral("1/4"), "Alt+4");
    row("EighthSize11", QStringLiteral("1/8"), "Alt+8");
    row("Help2", QStringLiteral("Помощь"), "");
    row("About1", QStringLiteral("О программе"), "");
}

void TstMainWindow::menuCaptionsAndShortcuts()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);

    const QMap<QString, QAction *> items {{"Open1", form->Open1}, {"Save1", form->Save1},
        {"Save2", form->Save2}, {"CopyClipBoard2", form->CopyClipBoard2},
        {"Delete1", form->Delete1}, {"Exit1", form->Exit1}, {"Photo1", form->Photo1},
        {"Slide1", form->Slide1}, {"Study1", form->Study1}, {"BigSlide1", form->BigSlide1},
        {"AverageSlide1", form->AverageSlide1}, {"SmallSlide1", form->SmallSlide1},
        {"Size31", form->Size31}, {"Size21", form->Size21}, {"Size11", form->Size11},
        {"ButtonColor", form->ButtonColor}, {"PreViewPanel1", form->PreViewPanel1},
        {"PanelSlides1", form->PanelSlides1},
        {"ButtonNavigateViewColor1", form->ButtonNavigateViewColor1},
        {"WindowsDisk", form->WindowsDisk}, {"Directory", form->Directory},
        {"Filter", form->Filter}, {"Filepanel", form->Filepanel}, {"Pause1", form->Pause1},
        {"ExifRotate1", form->ExifRotate1}, {"ThumbCache1", form->ThumbCache1},
        {"Tuda1", form->Tuda1}, {"Suda1", form->Suda1}, {"Initial", form->Initial},
        {"Left1", form->Left1}, {"Right1", form->Right1}, {"Turn", form->Turn},
        {"FullSize1", form->FullSize1}, {"HalfSize1", form->HalfSize1},
        {"QuarterSize1", form->QuarterSize1}, {"EighthSize11", form->EighthSize11},
        {"Help2", form->Help2}, {"About1", form->About1}};
    // A name without an entry in the map gives a null pointer here, so the row fails at the next
    // check instead of crashing on it.
    QAction *action = items.value(item);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    // The portable form spells keys the same under any language and platform, as in "Ctrl+Del";
    // the native form may be translated.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
}

void TstMainWindow::menuTitlesAndHistoryItem()
{
    const QList<QAction *> top = form->MainMenu1->actions();
    QStringList titles;
    for (QAction *action : top)
        titles << action->text();
    // The "&" marks the mnemonic letter and is part of text(). The list is wrapped in parentheses
    // because the preprocessor would otherwise take the commas between the braces as separators of
    // macro arguments.
    QCOMPARE(titles,
        (QStringList {QStringLiteral("&Файл"), QStringLiteral("&Операции"), QStringLiteral("&Вид"),
            QStringLiteral("&Средства"), QStringLiteral("&История"), QStringLiteral("&Помощь")}));
    QVERIFY(!form->N8->menu()); // acts itself
    QVERIFY(form->N23->isSeparator());
    // "Открыть…" heads the file menu, set apart from the commands on the
    // picture shown.
    QCOMPARE(form->N1->actions().indexOf(form->Open1), 0);
    QVERIFY(form->N24->isSeparator());
    QCOMPARE(form->N1->actions().indexOf(form->N24), 1);
    // With the separators at 1 and 6, four entries, 2 to 5, lie between them. An item added to
    // that group moves this index.
    QCOMPARE(form->N1->actions().indexOf(form->N23), 6);

    QStringList view;
    for (QAction *action : form->N2->actions())
        view << action->text();
    // Headings are ordinary entries with a text, found by position. They stand at 0, 4 and 8, so
    // three entries lie under each of the first two.
    QCOMPARE(view.first(), QStringLiteral("======== Размер слайдов ======="));
    QCOMPARE(view[4], QStringLiteral("======= Панель навигатора ======="));
    QCOMPARE(view[8], QStringLiteral("=======  Цвета  в программе  ======="));
    QCOMPARE(form->N21->text(), QStringLiteral("=== Листать фото и слайды: ==="));
    QCOMPARE(form->N14->text(), QStringLiteral("===== Повернуть фото: ====="));
    QCOMPARE(form->JPG1->text(), QStringLiteral("==== Комрессия JPG файлов: ===="));
    // A heading does nothing when chosen.
    form->N12->trigger();
    QVERIFY(box->shown().isEmpty());
}

void TstMainWindow::hintsGoToStatusPanel()
{
    // Sends the control the event a mouse pointer would cause by entering it, so the test needs
    // neither a pointer nor a visible window. Delivery is immediate, and the status panel can be
    // read on the next line.
    const auto rest = [](QWidget *control) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(control, &enter);
    };
    rest(form->SpeedButton1);
    QCOMPARE(form->StatusBar1->panelText(0),
        QStringLiteral("Просмотр  альбома по одной фотографии в окне программы  "));
    // A button carries two texts: the short one in its tooltip and the long one in the status
    // panel.
    QCOMPARE(form->SpeedButton1->toolTip(), QStringLiteral("Просмотр альбома"));
    rest(form->SpeedButton11);
    QCOMPARE(form->StatusBar1->panelText(0), QStringLiteral("Закрыть программу"));
    // The switch's hint as the settings left it.
    rest(form->SpeedButton3);
    QCOMPARE(form->StatusBar1->panelText(0), form->SpeedButton3->statusTip());

    // A highlighted menu item without a hint gives an empty text; a menu
    // shows its items' texts through the menu bar that opened it.
    form->Photo1->showStatusText(form->MainMenu1);
    QCOMPARE(form->StatusBar1->panelText(0), QString());
    form->DisplayHint(QStringLiteral("no bar"));
    // A hint without a bar is shown whole. With one, the part after it is shown, as
    // statusPanelsSideBySide() checks.
    QCOMPARE(form->StatusBar1->panelText(0), QStringLiteral("no bar"));
}

void TstMainWindow::statusPanelsSideBySide_data()
{
    QTest::addColumn<int>("windowWidth");
    // A negative value means that no exact width is expected, and the checks that need room for
    // both panels are left out.
    QTest::addColumn<int>("hintWidth");
    QTest::newRow("designed width") << 898 << 450;
    QTest::newRow("wide") << 1280 << 450;
    // The 450 pixels of the hint panel do not fit into a window of 300, so only the order of the
    // panels and the bar's right end are checked.
    QTest::newRow("narrower than the hint panel") << 300 << -1;
}

void TstMainWindow::statusPanelsSideBySide()
{
    QFETCH(int, windowWidth);
    QFETCH(int, hintWidth);
    form->resize(windowWidth, 500);
    form->show();
    // The panels get their real places once the window is laid out on screen, so their geometry is
    // not read before that.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->DisplayHint(QStringLiteral("Слайд|Просмотр фото и пленки (слайдов)"));
    form->StatusBar1->setPanelText(1,
        QStringLiteral(" Файл фото: IMG_0001.JPG. Размер: 290Кб. 851б. Файл создан: 15 декабря"
                       "(вторник) 2025г.  15ч.54м. "));
    QCoreApplication::processEvents();

    // findChildren() lists direct children in the order they were added, so the hint comes first
    // and the file information second. The text check below confirms which is which.
    const auto panels = form->StatusBar1->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(panels.size(), 2);
    QCOMPARE(panels[0]->text(), QStringLiteral("Просмотр фото и пленки (слайдов)"));
    const QRect hint = panels[0]->geometry();
    const QRect info = panels[1]->geometry();
    // QRect::right() is the last pixel inside, left + width - 1. A hint panel at 0 and 450 wide
    // ends at 449, so an information panel starting at 450 passes and one starting at 449
    // overlaps.
    QVERIFY2(info.left() > hint.right(),
        qPrintable(QStringLiteral("hint %1..%2, info from %3")
                       .arg(hint.left())
                       .arg(hint.right())
                       .arg(info.left())));
    if (hintWidth > 0) {
        QCOMPARE(hint.width(), hintWidth);
        QVERIFY(info.width() > 0);
    }
    // Holds for the narrow window too, where the panel has to give up part of its width to stay
    // inside the bar.
    QVERIFY(hint.right() < form->StatusBar1->width());
}

void TstMainWindow::informationLineShowsItsStart_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("800") << 800;
    QTest::newRow("700") << 700;
    QTest::newRow("wide enough") << 1280;
}

// setText() of a line edit leaves the cursor at the end of the text, and the box scrolls to keep
// the cursor in sight. In a narrow window that would hide the beginning, so the cursor has to be
// back at the start after each writing.
void TstMainWindow::informationLineShowsItsStart()
{
    QFETCH(int, windowWidth);
    form->resize(windowWidth, 500);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    const QString line
        = QStringLiteral(" Ф.№ 3 - из 25. Компрессия .jpg - нет. Размер слайдов - средн.");
    // Written anew every second, mostly the same text.
    for (int tick = 0; tick < 2; ++tick) {
        form->Edit1->setText(line);
        form->Edit1->grab(); // the scroll of a line edit is settled as it is drawn
        // The text's start is in sight: its first character at the box's left.
        const int cursorLeft
            = form->Edit1->inputMethodQuery(Qt::ImCursorRectangle).toRectF().toRect().left();
        // The cursor's place stands in for the text's start. Had it stayed at the end of this long
        // line, its left would be far beyond 8; the few pixels allowed are the box's frame and
        // margins.
        QVERIFY2(cursorLeft < 8, qPrintable(QString::number(cursorLeft)));
    }
}

// Goes through the commands' states without opening a browser: off at the start, on after
// EnableViewMenus(true), and off again once the form is told that the browser has closed.
void TstMainWindow::viewMenusFollowTheBrowser()
{
    QVERIFY(!form->N11->menuAction()->isEnabled());
    QVERIFY(!form->N2->menuAction()->isEnabled());
    QVERIFY(!form->CopyClipBoard2->isEnabled());
    form->EnableViewMenus(true);
    QVERIFY(form->N11->menuAction()->isEnabled());
    QVERIFY(form->N2->menuAction()->isEnabled());
    QVERIFY(form->CopyClipBoard2->isEnabled());
    QVERIFY(form->N3->menuAction()->isEnabled());

    // The browser's closing notice returns to the empty frame, with the
    // commands that act on a browser off as at the start.
    form->BrowserOpen = true;
    // Sets by hand the state an open browser would leave: the album button off and the browser's
    // commands on. Each must be seen to change back, so each starts from the opposite of what is
    // expected below.
    form->SpeedButton1->setEnabled(false);
    for (QWidget *button : browserButtons(*form))
        button->setEnabled(true);
    for (QAction *item : browserItems(*form))
        item->setEnabled(true);
    // The closing notice is an event with a number of the program's own; Qt leaves the numbers
    // from QEvent::User, 1000, upwards to programs. The form must take the same number for this to
    // arrive.
    QEvent closed(static_cast<QEvent::Type>(1026));
    // sendEvent() returns after the form has handled the notice, so the results can be checked at
    // once.
    QCoreApplication::sendEvent(form.get(), &closed);
    QVERIFY(!form->BrowserOpen);
    QVERIFY(form->SpeedButton1->isEnabled());
    QVERIFY(!form->N11->menuAction()->isEnabled());
    QVERIFY(!form->CopyClipBoard2->isEnabled());
    for (QWidget *button : browserButtons(*form))
        QVERIFY2(!button->isEnabled(), qPrintable(button->toolTip()));
    for (QAction *item : browserItems(*form))
        QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
}

void TstMainWindow::pauseBoxItems()
{
    // One item per second from 4 to 24, so 24 - 4 + 1 = 21, and item i stands for i + 4 seconds.
    // The leading space belongs to the text.
    QCOMPARE(form->ComboBox1->count(), 21);
    QCOMPARE(form->ComboBox1->itemText(0), QStringLiteral(" 4 сек."));
    QCOMPARE(form->ComboBox1->itemText(20), QStringLiteral(" 24 сек."));
    QCOMPARE(form->Timer1->interval(), 1000);
    QVERIFY(form->Timer1->isActive());
    // No event loop has run since FormCreate(), so the one-second timer is active but has not
    // fired, and the counter still has its first value.
    QCOMPARE(form->TickCounter, 1);
    QVERIFY(!form->Edit1->isEnabled());
}

void TstMainWindow::pauseBoxFieldTakesTheBoxStyle()
{
    // The text field shows the box's bold blue 16-pixel face, and a colour
    // given to the box reaches it.
    const QLineEdit *field = form->ComboBox1->lineEdit();
    QVERIFY(field);
    QCOMPARE(field->font().pixelSize(), 16);
    QVERIFY(field->font().bold());
    QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::blue));
    // The expected colour is also obtained through fromColorValue(), which leaves the order of
    // red, green and blue within the number to that one function.
    setBackgroundColor(form->ComboBox1, 0x336699);
    QCOMPARE(field->palette().color(QPalette::Base), fromColorValue(0x336699));
    // The toolbar's panel still fills the toolbar.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The place is relative to the parent, so a panel at (0, 0) with the parent's size covers it
    // without a margin. Styling the box must not disturb this, nor the height of 33 that
    // toolbarLayout() works with.
    QCOMPARE(form->Panel->geometry(), QRect(QPoint(0, 0), form->Panel->parentWidget()->size()));
    QCOMPARE(form->Panel->height(), 33);
}

void TstMainWindow::pauseListShowsWholeItems()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->ComboBox1->setEnabled(true);
    // The box fills the room between its left, 121, and the next button at 210: 210 - 121 = 89.
    // The same width is checked after the list closes, so the list may be widened for its items
    // but the box may not.
    QCOMPARE(form->ComboBox1->width(), 89);
    form->ComboBox1->showPopup();
    const QAbstractItemView *list = form->ComboBox1->view();
    QVERIFY(list->isVisible());
    for (int row = 0; row < form->ComboBox1->count(); ++row) {
        const QModelIndex item = list->model()->index(row, 0);
        // The viewport is the part of the list that shows items, without frame and scroll bar. If
        // it is narrower than an item's size hint, the item's text is cut off.
        QVERIFY2(list->viewport()->width() >= list->sizeHintForIndex(item).width(),
            qPrintable(form->ComboBox1->itemText(row)));
    }
    form->ComboBox1->hidePopup();
    QCOMPARE(form->ComboBox1->width(), 89);
}

void TstMainWindow::noToolbarMenu()
{
    // Qt's stock menu has one item, which hides the toolbar for good.
    QVERIFY(!form->createPopupMenu());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QPoint at(5, 5);
    // Takes the way of a real right click: the menu bar leaves the event to the main window, which
    // asks createPopupMenu() for a menu and shows none when it gets null.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, form->MainMenu1->mapToGlobal(at));
    QCoreApplication::sendEvent(form->MainMenu1, &click);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(form->Panel->isVisible());
}

void TstMainWindow::coverOpensAndComesBack()
{
    QVERIFY(!form->CoverOpen);
    form->StatusBar1->setPanelText(1, QStringLiteral("IMG_0001.JPG"));
    form->Edit1->setText(QStringLiteral("stale"));
    // Calls the timer's slot directly instead of waiting a second. The first tick with neither
    // cover nor browser open brings up the cover.
    form->Timer1Timer(form->Timer1);
    QVERIFY(form->CoverOpen);
    QVERIFY(form->FormCover);
    // With no fon.jpg in the folder the cover shows a picture of its own, 800 by 600, and its
    // absence is no error: no box is expected at the end.
    QCOMPARE(form->FormCover->Image1->picture().image.size(), QSize(800, 600));
    // The old file line goes; the cover tells the way in.
    QCOMPARE(form->StatusBar1->panelText(1), QStringLiteral("Ctrl+O — открыть снимок или папку"));
    QCOMPARE(form->Edit1->text(), QString());
    QCOMPARE(form->ClientArea->subWindowList().size(), 1);

    // A second tick leaves the open cover alone.
    QPointer<TFormCover> first = form->FormCover;
    form->Timer1Timer(form->Timer1);
    // The same object, not an equal one: a tick that replaced the cover would give another address
    // or a null pointer here.
    QCOMPARE(form->FormCover, first);

    // Closed by hand: gone, and back one tick later.
    first->close();
    // Closing clears the flag at once, but the window object lives on until its posted deletion.
    // That is carried out by processDeletes(), and the QPointer then turns null by itself.
    QVERIFY(!form->CoverOpen);
    processDeletes();
    QVERIFY(first.isNull());
    form->Timer1Timer(form->Timer1);
    QVERIFY(form->CoverOpen);
    QVERIFY(form->FormCover);
    // One and not two: the closed cover must have left the area before the new one came.
    QCOMPARE(form->ClientArea->subWindowList().size(), 1);

    // The mode command's closing finds the flag already clear.
    form->CoverOpen = false;
    // CloseCover() has to work when the flag was cleared before the call, and must not set it
    // again.
    form->FormCover->CloseCover();
    QVERIFY(!form->CoverOpen);
    QVERIFY(box->shown().isEmpty());
}

void TstMainWindow::coverShowsFonJpgStretched()
{
    // A shape of 4:1 tells stretching from scaling in proportion: in a box of 300 by 200 the
    // picture would keep its ratio at 300 by 75, while a stretched one fills the whole box.
    QImage wide(40, 10, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // Written before the tick, as the file is read when a cover is made.
    writeFon(*encodeJpeg(wide));
    form->Timer1Timer(form->Timer1);
    PictureControl *image = form->FormCover->Image1;
    QCOMPARE(image->picture().image.size(), QSize(40, 10));
    QVERIFY(image->Stretch);
    image->resize(300, 200);
    QCOMPARE(image->pictureRect(), QRect(0, 0, 300, 200));
    QVERIFY(box->shown().isEmpty());
}

void TstMainWindow::damagedFonJpgIsReported()
{
    writeFon("this is no picture");
    form->Timer1Timer(form->Timer1);
    QVERIFY(form->CoverOpen);
    // A file that cannot be decoded costs one error box, and the cover still opens with the same
    // 800 by 600 picture as when there is no file.
    QCOMPARE(form->FormCover->Image1->picture().image.size(), QSize(800, 600));
    QCOMPARE(box->texts(QStringLiteral("error")).size(), 1);
    QVERIFY(!box->texts(QStringLiteral("error"))[0].isEmpty());

    // Every new cover looks again.
    form->FormCover->close();
    form->Timer1Timer(form->Timer1);
    // The record is cleared in init() and not between covers, so the second report makes two.
    QCOMPARE(box->texts(QStringLiteral("error")).size(), 2);
}

void TstMainWindow::aboutAndHelpOpenFresh()
{
    // Answers are used up in the order they were added, one for each modal window, and each runs
    // while its window is open. That is the one moment when the disabled button and menu item can
    // be seen.
    box->modalAnswers.push_back([this](QDialog &window) {
        // A cast to a reference throws if another kind of window opens, so a mix-up cannot pass
        // unnoticed.
        auto &help = dynamic_cast<TAboutBox1 &>(window);
        // QVERIFY and QCOMPARE leave the enclosing function with a bare "return;", which does not
        // compile in a function returning int. The inner lambda returns nothing, so the checks can
        // stand there and the answer still gives its result.
        [&] {
            QVERIFY(!form->SpeedButton9->isEnabled());
            QVERIFY(!form->Help2->isEnabled());
            QCOMPARE(help.windowTitle(), QStringLiteral("Помощь"));
            QCOMPARE(help.Memo1->toPlainText(), helpText());
            QVERIFY(help.OKButton->isDefault());
        }();
        help.Memo1->setPlainText(QStringLiteral("edited"));
        return int(QDialog::Accepted);
    });
    box->modalAnswers.push_back([](QDialog &window) {
        const auto &help = dynamic_cast<TAboutBox1 &>(window);
        return help.Memo1->toPlainText() == helpText() ? 1 : -1;
    });
    // The window is opened twice, once through the handler with the button as sender and once
    // through the menu item. An empty queue afterwards shows that both ways opened one.
    form->Help2Click(form->SpeedButton9);
    form->Help2->trigger();
    QVERIFY(box->modalAnswers.empty());
    QVERIFY(form->SpeedButton9->isEnabled());
    QVERIFY(form->Help2->isEnabled());

    // Set inside the answer, so it stays false if the window never opens. Capturing it by
    // reference is sound because the answer runs during click(), while this variable is still
    // alive.
    bool checked = false;
    box->modalAnswers.push_back([this, &checked](QDialog &window) {
        auto &about = dynamic_cast<TAboutBox &>(window);
        checked = !form->SpeedButton10->isEnabled() && !form->About1->isEnabled()
            && about.windowTitle() == QStringLiteral("About")
            && about.Version->text() == QStringLiteral(" Версия           2.3 ")
            && about.ProductName->text() == QStringLiteral("  Brindlewick");
        return int(QDialog::Accepted);
    });
    form->SpeedButton10->click();
    QVERIFY(checked);
    QVERIFY(form->SpeedButton10->isEnabled());
    QVERIFY(form->About1->isEnabled());
    const QStringList modal = box->texts(QStringLiteral("modal"));
    // The record names the class of each modal window in order: two of Help, then one of About.
    QCOMPARE(modal,
        (QStringList {QStringLiteral("TAboutBox1"), QStringLiteral("TAboutBox1"),
            QStringLiteral("TAboutBox")}));

    // Enter closes the window through its OK button.
    TAboutBox about;
    about.show();
    QTest::keyClick(&about, Qt::Key_Return);
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

// The text is laid out by hand with fixed line ends. 67 lines is also the count of blocks
// helpLinesFitAndEnterCloses() expects, so both numbers change together when lines are added.
void TstMainWindow::helpTextShape()
{
    const QStringList lines = helpText().split(u'\n');
    QCOMPARE(lines.size(), 67);
    int paragraphs = 0;
    for (const QString &line : lines) {
        QVERIFY2(line.size() <= 59, qPrintable(line));
        // Four spaces, the smaller of the two indents, find the first line of every paragraph,
        // whichever indent it has.
        if (line.startsWith(QStringLiteral("    "))) {
            ++paragraphs;
            const int indent = paragraphs == 10 ? 4 : 5;
            // The indent must be exact: with 5 expected, five spaces and a letter pass, while a
            // sixth space fails the second condition.
            QVERIFY2(
                line.startsWith(QString(indent, u' ')) && line[indent] != u' ', qPrintable(line));
        }
    }
    QCOMPARE(paragraphs, 15);
}

// Rows with "true" hold statements the help has to make; rows with "false" hold words that must
// stay out of it. The search is for a piece of text, so "XP" may not occur even inside a longer
// word.
void TstMainWindow::helpTextFitsThisProgram_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("said");
    QTest::newRow("fon.jpg where the program was started")
        << QStringLiteral("fon.jpg в папку, из которой запущена программа") << true;
    QTest::newRow("fon.jpg not beside the executable")
        << QStringLiteral("исполняемый файл") << false;
    QTest::newRow("no Windows versions") << QStringLiteral("XP") << false;
    QTest::newRow("no Windows family") << QStringLiteral("семейства NT") << false;
    QTest::newRow("the system it runs on") << QStringLiteral("доступны в Linux с Qt 6") << true;
    QTest::newRow("what a save shows")
        << QStringLiteral("После сохранения показывается сохраненный файл") << true;
    QTest::newRow("what a delete shows")
        << QStringLiteral("после удаления - файл, следовавший за удаленным") << true;
}

void TstMainWindow::helpTextFitsThisProgram()
{
    QFETCH(QString, words);
    QFETCH(bool, said);
    // Sentences run over line ends.
    const QString text = helpText().simplified();
    QVERIFY2(text.contains(words) == said, qPrintable(words));
}

void TstMainWindow::aboutLabelsShowWhole()
{
    // The designed sizes stay; the face and size are chosen to fit them.
    TAboutBox about;
    QCOMPARE(about.ProductName->geometry(), QRect(75, 8, 112, 16));
    QCOMPARE(about.Version->geometry(), QRect(74, 29, 100, 16));
    QCOMPARE(about.Copyright->geometry(), QRect(3, 54, 257, 21));
    for (const QLabel *label : {about.ProductName, about.Version, about.Copyright}) {
        const QFontMetrics metrics(label->font());
        // Measures each text in its own label's font: "Version", for one, must fit into 100 by 16
        // pixels. A longer text or a larger face fails here instead of being cut off on screen.
        QVERIFY2(
            metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
        QVERIFY2(metrics.height() <= label->height(), qPrintable(label->text()));
    }
    // Still large enough to read.
    for (const QLabel *label : {about.ProductName, about.Version, about.Copyright})
        QVERIFY(QFontInfo(label->font()).pixelSize() >= 7);
}

// The face may be smaller than the scaled size but not larger. The bound is a whole number: at 96
// dots per inch, 18 * 96 / 120 gives 14.
void TstMainWindow::helpLinesFitAndEnterCloses()
{
    TAboutBox1 help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));

    // Each line of the text is one line on screen, not broken into pieces.
    QTextDocument *document = help.Memo1->document();
    QCOMPARE(document->blockCount(), 67);
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next()) {
        // A plain text document lays out its blocks as they are needed. Asking for the rectangle
        // makes it lay out this one, so that the line count below is the real one even for blocks
        // outside the visible part.
        document->documentLayout()->blockBoundingRect(line);
        QVERIFY2(line.layout()->lineCount() == 1, qPrintable(line.text()));
    }
    // Scaled with the window, from the designed 18 pixels at 120 per inch.
    QVERIFY(help.Memo1->font().pixelSize() <= 18 * help.logicalDpiY() / 120);
    QVERIFY(help.Memo1->font().bold());

    // Enter in the text closes the window through its OK button.
    help.Memo1->setFocus();
    // Sent to the text and not to the window, since an editable text would take Enter as a new
    // line. The comparison at the end shows that none was added.
    QTest::keyClick(help.Memo1, Qt::Key_Return);
    QCOMPARE(help.result(), int(QDialog::Accepted));
    QVERIFY(!help.isVisible());
    QCOMPARE(help.Memo1->toPlainText(), helpText());
}

// Supplies main() with an application object and runs the test slots in the order of their
// declaration, calling init() and cleanup() around each.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
