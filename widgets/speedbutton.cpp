/*
 * Sets up a flat, icon-only button that takes no focus, and maps its hint, group and pictures onto
 * QToolButton's own tips, checkable state and icon modes.
 */
#include "widgets/speedbutton.h"

#include "widgets/hint.h"

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void SpeedButton::setHint(const QString &hint)
{
    hintText = hint;
    setToolTip(shortHint(hint));
    setStatusTip(longHint(hint));
}

void SpeedButton::setGroupIndex(int index)
{
    group = index;
    // In group 0 the button isn't checkable, so setDownState(true) has no effect there.
    setCheckable(index != 0);
}

void SpeedButton::setPictures(
    const QIcon &up, const QIcon &disabled, const QIcon &pressed, const QIcon &down)
{
    QIcon icon;
    // Pixmaps are made at the present icon size, so setIconSize() belongs before this call.
    const QSize size = iconSize();
    icon.addPixmap(up.pixmap(size), QIcon::Normal, QIcon::Off);
    icon.addPixmap(disabled.pixmap(size), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(disabled.pixmap(size), QIcon::Disabled, QIcon::On);
    icon.addPixmap(pressed.pixmap(size), QIcon::Active, QIcon::Off);
    icon.addPixmap(down.pixmap(size), QIcon::Normal, QIcon::On);
    icon.addPixmap(down.pixmap(size), QIcon::Active, QIcon::On);
    setIcon(icon);
}
