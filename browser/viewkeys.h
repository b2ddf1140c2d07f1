#pragma once

#include <Qt>

#include <QObject>

class TFormPreViews;

// What a key or the wheel asks of the picture on view, alike in the browser
// with the picture focused and in full screen.
enum class ViewCommand {
    None,
    Forward,
    Back,
    First,
    Last,
    TurnLeft,
    TurnRight,
    TurnOver,
    Initial,
    Leave, // full screen only
};

// The command of a key as pressed; None for a key that is not a viewer's.
ViewCommand viewCommandFor(int key, Qt::KeyboardModifiers modifiers);

// Turns the wheel's movement into steps, one a notch, however finely a wheel
// or a touchpad reports it.
class WheelSteps {
public:
    static constexpr int kNotch = 120; // eighths of a degree
    // Forward (towards the user, down) or Back once a whole notch has built
    // up; None meanwhile.
    ViewCommand add(int angleDeltaY);

private:
    int pending = 0;
};

// The plain keys and the wheel of the browser's picture: installed on it,
// they step while it has focus (the wheel while the pointer is over it).
// The turn keys stay with the popup menu's items. Owned by the picture.
class PictureKeys : public QObject {
public:
    PictureKeys(QWidget *picture, TFormPreViews &browser);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFormPreViews &browser;
    WheelSteps wheel;
};

// The wheel over the panorama, its slides included (they leave the wheel to
// it): a notch steps a row, down forward as Ctrl+Right, up back as
// Ctrl+Left. Owned by the panorama.
class PanoramaWheel : public QObject {
public:
    PanoramaWheel(QWidget *panorama, TFormPreViews &browser);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFormPreViews &browser;
    WheelSteps wheel;
};
