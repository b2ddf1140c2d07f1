/*
 * Paints a frame in one colour held in its palette, and emits resized after the base class has
 * handled the event.
 */
#include "widgets/colorpanel.h"

#include "widgets/colors.h"

ColorPanel::ColorPanel(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(true);
}

qint32 ColorPanel::Color() const
{
    return backgroundColor(this);
}

void ColorPanel::setColor(qint32 value)
{
    setBackgroundColor(this, value);
}

void ColorPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    emit resized();
}
