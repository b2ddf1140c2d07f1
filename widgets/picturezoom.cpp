/*
 * Turns key presses, Ctrl+wheel turns and left-button drags on a picture into changes of its scale
 * and position. Events arrive through an event filter; run() and wheel() choose a scale, and
 * zoomTo() limits it, works out the new view with the zoomview functions and hands it to the
 * picture. The picture holds the zoom itself, so zoomed(), percent() and current() read it back
 * from there. What stays here is the lower limit, the last zoom, the unspent wheel turn and the
 * drag position.
 */
#include "widgets/picturezoom.h"

#include "widgets/picturecontrol.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kNotch = 120; // eighths of a degree
constexpr int kPanParts = 10; // an arrow pans a tenth of the room
} // namespace

ZoomCommand zoomCommandFor(int key, Qt::KeyboardModifiers modifiers)
{
    // A key of the keypad counts as the same key; + is often typed with Shift.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Plus || key == Qt::Key_Equal)
        && (held == Qt::NoModifier || held == Qt::ShiftModifier))
        return ZoomCommand::In;
    // Tested after + and =, so Shift is accepted for those two alone; Shift+0 or Ctrl+1 gives
    // None.
    if (held != Qt::NoModifier)
        return ZoomCommand::None;
    switch (key) {
    case Qt::Key_Minus:
        return ZoomCommand::Out;
    case Qt::Key_0:
    case Qt::Key_Slash:
        return ZoomCommand::Fit;
    case Qt::Key_1:
        return ZoomCommand::Actual;
    case Qt::Key_2:
        return ZoomCommand::Double;
    default:
        return ZoomCommand::None;
    }
}

PictureZoom::PictureZoom(PictureControl *picture, Owner owner)
    : QObject(picture), picture(picture), owner(std::move(owner))
{
    picture->installEventFilter(this);
}

bool PictureZoom::zoomed() const
{
    return picture->zoom().has_value();
}

int PictureZoom::percent() const
{
    const auto &view = picture->zoom();
    // A scale of 1.414 reads 141. Scales below 0.005 round to 0 as well, so zoomed() is the test
    // for whether a zoom is set.
    return view ? int(std::lround(view->scale * 100)) : 0;
}

std::optional<ZoomView> PictureZoom::current(QSize photo, QRect room) const
{
    const Picture &shown = picture->picture();
    if (photo.isEmpty() || shown.isEmpty() || shown.kind == Picture::Kind::Icon)
        return std::nullopt;
    if (picture->zoom())
        return picture->zoom();
    // Fitted, or at actual size: the scale and place it is drawn at now.
    const QRect drawn = picture->pictureRect();
    if (drawn.isEmpty())
        return std::nullopt;
    // Logical width times the pixel ratio gives device pixels: 500 drawn at ratio 2 from a photo
    // 4000 wide is a scale of 0.25. The picture's position and the room share the parent's
    // coordinates, so the difference is the corner within the room.
    return ZoomView {drawn.width() * picture->devicePixelRatioF() / photo.width(),
        QPointF(picture->pos() + drawn.topLeft() - room.topLeft())};
}

void PictureZoom::run(ZoomCommand command, std::optional<QPointF> at)
{
    switch (command) {
    case ZoomCommand::None:
        break;
    case ZoomCommand::In:
    case ZoomCommand::Out: {
        const auto view = current(owner.photo(), owner.room());
        // Steps from the scale in view, even a fitted one off the ladder: from 0.3, In gives about
        // 0.354 and Out gives 0.25.
        if (view)
            zoomTo(zoomview::stepped(view->scale, command == ZoomCommand::In ? 1 : -1), at);
        break;
    }
    case ZoomCommand::Fit:
        // Cleared before refit(), which expects a picture that is no longer zoomed.
        picture->clearZoom();
        owner.refit();
        break;
    case ZoomCommand::Actual:
        zoomTo(1.0, at);
        break;
    case ZoomCommand::Double:
        zoomTo(2.0, at);
        break;
    }
}

void PictureZoom::zoomTo(double scale, std::optional<QPointF> at)
{
    const QSize photo = owner.photo();
    const QRect room = owner.room();
    const auto view = current(photo, room);
    if (!view || room.isEmpty())
        return;
    // Set only on entering the zoom, so the limit stays tied to the starting view and doesn't sink
    // with each step: from 0.25 it is 0.0078.
    if (!zoomed())
        leastScale = view->scale * zoomview::kLeastOfFitted;
    // std::clamp needs its lower bound no higher than its upper one; a tiny photo fitted at more
    // than 1024 would otherwise break that.
    scale = std::clamp(scale, std::min(leastScale, zoomview::kMostScale), zoomview::kMostScale);
    // Brought into room coordinates while the picture still has its old place; the setGeometry()
    // below would change pos().
    const QPointF anchor = at ? QPointF(picture->pos() - room.topLeft()) + *at
                              : QPointF(room.width() / 2.0, room.height() / 2.0);
    const qreal dpr = picture->devicePixelRatioF();
    // Notches at one place zoom about the photo point first under it, even
    // where the picture's edge kept it from staying there: over a corner, the
    // corner stays in sight.
    const bool sameRun = atRun && atRun->anchor == anchor && picture->zoom() == atRun->placed;
    // With ratio 1, anchor 100 and origin 20, going from 0.5 to 1 finds photo point 160 and gives
    // origin -60.
    const ZoomView unplaced
        = zoomview::zoomedAt(sameRun ? atRun->unplaced : *view, scale, anchor, dpr);
    const ZoomView next = zoomview::placed(unplaced, photo, room.size(), dpr);
    // Has to be asked before setZoom(), after which the picture counts as zoomed and would not be
    // spread over the room.
    if (!zoomed())
        picture->setGeometry(room);
    picture->setZoom(next, photo);
    atRun = Run {anchor, unplaced, next};
}

void PictureZoom::pan(QPointF by)
{
    const auto &view = picture->zoom();
    if (!view)
        return;
    // placed() stops the pan at the photo's edges and keeps an axis that fits the room centred.
    // The picture's own size serves as the room, which it covers while zoomed.
    picture->setZoom(zoomview::placed({view->scale, view->origin + by}, picture->zoomedPhoto(),
                         picture->size(), picture->devicePixelRatioF()),
        picture->zoomedPhoto());
}

bool PictureZoom::key(const QKeyEvent *event)
{
    const ZoomCommand command = zoomCommandFor(event->key(), event->modifiers());
    if (command == ZoomCommand::Actual || command == ZoomCommand::Double) {
        // Around the pointer when it is over the picture.
        const QPointF pointer = picture->mapFromGlobal(QCursor::pos());
        const bool over = picture->rect().contains(pointer.toPoint());
        run(command, over ? std::optional<QPointF>(pointer) : std::nullopt);
        return true;
    }
    if (command != ZoomCommand::None) {
        run(command);
        return true;
    }
    // Unzoomed, the arrows are left to the picture's own handling.
    if (!zoomed() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The arrows move the view over the picture, so the picture moves the
    // other way.
    const QPointF step(picture->width() / double(kPanParts), picture->height() / double(kPanParts));
    switch (event->key()) {
    case Qt::Key_Left:
        pan({step.x(), 0});
        return true;
    case Qt::Key_Right:
        pan({-step.x(), 0});
        return true;
    case Qt::Key_Up:
        pan({0, step.y()});
        return true;
    case Qt::Key_Down:
        pan({0, -step.y()});
        return true;
    default:
        return false;
    }
}

bool PictureZoom::wheel(const QWheelEvent *event, QPointF at)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    const int delta = event->angleDelta().y();
    // A turn back the other way starts a notch afresh.
    if ((pendingWheel > 0 && delta < 0) || (pendingWheel < 0 && delta > 0))
        pendingWheel = 0;
    // Fine-grained wheels send parts of a notch, so they add up: three turns of 50 make one step
    // and leave 30 pending.
    pendingWheel += delta;
    // Away from the user enlarges.
    const int notches = pendingWheel / kNotch;
    // Still reported as handled, so a part of a notch doesn't reach the picture as an ordinary
    // wheel turn.
    if (notches == 0)
        return true;
    pendingWheel -= notches * kNotch;
    const auto view = current(owner.photo(), owner.room());
    if (view)
        zoomTo(zoomview::stepped(view->scale, notches), at);
    return true;
}

bool PictureZoom::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheelEvent = static_cast<QWheelEvent *>(event);
        if (wheel(wheelEvent, wheelEvent->position())) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (key(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && zoomed())
            dragFrom = mouse->position();
        break; // the picture's own handlers still see the press
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (dragFrom && zoomed() && (mouse->buttons() & Qt::LeftButton)) {
            // Measured from the last move, not from the press, since each pan has already applied
            // the earlier part. The widget stays put while its view shifts, so the positions
            // remain comparable.
            pan(mouse->position() - *dragFrom);
            dragFrom = mouse->position();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            dragFrom.reset();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
