// The viewer's plain keys and the wheel: which command each asks for, and
// the browser running it.
#include "browser/viewkeys.h"

#include "app/main.h"
#include "browser/preview.h"
#include "dialogs/guarded.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QWheelEvent>
#include <QWidget>

ViewCommand viewCommandFor(int key, Qt::KeyboardModifiers modifiers)
{
    // A key of the keypad counts as the same key.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (held == Qt::AltModifier) {
        // The turn keys cross over, as in the menus: Alt+Right turns left.
        switch (key) {
        case Qt::Key_Right:
            return ViewCommand::TurnLeft;
        case Qt::Key_Left:
            return ViewCommand::TurnRight;
        case Qt::Key_Down:
            return ViewCommand::TurnOver;
        case Qt::Key_Up:
            return ViewCommand::Initial;
        default:
            return ViewCommand::None;
        }
    }
    if (held != Qt::NoModifier)
        return ViewCommand::None;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
        return ViewCommand::Forward;
    case Qt::Key_Left:
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
        return ViewCommand::Back;
    case Qt::Key_Home:
        return ViewCommand::First;
    case Qt::Key_End:
        return ViewCommand::Last;
    case Qt::Key_Escape:
    case Qt::Key_F11:
        return ViewCommand::Leave;
    default:
        return ViewCommand::None;
    }
}

ViewCommand WheelSteps::add(int angleDeltaY)
{
    // A turn back the other way starts a notch afresh.
    if ((pending > 0 && angleDeltaY < 0) || (pending < 0 && angleDeltaY > 0))
        pending = 0;
    pending += angleDeltaY;
    if (pending <= -kNotch) {
        pending += kNotch;
        return ViewCommand::Forward;
    }
    if (pending >= kNotch) {
        pending -= kNotch;
        return ViewCommand::Back;
    }
    return ViewCommand::None;
}

PictureKeys::PictureKeys(QWidget *picture, TFormPreViews &browser)
    : QObject(picture), browser(browser)
{
    // A click on the picture gives it the keys; the file list keeps its own.
    picture->setFocusPolicy(Qt::ClickFocus);
    picture->installEventFilter(this);
}

bool PictureKeys::eventFilter(QObject *watched, QEvent *event)
{
    ViewCommand command = ViewCommand::None;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        command = viewCommandFor(key->key(), key->modifiers());
        // Only the steps: the turn keys are the popup items' shortcuts, and
        // the browser has no full screen to leave.
        if (command != ViewCommand::Forward && command != ViewCommand::Back
            && command != ViewCommand::First && command != ViewCommand::Last)
            return QObject::eventFilter(watched, event);
    } else if (event->type() == QEvent::Wheel) {
        command = wheel.add(static_cast<QWheelEvent *>(event)->angleDelta().y());
        event->accept();
        if (command == ViewCommand::None)
            return true;
    } else {
        return QObject::eventFilter(watched, event);
    }
    runGuarded([this, command] { browser.RunViewCommand(command); });
    return true;
}

PanoramaWheel::PanoramaWheel(QWidget *panorama, TFormPreViews &browser)
    : QObject(panorama), browser(browser)
{
    panorama->installEventFilter(this);
}

bool PanoramaWheel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    event->accept();
    // A step by the wheel is a step by hand: it ends the slideshow.
    const ViewCommand command = wheel.add(static_cast<QWheelEvent *>(event)->angleDelta().y());
    if (command != ViewCommand::None)
        runGuarded([this, command] { browser.RunViewCommand(command); });
    return true;
}

void TFormPreViews::RunViewCommand(ViewCommand command)
{
    switch (command) {
    case ViewCommand::None:
        break;
    case ViewCommand::Forward:
        Tuda1Click(nullptr);
        break;
    case ViewCommand::Back:
        Suda1Click(nullptr);
        break;
    case ViewCommand::First:
    case ViewCommand::Last:
        if (ListBox1->count() == 0)
            break;
        // Moved by hand, as a step is: the slideshow ends.
        mainForm->stopSlideshow();
        showListedFile(command == ViewCommand::First ? 0 : ListBox1->count() - 1);
        break;
    // Through the items, so a turn they do not offer now is not done.
    case ViewCommand::TurnLeft:
        LeftRotate1->trigger();
        break;
    case ViewCommand::TurnRight:
        RightRotate1->trigger();
        break;
    case ViewCommand::TurnOver:
        Turn1->trigger();
        break;
    case ViewCommand::Initial:
        InitialPlace->trigger();
        break;
    case ViewCommand::Leave:
        LeaveFullScreen();
        break;
    }
}
