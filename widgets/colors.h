#pragma once

#include <QColor>

// Colours are kept as integers: low byte red, then green, then blue.
inline QColor fromColorValue(qint32 value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

inline qint32 toColorValue(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Fills a widget's background with a colour value.
class QWidget;
void setBackgroundColor(QWidget *widget, qint32 value);
qint32 backgroundColor(const QWidget *widget);
// Sets the text colour of a widget.
void setTextColor(QWidget *widget, const QColor &color);
