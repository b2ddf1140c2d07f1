#include "app/main.h"

#include "app/about.h"
#include "app/cover.h"
#include "app/help.h"
#include "app/messages.h"
#include "app/programwide.h"
#include "dialogs/dialogs.h"
#include "dialogs/guarded.h"
#include "widgets/colorpanel.h"
#include "widgets/hint.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusTipEvent>

void TForm1::FormCreate()
{
    ProgramDir = QDir::currentPath();
    assignShortcuts();
    // Hints reach DisplayHint through the status-tip events this window
    // receives from every control and menu item under it (see event()).
    ComboBox1->clear();
    for (int i = 0; i <= 20; ++i)
        ComboBox1->addItem(QStringLiteral(" %1 сек.").arg(i + 4));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral(" Пауза"));
    LoadSettings(ProgramDir);
    CoverOpen = false;
    BrowserOpen = false;
    EnableViewMenus(false);
    TickCounter = 1;
}

void TForm1::PanelResize(QObject *)
{
    const auto placeAfter = [](QWidget *control, const QWidget *previous) {
        control->move(previous->x() + previous->width(), control->y());
    };
    const auto placeBefore = [](QWidget *control, const QWidget *next) {
        control->move(next->x() - control->width(), control->y());
    };

    SpeedButton1->move(1, SpeedButton1->y());
    QWidget *previous = SpeedButton1;
    for (QWidget *control :
        std::initializer_list<QWidget *> {SpeedButton2, SpeedButton12, SpeedButton3, ComboBox1,
            SpeedButton4, SpeedButton5, SpeedButton13, SpeedButton6, Edit1}) {
        placeAfter(control, previous);
        previous = control;
    }
    SpeedButton11->move(Panel->width() - SpeedButton11->width() - 1, SpeedButton11->y());
    QWidget *next = SpeedButton11;
    for (QWidget *control : std::initializer_list<QWidget *> {
             SpeedButton10, SpeedButton9, SpeedButton8, SpeedButton7}) {
        placeBefore(control, next);
        next = control;
    }
    Edit1->move(Edit1->x(), (Panel->height() - Edit1->height()) / 2);
    // A width of zero or less leaves the information line with no width.
    const int infoWidth = SpeedButton7->x() - SpeedButton6->x() - SpeedButton6->width() - 1;
    Edit1->resize(std::max(infoWidth, 0), Edit1->height());
    // Places only: a change of width leaves every command as it was, so a
    // running slideshow can still be stopped by its own switch.
}

void TForm1::DisplayHint(const QString &hint)
{
    StatusBar1->setPanelText(0, longHint(hint));
}

void TForm1::EnableViewMenus(bool Value)
{
    N11->menuAction()->setEnabled(Value);
    N2->menuAction()->setEnabled(Value);
    CopyClipBoard2->setEnabled(Value);
}

void TForm1::FormClose()
{
    SaveWindowSettings();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A settings write that fails is reported, and the window closes all
    // the same: an error left to Qt here would leave a window that can
    // never close again.
    runGuarded([this] { FormClose(); });
    event->accept();
}

QMenu *TForm1::createPopupMenu()
{
    return nullptr;
}

void TForm1::Exit1Click(QObject *)
{
    close();
}

bool TForm1::event(QEvent *event)
{
    // The two private notices come first, before any other handling.
    if (event->type() == WM_COVER_CLOSED) {
        WMCoverClosed();
        return true;
    }
    if (event->type() == WM_BROWSER_CLOSED) {
        WMBrowserClosed();
        return true;
    }
    if (event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TForm1::WMCoverClosed()
{
    CoverOpen = false;
    // The cover's word on the way in goes with it.
    if (StatusBar1->panelText(1) == TFormCover::StatusText())
        StatusBar1->setPanelText(1, QString());
}

void TForm1::WMBrowserClosed()
{
    BrowserOpen = false;
    // The browser is still inside its own close handling: dispose of it
    // once that has returned.
    if (BrowserWindow)
        BrowserWindow->deleteLater();
    BrowserWindow = nullptr;
    FormPreViews = nullptr;
    SpeedButton1->setEnabled(true);
    SpeedButton2->setEnabled(true);
    SpeedButton12->setEnabled(true);
    EnableViewMenus(false);
    disableBrowserCommands();
}

// The button and the menu item are off while their window is open.
void TForm1::openModal(QWidget *button, QAction *item, std::unique_ptr<QDialog> window)
{
    button->setEnabled(false);
    item->setEnabled(false);
    dialogs().execModal(std::move(window));
    button->setEnabled(true);
    item->setEnabled(true);
}

void TForm1::About1Click(QObject *)
{
    openModal(SpeedButton10, About1, std::make_unique<TAboutBox>(this));
}

void TForm1::Help2Click(QObject *)
{
    openModal(SpeedButton9, Help2, std::make_unique<TAboutBox1>(this));
}
