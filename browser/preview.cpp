// The browser window's components, its creation and its closing.
#include "browser/preview.h"

#include "app/main.h"
#include "app/messages.h"
#include "browser/readahead.h"
#include "browser/slidedecodes.h"
#include "browser/viewkeys.h"
#include "dialogs/guarded.h"
#include "imaging/pictureanimation.h"
#include "widgets/colorpanel.h"
#include "widgets/colors.h"
#include "widgets/drivebox.h"
#include "widgets/filterbox.h"
#include "widgets/fittedfont.h"
#include "widgets/folderlist.h"
#include "widgets/itemheight.h"
#include "widgets/listclicks.h"
#include "widgets/picturecontrol.h"
#include "widgets/popupkeys.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

int InfoClearTicks = 0;

namespace {
// The size is in pixels, not points, so the text keeps to the fixed heights of the controls at any
// screen resolution. The style hint asks for another sans serif face where Arial is absent.
QFont arial(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

// The lists' rows are 18 pixels high, as designed for Arial; the face that
// stands in for it may need a pixel less to show its letters whole there.
constexpr int kListItemHeight = 18;

// The lists that use this font also pass kListItemHeight to setItemHeight; the two have to agree,
// or the letters are fitted to a row of another height.
QFont listFont()
{
    return fittedFont(arial(16), {}, INT_MAX, kListItemHeight);
}
} // namespace

// Builds the window in an order its parts depend on: Image1 comes before the navigator, which
// connects a signal to it, and the panels, lists and menu come before FormCreate, which colours
// them and gives them their keys.
TFormPreViews::TFormPreViews(TForm1 *mainWindow, QWidget *parent)
    : QWidget(parent), mainForm(mainWindow)
{
    setWindowTitle(QStringLiteral("Просмотр"));
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    setFont(font);
    resize(971, 650);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel = new ColorPanel(this);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    layout->addWidget(Panel);

    Image1 = new PictureControl(Panel);
    Image1->setGeometry(368, 32, 529, 377);
    Image1->Center = true;
    Image1->Stretch = true;
    connect(Image1, &PictureControl::doubleClicked, this,
        [this] { runGuarded([this] { Image1DblClick(Image1); }); });
    connect(Image1, &PictureControl::mousePressed, this,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
            Image1MouseDown(button, shift, at.x(), at.y());
        });
    connect(Image1, &PictureControl::mouseMoved, this,
        [this](Qt::KeyboardModifiers shift, QPoint at) { Image1MouseMove(shift, at.x(), at.y()); });
    connect(Image1, &PictureControl::mouseReleased, this,
        [this](Qt::MouseButton button) { Image1MouseUp(button); });
    new PictureKeys(Image1, *this);
    CreateZoom();

    createNavigator();

    Panel2 = new ColorPanel(Panel);
    // These places and sizes are only a start: PanelResize sets them anew once a view mode is
    // chosen.
    Panel2->setGeometry(272, 520, 737, 89);
    // A starting colour, which FormCreate replaces with the one from the settings.
    Panel2->setColor(16765695);
    Panel3 = new ColorPanel(Panel);
    Panel3->setGeometry(272, 416, 737, 89);
    Panel3->setColor(16765695);
    new PanoramaWheel(Panel3, *this);

    createPopupMenu();

    slideDecodes = new SlideDecodes(this);
    readAhead = std::make_unique<ReadAhead>();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    connect(
        Timer1, &QTimer::timeout, this, [this] { runGuarded([this] { Timer1Timer(Timer1); }); });

    connect(Panel, &ColorPanel::resized, this, [this] {
        // The navigator is aligned to the panel's left edge, inside its border.
        Panel1->setGeometry(1, 1, Panel1->width(), std::max(Panel->height() - 2, 0));
        runGuarded([this] { PanelResize(Panel); });
    });

    FormCreate();
    // With focus in this window the popup's keys are its own, not those of
    // the main menu's twins, which act differently (a scale from the main
    // menu is not stored; a mode chosen again there is applied anew).
    new PopupKeys(this, PopupMenu1, mainWindow);
    // Started last, when the widgets, the menu and the settings are all in place.
    Timer1->start();
}

// The animation is stopped here, while the members still exist; the child widgets are deleted
// later, by the base class.
TFormPreViews::~TFormPreViews()
{
    stopAnimation();
}

// Creates the controls from top to bottom. Image1 must exist already, as the filter's signal hands
// the focus to it. The colours set here give way to the stored ones in FormCreate, and the sizes
// to those of PanelResize.
void TFormPreViews::createNavigator()
{
    Panel1 = new ColorPanel(Panel);
    Panel1->setGeometry(1, 1, 271, 614);
    Panel1->setColor(14664102);

    DriveComboBox1 = new DriveBox(Panel1);
    DriveComboBox1->setGeometry(3, 3, 263, 24);
    DriveComboBox1->setFont(arial(16));
    setBackgroundColor(DriveComboBox1, 14155735);

    DirectoryListBox1 = new FolderList(Panel1);
    DirectoryListBox1->setGeometry(3, 37, 264, 108);
    DirectoryListBox1->setFont(listFont());
    setItemHeight(DirectoryListBox1, kListItemHeight);
    setBackgroundColor(DirectoryListBox1, 14024703);
    // Ties the two together, so the drive box has to be given the folder list after both are
    // created.
    DriveComboBox1->setFolderList(DirectoryListBox1);
    connect(DirectoryListBox1, &FolderList::changed, this,
        [this] { runGuarded([this] { DirectoryListBox1Change(DirectoryListBox1); }); });

    FilterComboBox1 = new FilterBox(fileFilterText(), Panel1);
    FilterComboBox1->setGeometry(3, 150, 261, 25);
    FilterComboBox1->setFont(arial(15));
    setBackgroundColor(FilterComboBox1, 16314623);
    // Connected before FormCreate chooses the stored entry, so the handler is already in place by
    // then.
    connect(FilterComboBox1, &FilterBox::changed, this,
        [this] { runGuarded([this] { FilterComboBox1Change(FilterComboBox1); }); });
    // Once its list closes the keys are the picture's again: the next Page
    // Down steps rather than lands on the filter.
    connect(FilterComboBox1, &FilterBox::listClosed, Image1,
        [this] { Image1->setFocus(Qt::PopupFocusReason); });

    ListBox1 = new QListWidget(Panel1);
    ListBox1->setGeometry(2, 216, 267, 169);
    ListBox1->setFont(listFont());
    ListBox1->setUniformItemSizes(true);
    setItemHeight(ListBox1, kListItemHeight);
    // Also a click on the name already selected shows it again: after a
    // turn that brings back the stored picture, in the strip it restarts
    // the slides.
    onListClick(ListBox1, [this] { runGuarded([this] { ListBox1Click(ListBox1); }); });
}

// Adds an entry at the end of the popup menu and connects it. The handler gets the action itself
// as its sender, so several entries can share one handler and be told apart by the tag kept in
// their data. A null handler leaves the entry unconnected.
QAction *TFormPreViews::addItem(
    const QString &caption, int tag, void (TFormPreViews::*handler)(QObject *))
{
    QAction *item = PopupMenu1->addAction(caption);
    item->setData(tag);
    if (handler) {
        connect(item, &QAction::triggered, this,
            [this, item, handler] { runGuarded([&] { (this->*handler)(item); }); });
    }
    return item;
}

// The order of the calls is the order of the entries on screen. It must run before assignShortcuts
// and FormCreate, which use the actions made here.
void TFormPreViews::createPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    // Handlers of later commands are connected where those commands live.
    Tuda1 = addItem(QStringLiteral("Листать вперед"), 0, &TFormPreViews::Tuda1Click);
    Suda1 = addItem(QStringLiteral("Листать назад"), 0, &TFormPreViews::Suda1Click);
    LeftRotate1 = addItem(
        QStringLiteral("Повернуть влево на  90 градусов"), 0, &TFormPreViews::LeftRotate1Click);
    RightRotate1 = addItem(
        QStringLiteral("Повернуть вправо на 90  градусов"), 0, &TFormPreViews::RightRotate1Click);
    Turn1 = addItem(QStringLiteral("Повернуть на 180 градусов"), 0, &TFormPreViews::Turn1Click);
    InitialPlace = addItem(
        QStringLiteral("Вернуть в исходное положение"), 0, &TFormPreViews::InitialPlaceClick);
    Properties1 = addItem(QStringLiteral("Свойства"), 0, &TFormPreViews::Properties1Click);
    N3 = PopupMenu1->addSeparator();
    // The tags 1 to 3 become NavigatorMode in Max1Click: wide, narrow and hidden.
    Max1 = addItem(QStringLiteral("Широкая панель навигатора"), 1, &TFormPreViews::Max1Click);
    Min1 = addItem(QStringLiteral("Узкая панель навигатора"), 2, &TFormPreViews::Max1Click);
    Hide1 = addItem(QStringLiteral("Спрятать панель навигатора"), 3, &TFormPreViews::Max1Click);
    Photo1 = addItem(QStringLiteral("Отображать только фото"), 0, &TFormPreViews::Photo1Click);
    Slide1 = addItem(QStringLiteral("Отображать слайды"), 0, &TFormPreViews::Slide1Click);
    Study1
        = addItem(QStringLiteral("Отображать эскиз (панораму) "), 0, &TFormPreViews::Study1Click);
    Nature1 = addItem(QStringLiteral("Исходный размер"), 0, &TFormPreViews::Nature1Click);
    FullScreen1 = addItem(QStringLiteral("Во весь экран"), 0, &TFormPreViews::FullScreen1Click);
    SmallSlide1 = addItem(
        QStringLiteral("Минимальный размер слайдов"), 0, &TFormPreViews::SmallSlide1Click);
    AverangeSlide1
        = addItem(QStringLiteral("Средний размер слайдов"), 0, &TFormPreViews::AverangeSlide1Click);
    BigSlide1
        = addItem(QStringLiteral("Максимальный размер слайдов"), 0, &TFormPreViews::BigSlide1Click);
    ExifRotate1
        = addItem(QStringLiteral("Поворачивать по EXIF"), 0, &TFormPreViews::ExifRotate1Click);
    // Qt flips the check mark of such an entry by itself when it is chosen, before the handler
    // runs.
    ExifRotate1->setCheckable(true);
    N6 = PopupMenu1->addSeparator();
    // The tag is the power of two the picture is reduced by: 0 is full size, and 3 is 1/8, as 2 to
    // the power 3 is 8.
    FullSize1 = addItem(QStringLiteral("Без компрессии"), 0, &TFormPreViews::FullSize1Click);
    HalfSize1 = addItem(QStringLiteral("1/2"), 1, &TFormPreViews::FullSize1Click);
    QuarterSize1 = addItem(QStringLiteral("1/4"), 2, &TFormPreViews::FullSize1Click);
    EighthSize1 = addItem(QStringLiteral("1/8"), 3, &TFormPreViews::FullSize1Click);
    // No action group joins the four, so Qt does not clear one mark when another is set; the marks
    // have to be brought in line in code, as FormCreate does through MarkJpegScale.
    for (QAction *scale : {FullSize1, HalfSize1, QuarterSize1, EighthSize1})
        scale->setCheckable(true);
    N14 = PopupMenu1->addSeparator();
    CopyClip1
        = addItem(QStringLiteral("Скопировать в буфер обмена"), 0, &TFormPreViews::CopyClip1Click);
    Save1 = addItem(QStringLiteral("Сохранить"), 0, &TFormPreViews::Save1Click);
    Save2 = addItem(QStringLiteral("Сохранить  как..."), 0, &TFormPreViews::Save2Click);
    Delete1 = addItem(QStringLiteral("Удалить"), 0, &TFormPreViews::Delete1Click);
}

// Gives the popup's actions their keys. The constructor creates PopupKeys only after this has run.
void TFormPreViews::assignShortcuts()
{
    const auto key = [](QAction *item, QKeyCombination combination) {
        item->setShortcut(QKeySequence(combination));
    };
    key(Tuda1, Qt::CTRL | Qt::Key_Right);
    key(Suda1, Qt::CTRL | Qt::Key_Left);
    // The turn keys cross over, as in the main menu.
    key(LeftRotate1, Qt::ALT | Qt::Key_Right);
    key(RightRotate1, Qt::ALT | Qt::Key_Left);
    key(Turn1, Qt::ALT | Qt::Key_Down);
    key(InitialPlace, Qt::ALT | Qt::Key_Up);
    key(Max1, Qt::ALT | Qt::Key_F1);
    key(Min1, Qt::ALT | Qt::Key_F2);
    key(Hide1, Qt::ALT | Qt::Key_F3);
    key(Photo1, Qt::ALT | Qt::Key_F);
    key(Slide1, Qt::ALT | Qt::Key_S);
    key(Study1, Qt::ALT | Qt::Key_P);
    key(Nature1, Qt::ALT | Qt::Key_I);
    key(SmallSlide1, Qt::ALT | Qt::Key_U);
    key(AverangeSlide1, Qt::ALT | Qt::Key_M);
    key(BigSlide1, Qt::ALT | Qt::Key_L);
    // The digit is the divisor of the scale: 1, 2, 4 and 8.
    key(FullSize1, Qt::ALT | Qt::Key_1);
    key(HalfSize1, Qt::ALT | Qt::Key_2);
    key(QuarterSize1, Qt::ALT | Qt::Key_4);
    key(EighthSize1, Qt::ALT | Qt::Key_8);
    key(CopyClip1, Qt::CTRL | Qt::Key_C);
    key(Save1, Qt::CTRL | Qt::Key_S);
    key(Save2, Qt::CTRL | Qt::Key_A);
    key(Delete1, Qt::CTRL | Qt::Key_Delete);
    key(FullScreen1, Qt::Key_F11);
    // Return and the Enter key of the number pad are different keys to Qt, so both are listed.
    Properties1->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
}

// Gives the finished widgets their keys, colours and choices from the settings, then sets the
// starting state. It shows no picture: the layout stays switched off until SetViewMode is called.
void TFormPreViews::FormCreate()
{
    assignShortcuts();
    createSortOrder();
    // Read before MarkJpegScale below, which marks the entry for the current scale.
    JpegScale = mainForm->ReadSettingInt(QStringLiteral("compres"));
    Panel1->setColor(mainForm->ReadSettingInt(QStringLiteral("navpancolor")));
    Panel->setColor(mainForm->ReadSettingInt(QStringLiteral("panelphoto")));
    Panel2->setColor(mainForm->ReadSettingInt(QStringLiteral("panelslides")));
    Panel3->setColor(mainForm->ReadSettingInt(QStringLiteral("panelslides")));
    setBackgroundColor(DriveComboBox1, mainForm->ReadSettingInt(QStringLiteral("windowsdisk")));
    setBackgroundColor(DirectoryListBox1, mainForm->ReadSettingInt(QStringLiteral("directory")));
    setBackgroundColor(FilterComboBox1, mainForm->ReadSettingInt(QStringLiteral("filterfile")));
    setBackgroundColor(ListBox1, mainForm->ReadSettingInt(QStringLiteral("filepanel")));
    // The filter chosen last; at a first start, or when the value is not one
    // of the entries, the entry that lists every picture.
    const int filter = mainForm->ReadSettingInt(QStringLiteral("filterindex"));
    FilterComboBox1->setCurrentIndex(
        filter >= 0 && filter < FilterComboBox1->count() ? filter : everyPictureFilterEntry());
    MarkJpegScale();
    // Setting the mark from code does not emit `triggered`, so the handler does not run and the
    // setting is not flipped.
    ExifRotate1->setChecked(mainForm->ExifRotate);
    // The same value is passed on again in ExifRotateChanged, which keeps the dialog's preview in
    // step with the view.
    SavePictureDialog1.Upright = mainForm->ExifRotate;

    SlideSize = mainForm->ReadSettingInt(QStringLiteral("slides"));
    // The wide navigator, the same value as the tag of Max1.
    NavigatorMode = 1;
    ModeSwitchPending = false;
    Panning = false;
    ReenableStepButtons = false;
    // PanelResize returns at once while this is false, so resizes before the first SetViewMode
    // change nothing.
    LayoutReady = false;
    RotatedBitmap = QImage();
    RotatedDegrees = 0;
    ViewMode = 0;
    mainForm->SpeedButton3->setEnabled(true);
}

// Drops the turned picture and tells the main window that the browser has closed. Without a main
// window set by SetViewMode there is nobody to tell.
void TFormPreViews::FormClose()
{
    RotatedBitmap = QImage();
    RotatedDegrees = 0;
    if (MainWindowHandle) {
        // sendEvent delivers before it returns, so the event can live on the stack; a posted one
        // would have to be allocated.
        QEvent notice(WM_BROWSER_CLOSED);
        QCoreApplication::sendEvent(MainWindowHandle, &notice);
    }
}

void TFormPreViews::closeEvent(QCloseEvent *event)
{
    // The main window gets its notice while this window is still whole, before the close is
    // accepted.
    FormClose();
    event->accept();
}

bool TFormPreViews::event(QEvent *event)
{
    // Moved to a screen of another pixel density: the slides are read again
    // at its device pixels (the pictures follow at their next paint).
    if (event->type() == QEvent::ScreenChangeInternal && LayoutReady) {
        const qreal ratio = devicePixelRatioF();
        // Only slides on view with a file selected are worth reading again. A move from ratio 1 to
        // 1.5 does so, a move between two screens of 1.5 does not.
        if (ratio != slidesRatio && slidesShown() && ListBox1->currentRow() >= 0)
            runGuarded([this] { ListBox1Click(this); });
        // Noted even when nothing was read again, so the next move is compared with the screen the
        // window was last on.
        slidesRatio = ratio;
    }
    // The base class gets every event, the screen change included, or the widget's ordinary
    // handling would stop.
    return QWidget::event(event);
}

void TFormPreViews::contextMenuEvent(QContextMenuEvent *event)
{
    // exec returns only when the menu has closed; the chosen entry's handler is run by its own
    // `triggered` signal, so the result is not needed.
    PopupMenu1->exec(event->globalPos());
}
