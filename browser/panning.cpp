// Moving the picture by dragging it with the left mouse button.
#include "browser/preview.h"

#include "widgets/picturecontrol.h"

#include <QListWidget>

namespace {
// A step needs more than this many pixels on one axis, so a shaky hand
// does not move the picture.
constexpr int kPanThreshold = 50;
} // namespace

// The handlers get the pointer relative to the picture; the last pan
// position is kept in the client panel's frame, which does not move with
// the picture, so moving back a little never makes it jump.

void TFormPreViews::Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y)
{
    // Alt is not needed: many desktops take Alt and a drag for moving windows.
    if (button != Qt::LeftButton)
        return;
    PanLastX = Image1->x() + X;
    PanLastY = Image1->y() + Y;
    Panning = true;
}

void TFormPreViews::Image1MouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    // A zoomed picture pans itself and keeps its scale in the status line.
    if (ModeSwitchPending || ListBox1->currentRow() < 0 || Image1->zoom())
        return;
    // A file that cannot be looked up any more leaves the picture still.
    if (!ShowFileInfo(ListBox1->currentRow()))
        return;
    if (!Panning)
        return;
    const int panelX = Image1->x() + X;
    const int panelY = Image1->y() + Y;
    if (std::abs(panelX - PanLastX) <= kPanThreshold
        && std::abs(panelY - PanLastY) <= kPanThreshold)
        return;
    Image1->move(Image1->x() + (panelX - PanLastX), Image1->y());
    Image1->move(Image1->x(), Image1->y() + (panelY - PanLastY));
    PanLastX = panelX;
    PanLastY = panelY;
}

void TFormPreViews::Image1MouseUp(Qt::MouseButton)
{
    Panning = false;
}
