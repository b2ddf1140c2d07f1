/*
 * Recolours widgets by changing a copy of their palette and setting it back, the same for all
 * three colour groups. backgroundColor reads the Active Window entry that setBackgroundColor
 * wrote; bits above the low 24 are lost on the way.
 */
#include "widgets/colors.h"

#include <QWidget>

void setBackgroundColor(QWidget *widget, qint32 value)
{
    QPalette palette = widget->palette();
    const QColor color = fromColorValue(value);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Qt fills plain widgets from Window, text fields and item views from Base and buttons
        // from Button.
        palette.setColor(group, QPalette::Window, color);
        palette.setColor(group, QPalette::Base, color);
        palette.setColor(group, QPalette::Button, color);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

qint32 backgroundColor(const QWidget *widget)
{
    return toColorValue(widget->palette().color(QPalette::Active, QPalette::Window));
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}
