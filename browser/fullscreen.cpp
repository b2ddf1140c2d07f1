// Full screen: the window, and the browser entering and leaving it.
#include "browser/fullscreen.h"

#include "app/main.h"
#include "browser/photoinforeads.h"
#include "browser/photoproperties.h"
#include "browser/preview.h"
#include "dialogs/guarded.h"
#include "widgets/picturecontrol.h"
#include "widgets/picturezoom.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

FullScreenWindow::FullScreenWindow(TFormPreViews &browser)
    : QWidget(&browser, Qt::Window), browser(browser)
{
    setWindowTitle(browser.windowTitle());
    setAttribute(Qt::WA_DeleteOnClose, false); // the browser disposes of it
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, QColor(200, 200, 200));
    setPalette(black);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    Image1 = new PictureControl(this);
    Image1->Stretch = true;
    Image1->Center = true;
    Image1->CenterIcon = true;
    connect(Image1, &PictureControl::mouseMoved, this, [this] { pointerMoved(); });
    Image1->installEventFilter(this); // the wheel over the picture
    connect(Image1, &PictureControl::doubleClicked, this, [this] { run(ViewCommand::Leave); });
    Zoom = new PictureZoom(Image1,
        {[this] { return rect(); }, [&browser] { return browser.ShownOwnSize(); },
            [this] { placePicture(); }});
    connect(Image1, &PictureControl::zoomChanged, this, [this, &browser] {
        zoomedFile = browser.ShownPath();
        browser.FetchDetail(Image1);
    });

    Notice = new QLabel(this);
    Notice->hide();
    InfoLine = new QLabel(this);
    InfoLine->setAlignment(Qt::AlignCenter);
    InfoLine->hide();
    infoReads = new PhotoInfoReads(this);

    PointerTimer = new QTimer(this);
    PointerTimer->setSingleShot(true);
    PointerTimer->setInterval(kPointerRestMs);
    connect(PointerTimer, &QTimer::timeout, this, [this] { PointerTimerTimer(); });
    PointerTimer->start();

    connect(
        browser.Image1, &PictureControl::pictureChanged, this, [this] { ShowBrowserPicture(); });
}

QRect FullScreenWindow::FittedRect(QSize own, QSize room)
{
    if (own.isEmpty() || room.isEmpty())
        return {};
    const QSize size = own.width() <= room.width() && own.height() <= room.height()
        ? own
        : own.scaled(room, Qt::KeepAspectRatio);
    return QRect(QPoint((room.width() - size.width()) / 2, (room.height() - size.height()) / 2),
        size.expandedTo(QSize(1, 1)));
}

void FullScreenWindow::placePicture()
{
    Image1->clearZoom();
    const Picture &shown = Image1->picture();
    if (shown.kind == Picture::Kind::Icon)
        Image1->setGeometry(rect()); // drawn at its own size, in the middle
    else
        Image1->setGeometry(FittedRect(browser.ShownOwnSize(), size()));
}

void FullScreenWindow::ShowBrowserPicture()
{
    const Picture &shown = browser.Image1->picture();
    const bool sameZoom = Image1->zoom() && zoomedFile == browser.ShownPath()
        && shown.kind == Image1->picture().kind
        && shown.image.size() == Image1->picture().image.size();
    // The same pixels as the browser's: shared, not copied.
    Image1->setPicture(shown);
    if (!sameZoom)
        placePicture();
    ShowInfoLine();
    if (!shown.isEmpty())
        Notice->hide();
}

void FullScreenWindow::ShowInfoLine()
{
    const QString path = browser.ShownPath();
    if (!browser.FullScreenInfoOn() || path.isEmpty()) {
        infoReads->cancel();
        infoFile.clear();
        InfoLine->hide();
        return;
    }
    if (path == infoFile)
        return; // read, or being read
    infoFile = path;
    InfoLine->hide(); // the line of the picture before is not this one's
    infoReads->read(path, [this](std::optional<PhotoInfo> info) {
        const QString line = info ? photoInfoLine(*info) : QString();
        InfoLine->setText(line);
        InfoLine->setVisible(!line.isEmpty());
        placeInfoLine();
    });
}

void FullScreenWindow::placeInfoLine()
{
    InfoLine->adjustSize();
    InfoLine->setGeometry(0, height() - InfoLine->height() - 8, width(), InfoLine->height());
    InfoLine->raise();
}

void FullScreenWindow::Tell(const QString &text)
{
    Notice->setText(text);
    Notice->adjustSize();
    placeNotice();
    Notice->show();
    Notice->raise();
}

void FullScreenWindow::placeNotice()
{
    Notice->move(16, height() - Notice->height() - 16);
}

void FullScreenWindow::PointerTimerTimer()
{
    pointerHidden = true;
    setCursor(Qt::BlankCursor);
}

void FullScreenWindow::pointerMoved()
{
    if (pointerHidden) {
        pointerHidden = false;
        unsetCursor();
    }
    PointerTimer->start();
}

void FullScreenWindow::run(ViewCommand command)
{
    runGuarded([this, command] { browser.RunViewCommand(command); });
}

void FullScreenWindow::keyPressEvent(QKeyEvent *event)
{
    if (Zoom->key(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_I && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        browser.SetFullScreenInfo(!browser.FullScreenInfoOn());
        ShowInfoLine();
        return;
    }
    const ViewCommand command = viewCommandFor(event->key(), event->modifiers());
    if (command == ViewCommand::None) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    run(command);
}

void FullScreenWindow::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (Zoom->wheel(event, Image1->mapFrom(this, event->position())))
        return;
    run(wheel.add(event->angleDelta().y()));
}

bool FullScreenWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FullScreenWindow::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    pointerMoved();
}

void FullScreenWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePicture();
    ShowBrowserPicture();
    placeNotice();
    placeInfoLine();
}

void FullScreenWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager: as if the user had left it.
    event->ignore();
    run(ViewCommand::Leave);
}

QSize TFormPreViews::ShownOwnSize() const
{
    const QImage &image = Image1->picture().image;
    // A JPEG picture decoded at a smaller scale still has its file's size.
    if (!image.isNull() && image.cacheKey() == shownDecode.imageKey
        && shownDecode.fullSize.isValid())
        return shownDecode.fullSize;
    return image.size();
}

void TFormPreViews::FullScreen1Click(QObject *)
{
    if (FullScreen) {
        LeaveFullScreen();
        return;
    }
    fullScreenFrom = ViewMode;
    fullScreenPrevious = PreviousViewMode;
    if (ViewMode != 0) {
        // Photo mode behind it: a step goes file by file, and no slides are
        // built that no one sees.
        mainForm->SpeedButton1->setEnabled(true);
        mainForm->SpeedButton1Click(nullptr);
        // The panorama showed no picture; the current file's is wanted now.
        if (fullScreenFrom == 2)
            ListBox1Click(nullptr);
    }
    FullScreen = new FullScreenWindow(*this);
    QScreen *screen = mainForm->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        FullScreen->setScreen(screen);
        // The whole screen as its own size: with no window manager to honour
        // the full-screen state (a kiosk's bare X session) it covers it all
        // the same.
        FullScreen->setGeometry(screen->geometry());
    }
    FullScreen->showFullScreen();
    FullScreen->ShowBrowserPicture();
    FullScreen->activateWindow();
    FullScreen->setFocus();
}

void TFormPreViews::LeaveFullScreen()
{
    if (!FullScreen)
        return;
    FullScreenWindow *leaving = FullScreen;
    FullScreen = nullptr;
    leaving->hide();
    leaving->deleteLater(); // its own key or close may be what got here
    // Back to the mode the user came from, on the file reached.
    if (fullScreenFrom == 1) {
        mainForm->SpeedButton2->setEnabled(true);
        mainForm->SpeedButton2Click(nullptr);
    } else if (fullScreenFrom == 2) {
        mainForm->SpeedButton12->setEnabled(true);
        mainForm->SpeedButton12Click(nullptr);
    }
    if (fullScreenFrom != 0)
        PreviousViewMode = fullScreenPrevious;
    mainForm->activateWindow();
}
