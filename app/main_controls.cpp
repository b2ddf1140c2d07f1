// The main window's controls as designed: toolbar, menu, status bar, timer.
#include "app/main.h"

#include "dialogs/guarded.h"
#include "widgets/colorpanel.h"
#include "widgets/colors.h"
#include "widgets/dropdownbox.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTimer>
#include <QToolBar>

namespace {
// Colours are packed with red in the lowest byte and blue in the highest: 16777194 is hex FFFFEA,
// so the EA at the end is the red part, the reverse of the usual web order.
constexpr qint32 kToolbarColor = 16777194; // red EA, green FF, blue FF
constexpr qint32 kMoneyGreen = 12639424; // red C0, green DC, blue C0

// The size is in pixels, not points, so the text keeps its height next to controls that are also
// placed and sized in pixels. The style hint makes Qt pick another sans-serif face if the named
// family is not installed.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Looks the name up in the program's built-in resources. A name with no matching file raises no
// error here; the icon just draws nothing.
QIcon picture(const QString &name)
{
    return QIcon(QStringLiteral(":/buttons/%1.png").arg(name));
}

// The toolbar without frame, margins or spacing, so its panel fills it. A
// style and not a style sheet: under a style sheet the pause box's text
// field no longer takes the box's font and colours.
class FlatToolBarStyle : public QProxyStyle {
public:
    // Only the three toolbar metrics become 0; any other metric still comes from the style being
    // proxied, so the bar otherwise looks like the rest of the program.
    int pixelMetric(
        PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ToolBarFrameWidth || metric == PM_ToolBarItemMargin
            || metric == PM_ToolBarItemSpacing)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
} // namespace

// Builds the window in a fixed order. The toolbar and menus must both exist before
// disableBrowserCommands, which dereferences buttons and items alike. Shortcuts are not set here:
// assignShortcuts does that, and needs the items createMenus made.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Brindlewick"));
    setWindowIcon(QIcon(QStringLiteral(":/brindlewick.png")));
    setFont(pixelFont(11));
    setGeometry(93, 84, 898, 636);

    ClientArea = new QMdiArea(this);
    setCentralWidget(ClientArea);
    createToolbar();
    createMenus();
    disableBrowserCommands();

    StatusBar1 = new StatusPanels(this);
    setStatusBar(StatusBar1);

    Timer1 = new QTimer(this);
    // One tick a second, because the slideshow counts its pause in ticks and shows it in seconds:
    // pause index 0 means 4 ticks, shown as 4 seconds. Another interval would make the shown
    // number wrong.
    Timer1->setInterval(1000);
    connect(
        Timer1, &QTimer::timeout, this, [this] { runGuarded([this] { Timer1Timer(Timer1); }); });
    // Runs from the start, whether or not a slideshow is on; countSlideshowTick decides what a
    // tick does. Calling start() on a running timer begins the second anew, which that method uses
    // after each step.
    Timer1->start();
}

// The controls and the timer made here need no deleting by hand: each has this window, or a child
// of it, as its Qt parent and goes with it.
TForm1::~TForm1() = default;

// Makes a button on Panel, which must already exist. The tag lets one handler serve several
// buttons, since the handler gets the button as its sender. The hint is passed on whole, with its
// short and long texts parted by a bar. A null handler leaves the button unconnected.
SpeedButton *TForm1::addSpeedButton(
    int tag, const QString &hint, const QString &pictureName, void (TForm1::*handler)(QObject *))
{
    auto *button = new SpeedButton(Panel);
    button->Tag = tag;
    button->setHint(hint);
    button->setIcon(picture(pictureName));
    button->setGeometry(0, 1, 30, 28);
    if (handler) {
        // The outer lambda outlives this call, so it copies the button and the handler; the inner
        // one may refer to those copies. With the window as context, Qt drops the connection when
        // the window is destroyed.
        connect(button, &QAbstractButton::clicked, this,
            [this, button, handler] { runGuarded([&] { (this->*handler)(button); }); });
    }
    return button;
}

// Until a browser window is open there is nothing to turn, save, step
// through or show as a slideshow.
void TForm1::disableBrowserCommands()
{
    // The three mode buttons are left out on purpose of this list: their clicks are what opens the
    // browser.
    for (QWidget *button : std::initializer_list<QWidget *> {SpeedButton4, SpeedButton5,
             SpeedButton6, SpeedButton7, SpeedButton8, SpeedButton13, SpeedButton3})
        button->setEnabled(false);
    // A disabled item does not react to its shortcut either, so Ctrl+S or Ctrl+Delete does nothing
    // until the item is enabled again.
    for (QAction *item : {Initial, Save1, Save2, Delete1, Turn, Left1, Right1})
        item->setEnabled(false);
}

// The tool bar holds a single widget, Panel, and the buttons and boxes are Panel's children,
// placed by coordinates and not by the bar's layout. Panel must therefore be made before the first
// addSpeedButton call. Everything starts at x 0; only heights, widths and y are settled here.
void TForm1::createToolbar()
{
    auto *bar = new QToolBar(this);
    bar->setMovable(false);
    bar->setFloatable(false);
    // Without this a right click on the bar would bring up the main window's own menu, from which
    // the toolbar can be hidden.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    auto *flat = new FlatToolBarStyle;
    // setStyle does not take ownership, so the bar is made the style's parent and deletes it. A
    // style set on one widget does not pass to its children, so the pause box keeps the normal
    // look.
    flat->setParent(bar);
    bar->setStyle(flat);
    addToolBar(Qt::TopToolBarArea, bar);

    Panel = new ColorPanel;
    Panel->setColor(kToolbarColor);
    // The 28-pixel buttons start at y 1 and so leave 4 of the 33 pixels free below them. The width
    // follows the window, and the minimum of 0 keeps the bar from limiting how narrow the window
    // can get.
    Panel->setFixedHeight(33);
    Panel->setMinimumWidth(0);
    Panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->addWidget(Panel);
    connect(Panel, &ColorPanel::resized, this, [this] { PanelResize(Panel); });

    // Handlers of later commands are connected where those commands live.
    SpeedButton1 = addSpeedButton(1,
        QStringLiteral("Просмотр альбома|Просмотр  альбома по одной фотографии в окне программы  "),
        QStringLiteral("mode_photo"), &TForm1::SpeedButton1Click);
    SpeedButton2 = addSpeedButton(2, QStringLiteral("Слайд|Просмотр фото и пленки (слайдов)"),
        QStringLiteral("mode_slides"), &TForm1::SpeedButton2Click);
    SpeedButton12 = addSpeedButton(3, QStringLiteral("Панорама|Панорама (эскиз) файлов альбома"),
        QStringLiteral("mode_panorama"), &TForm1::SpeedButton12Click);
    SpeedButton3
        = addSpeedButton(0, QStringLiteral("Автолистание|Листать по кругу фото из альбома"),
            QStringLiteral("slideshow_up"), &TForm1::SpeedButton3Click);
    // This button is a switch, not a plain command: SpeedButton3Click reads isDownState() after
    // the click to tell on from off. Hence it gets a picture for each of its states and not just
    // one icon.
    SpeedButton3->setGroupIndex(1);
    SpeedButton3->setPictures(picture(QStringLiteral("slideshow_up")),
        picture(QStringLiteral("slideshow_disabled")), picture(QStringLiteral("slideshow_pressed")),
        picture(QStringLiteral("slideshow_down")));

    // Its list is wider than the box, so " 24 сек." shows whole.
    ComboBox1 = new DropDownBox(Panel);
    // Must come before the lines below that use the text field: a box that is not editable has no
    // lineEdit() to connect to, and setEditText has no effect on it.
    ComboBox1->setEditable(true);
    ComboBox1->setGeometry(0, 1, 89, 28);
    ComboBox1->setFont(pixelFont(16, true));
    setBackgroundColor(ComboBox1, kMoneyGreen);
    setTextColor(ComboBox1, Qt::blue);
    ComboBox1->setEditText(QStringLiteral(" Пауза"));
    // Typed text never becomes an item of the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Only the user's picks and edits count as changes, not the program's.
    connect(ComboBox1, &QComboBox::activated, this,
        [this] { runGuarded([this] { ComboBox1Change(ComboBox1); }); });
    // textEdited, unlike textChanged, is not sent when the program sets the text. pauseTyped
    // writes the text back itself, and with textChanged it would be called again by its own
    // change.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this,
        [this] { runGuarded([this] { pauseTyped(); }); });

    // For the turn buttons the tag counts quarter turns to the right, and SpeedButton6Click
    // multiplies it by 90: tag 1 gives 90, tag 2 gives 180, and tag 3 gives 270, which is 90 to
    // the left. Tag 4 is no angle: it is caught first and shows the file anew.
    SpeedButton4 = addSpeedButton(1,
        QStringLiteral(
            "Повернуть вправо|Повернуть вправо на 90 градусов  относительно  исходного фото "),
        QStringLiteral("rotate_right"), &TForm1::SpeedButton6Click);
    SpeedButton5 = addSpeedButton(2,
        QStringLiteral("Перевернуть|Повернуть  на 180 градусов  относительно исходного   фото"),
        QStringLiteral("rotate_180"), &TForm1::SpeedButton6Click);
    SpeedButton13
        = addSpeedButton(4, QStringLiteral("Исходное положение|Вернуть фото в исходное положение"),
            QStringLiteral("rotate_initial"), &TForm1::SpeedButton6Click);
    SpeedButton13->resize(31, 28);
    SpeedButton6 = addSpeedButton(3,
        QStringLiteral(
            "Повернуть влево|Повернуть влево на 90 градусов относительно  исходного фото"),
        QStringLiteral("rotate_left"), &TForm1::SpeedButton6Click);

    Edit1 = new QLineEdit(Panel);
    Edit1->setEnabled(false);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setGeometry(0, 0, 121, 23);
    QFont infoFont(QStringLiteral("Arial"));
    infoFont.setStyleHint(QFont::SansSerif);
    infoFont.setPixelSize(12);
    Edit1->setFont(infoFont);
    setTextColor(Edit1, Qt::blue);
    // Every text written puts the cursor at its end (the same text too),
    // which scrolls a line longer than the box to its end; the file's
    // position, at its start, must stay in sight. No one can type here.
    connect(Edit1, &QLineEdit::cursorPositionChanged, Edit1, [this](int, int position) {
        // Setting the cursor to 0 sends this signal once more; the test ends it there, as the
        // second call arrives with position 0.
        if (position != 0)
            Edit1->setCursorPosition(0);
    });

    // Both step buttons share one handler and differ by tag, 2 for back and 1 for forward. The
    // slideshow calls the same handler with a null sender, so it has to cope with having no
    // button.
    SpeedButton7 = addSpeedButton(2, QStringLiteral("Листать назад|Листать назад"),
        QStringLiteral("step_back"), &TForm1::SpeedButton8Click);
    SpeedButton8 = addSpeedButton(1, QStringLiteral("Листать вперед|Листать вперед"),
        QStringLiteral("step_forward"), &TForm1::SpeedButton8Click);
    SpeedButton9 = addSpeedButton(0,
        QStringLiteral("Помощь|О том, что может программа и как с ней работать"),
        QStringLiteral("help"), &TForm1::Help2Click);
    SpeedButton10 = addSpeedButton(
        0, QStringLiteral("About|О программе"), QStringLiteral("about"), &TForm1::About1Click);
    SpeedButton11 = addSpeedButton(
        0, QStringLiteral("Выход|Закрыть программу"), QStringLiteral("exit"), &TForm1::Exit1Click);
}

// Like addSpeedButton, but for menus: the handler gets the item as its sender. triggered is sent
// for a choice by mouse or shortcut, not when code calls setChecked. For a checkable item Qt has
// already flipped the mark by the time the handler runs.
QAction *TForm1::addItem(QMenu *menu, const QString &caption, void (TForm1::*handler)(QObject *))
{
    QAction *item = menu->addAction(caption);
    if (handler) {
        connect(item, &QAction::triggered, this,
            [this, item, handler] { runGuarded([&] { (this->*handler)(item); }); });
    }
    return item;
}

QAction *TForm1::addTitle(QMenu *menu, const QString &caption)
{
    // A heading: a plain item that does nothing when chosen.
    return menu->addAction(caption);
}

// Reads ExifRotate, ThumbCache and SortOrder for the first check marks, so these must hold their
// values before the call. If they change later, the marks have to be set again.
void TForm1::createMenus()
{
    MainMenu1 = menuBar();

    N1 = MainMenu1->addMenu(QStringLiteral("&Файл"));
    // The way in from the cover too: never disabled.
    Open1 = addItem(N1, QStringLiteral("Открыть…"), &TForm1::Open1Click);
    N24 = N1->addSeparator();
    Save1 = addItem(N1, QStringLiteral("Сохранить"), &TForm1::Save1Click);
    Save2 = addItem(N1, QStringLiteral("Сохранить как..."), &TForm1::Save2Click);
    CopyClipBoard2
        = addItem(N1, QStringLiteral("Скопировать в буфер обмена"), &TForm1::CopyClipBoard2Click);
    Delete1 = addItem(N1, QStringLiteral("Удалить"), &TForm1::Delete1Click);
    N23 = N1->addSeparator();
    Exit1 = addItem(N1, QStringLiteral("Выход"), &TForm1::Exit1Click);

    N3 = MainMenu1->addMenu(QStringLiteral("&Операции"));
    Photo1 = addItem(N3, QStringLiteral("Фото"), &TForm1::Photo1Click);
    Slide1 = addItem(N3, QStringLiteral("Пленка (слыйды)  и фото"), &TForm1::Slide1Click);
    Study1 = addItem(N3, QStringLiteral("Панорама (эскиз)  альбома"), &TForm1::Study1Click);

    N2 = MainMenu1->addMenu(QStringLiteral("&Вид"));
    N12 = addTitle(N2, QStringLiteral("======== Размер слайдов ======="));
    BigSlide1 = addItem(N2, QStringLiteral("Максимальный"), &TForm1::BigSlide1Click);
    AverageSlide1 = addItem(N2, QStringLiteral("Средний"), &TForm1::AverageSlide1Click);
    SmallSlide1 = addItem(N2, QStringLiteral("Минимальный"), &TForm1::SmallSlide1Click);
    N9 = addTitle(N2, QStringLiteral("======= Панель навигатора ======="));
    Size31 = addItem(N2, QStringLiteral("Спрятать  панель"), &TForm1::Size31Click);
    Size21 = addItem(N2, QStringLiteral("Узкая  панель"), &TForm1::Size21Click);
    Size11 = addItem(N2, QStringLiteral("Широкая панель"), &TForm1::Size11Click);
    N6 = addTitle(N2, QStringLiteral("=======  Цвета  в программе  ======="));
    ButtonColor = addItem(N2, QStringLiteral("Панели инструментов"), &TForm1::ButtonColorClick);
    PreViewPanel1
        = addItem(N2, QStringLiteral("Панели просмотра фото"), &TForm1::PreViewPanel1Click);
    PanelSlides1 = addItem(N2, QStringLiteral("Панели слайдов"), &TForm1::PanelSlides1Click);
    ButtonNavigateViewColor1
        = addItem(N2, QStringLiteral("Панели навигатора"), &TForm1::ButtonNavigateViewColor1Click);
    WindowsDisk = addItem(N2, QStringLiteral("Панели выбора диска"), &TForm1::WindowsDiskClick);
    Directory = addItem(N2, QStringLiteral("Панели списка директорий"), &TForm1::DirectoryClick);
    Filter = addItem(N2, QStringLiteral("Панель фильтра файлов"), &TForm1::FilterClick);
    Filepanel
        = addItem(N2, QStringLiteral("Панели файлов фото и окна истории"), &TForm1::FilepanelClick);
    Pause1 = addItem(N2, QStringLiteral("Панели выбора паузы и информации"), &TForm1::Pause1Click);
    N7 = N2->addSeparator();
    ExifRotate1 = addItem(N2, QStringLiteral("Поворачивать по EXIF"), &TForm1::ExifRotate1Click);
    ExifRotate1->setCheckable(true);
    // setChecked sends toggled but not triggered, so showing the setting does not run the handler,
    // which would flip it.
    ExifRotate1->setChecked(ExifRotate);
    ThumbCache1 = addItem(N2, QStringLiteral("Сохранять эскизы"), &TForm1::ThumbCache1Click);
    ThumbCache1->setCheckable(true);
    ThumbCache1->setChecked(ThumbCache);
    SortMenu = N2->addMenu(QStringLiteral("Сортировка"));
    SortByName1 = addItem(SortMenu, QStringLiteral("По имени"), &TForm1::SortClick);
    SortByDate1 = addItem(SortMenu, QStringLiteral("По дате съёмки"), &TForm1::SortClick);
    SortByTime1 = addItem(SortMenu, QStringLiteral("По времени изменения"), &TForm1::SortClick);
    SortBySize1 = addItem(SortMenu, QStringLiteral("По размеру"), &TForm1::SortClick);
    SortMenu->addSeparator();
    SortReverse1 = addItem(SortMenu, QStringLiteral("В обратном порядке"), &TForm1::SortClick);
    // The items are in no exclusive group, so Qt does not uncheck the others when one is chosen.
    // MarkSortOrder does that, and the reverse mark stays independent of the four keys.
    for (QAction *item : {SortByName1, SortByDate1, SortByTime1, SortBySize1, SortReverse1})
        item->setCheckable(true);
    // Has to follow the creation of all five sort items: MarkSortOrder tests only the first for
    // null and then uses the rest.
    MarkSortOrder();
    N15 = N2->addSeparator();
    FullScreen1 = addItem(N2, QStringLiteral("Во весь экран"), &TForm1::FullScreen1Click);

    N11 = MainMenu1->addMenu(QStringLiteral("&Средства"));
    N21 = addTitle(N11, QStringLiteral("=== Листать фото и слайды: ==="));
    Tuda1 = addItem(N11, QStringLiteral("Вперед"), &TForm1::Tuda1Click);
    Suda1 = addItem(N11, QStringLiteral("Назад"), &TForm1::Suda1Click);
    N14 = addTitle(N11, QStringLiteral("===== Повернуть фото: ====="));
    Initial = addItem(N11, QStringLiteral("В исходное положение"), &TForm1::InitialClick);
    Left1 = addItem(N11, QStringLiteral("Влево на 90 градусов"), &TForm1::Left1Click);
    Right1 = addItem(N11, QStringLiteral("Вправо на 90 градусов"), &TForm1::Right1Click);
    Turn = addItem(N11, QStringLiteral("На 180 градусов"), &TForm1::TurnClick);
    Properties1 = addItem(N11, QStringLiteral("Свойства"), &TForm1::Properties1Click);
    JPG1 = addTitle(N11, QStringLiteral("==== Комрессия JPG файлов: ===="));
    FullSize1 = addItem(N11, QStringLiteral("Без компрессии"), &TForm1::FullSize1Click);
    HalfSize1 = addItem(N11, QStringLiteral("1/2"), &TForm1::HalfSize1Click);
    QuarterSize1 = addItem(N11, QStringLiteral("1/4"), &TForm1::QuarterSize1Click);
    EighthSize11 = addItem(N11, QStringLiteral("1/8"), &TForm1::EighthSize11Click);
    // No scale is marked yet, as the scale belongs to an open browser; setJpegScale has the
    // browser update the marks after a choice. The items stand for scales 0 to 3, each step
    // halving the size: 3 is 1/8.
    for (QAction *scale : {FullSize1, HalfSize1, QuarterSize1, EighthSize11})
        scale->setCheckable(true);

    // A top-level item that acts itself.
    N8 = MainMenu1->addAction(QStringLiteral("&История"));
    // Connected by hand because addItem works on a menu, and this item sits directly in the menu
    // bar.
    connect(N8, &QAction::triggered, this, [this] { runGuarded([this] { N8Click(N8); }); });

    Help1 = MainMenu1->addMenu(QStringLiteral("&Помощь"));
    Help2 = addItem(Help1, QStringLiteral("Помощь"), &TForm1::Help2Click);
    About1 = addItem(Help1, QStringLiteral("О программе"), &TForm1::About1Click);
}

// Uses the items without testing them, so createMenus must have run. A second call just sets the
// same keys again.
void TForm1::assignShortcuts()
{
    const auto key = [](QAction *item, QKeyCombination combination) {
        item->setShortcut(QKeySequence(combination));
    };
    key(Exit1, Qt::ALT | Qt::Key_X);
    key(Size11, Qt::ALT | Qt::Key_F1);
    key(Size21, Qt::ALT | Qt::Key_F2);
    key(Size31, Qt::ALT | Qt::Key_F3);
    key(Save1, Qt::CTRL | Qt::Key_S);
    key(Save2, Qt::CTRL | Qt::Key_A);
    key(Delete1, Qt::CTRL | Qt::Key_Delete);
    // The digit is the denominator of the scale, not its number: Alt+4 picks 1/4, which is scale
    // 2.
    key(FullSize1, Qt::ALT | Qt::Key_1);
    key(HalfSize1, Qt::ALT | Qt::Key_2);
    key(QuarterSize1, Qt::ALT | Qt::Key_4);
    key(EighthSize11, Qt::ALT | Qt::Key_8);
    key(Tuda1, Qt::CTRL | Qt::Key_Right);
    key(Suda1, Qt::CTRL | Qt::Key_Left);
    key(Photo1, Qt::ALT | Qt::Key_F);
    key(Slide1, Qt::ALT | Qt::Key_S);
    key(Study1, Qt::ALT | Qt::Key_P);
    key(SmallSlide1, Qt::ALT | Qt::Key_U);
    key(AverageSlide1, Qt::ALT | Qt::Key_M);
    key(BigSlide1, Qt::ALT | Qt::Key_L);
    key(CopyClipBoard2, Qt::CTRL | Qt::Key_C);
    key(Turn, Qt::ALT | Qt::Key_Down);
    // The turn keys cross over: Alt+Left turns right.
    key(Right1, Qt::ALT | Qt::Key_Left);
    key(Left1, Qt::ALT | Qt::Key_Right);
    key(Initial, Qt::ALT | Qt::Key_Up);
    key(FullScreen1, Qt::Key_F11);
    // Qt tells the main Return key from the Enter key of the number pad, so both are listed. The
    // helper above sets a single key and would replace the first with the second.
    Properties1->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    key(Open1, Qt::CTRL | Qt::Key_O);
}
