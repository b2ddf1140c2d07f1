// Moving the picture with Alt and the left mouse button.
#include "browser/preview.h"

#include "platform/picturecontrol.h"

#include <QListWidget>

namespace {
// A step needs more than this many pixels on one axis, so a shaky hand
// does not move the picture.
constexpr int kPanThreshold = 50;
} // namespace

void TFormPreViews::Image1MouseDown(
    Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y)
{
    if (button != Qt::LeftButton || !(shift & Qt::AltModifier))
        return;
    PanLastX = X;
    PanLastY = Y;
    Panning = true;
}

void TFormPreViews::Image1MouseMove(Qt::KeyboardModifiers shift, int X, int Y)
{
    if (ModeSwitchPending || ListBox1->currentRow() < 0)
        return;
    // A file that cannot be looked up any more leaves the picture still.
    if (!ShowFileInfo(ListBox1->currentRow()))
        return;
    if (!Panning || !(shift & Qt::AltModifier))
        return;
    if (std::abs(X - PanLastX) <= kPanThreshold && std::abs(Y - PanLastY) <= kPanThreshold)
        return;
    Image1->move(Image1->x() + (X - PanLastX), Image1->y());
    Image1->move(Image1->x(), Image1->y() + (Y - PanLastY));
    PanLastX = X;
    PanLastY = Y;
}

void TFormPreViews::Image1MouseUp(Qt::MouseButton)
{
    Panning = false;
}
