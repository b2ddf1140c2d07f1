// An animated picture played in photo mode (and so in full screen, which
// shows the browser's picture): one frame read as each falls due.
#include "browser/preview.h"

#include "app/main.h"
#include "imaging/pictureanimation.h"

#include <QTimer>
#include <QTransform>

#include <algorithm>

void TFormPreViews::startAnimation(const PictureFormat &format, const QString &path)
{
    stopAnimation();
    if (!format.openAnimation)
        return;
    animation = format.openAnimation(path, mainForm->ExifRotate);
    if (!animation)
        return;
    if (!AnimationTimer) {
        AnimationTimer = new QTimer(this);
        AnimationTimer->setSingleShot(true);
        AnimationTimer->setTimerType(Qt::PreciseTimer);
        connect(AnimationTimer, &QTimer::timeout, this, [this] { AnimationTimerTimer(); });
    }
    AnimationFrameDelay = animation->delay();
    animationDue = std::chrono::steady_clock::now();
    AnimationTimer->start(AnimationFrameDelay);
}

void TFormPreViews::stopAnimation()
{
    if (AnimationTimer)
        AnimationTimer->stop();
    animation.reset();
    AnimationFrameDelay = 0;
}

void TFormPreViews::AnimationTimerTimer()
{
    if (!animation)
        return;
    auto frame = animation->next();
    if (!frame) {
        // Played to its end, or broke off: its last frame stays.
        stopAnimation();
        return;
    }
    // Turned as the user turned the picture; an exact quarter turn keeps
    // the transparency.
    if (RotatedDegrees != 0)
        *frame = frame->transformed(QTransform().rotate(RotatedDegrees));
    // Every frame has the size of the first: it takes the place fitted for it.
    ShowPicture(Picture::bitmap(std::move(*frame)));

    // Timed from when the frame shown was due, so a late tick shortens the
    // wait for the next instead of delaying every frame after it; a tick
    // later than a whole frame starts the count afresh.
    using namespace std::chrono;
    const auto now = steady_clock::now();
    animationDue += milliseconds(AnimationFrameDelay);
    AnimationFrameDelay = animation->delay();
    if (animationDue + milliseconds(AnimationFrameDelay) < now)
        animationDue = now;
    const auto wait
        = duration_cast<milliseconds>(animationDue + milliseconds(AnimationFrameDelay) - now);
    AnimationTimer->start(int(std::max<milliseconds::rep>(wait.count(), 0)));
}
