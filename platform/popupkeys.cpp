/*
 * Hands shortcut keys shared by a popup menu and its window to whichever side has focus. The
 * constructor collects the popup's keys and the window's actions that use them too; focus changes
 * then switch those actions off and on through standAside.
 */
#include "platform/popupkeys.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

PopupKeys::PopupKeys(QWidget *control, const QMenu *popup, QWidget *window)
    : QObject(control), control(control)
{
    QList<QKeySequence> keys;
    for (QAction *item : popup->actions()) {
        if (item->shortcut().isEmpty())
            continue;
        control->addAction(item);
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        keys << item->shortcut();
    }
    const QList<QAction *> own = popup->actions();
    for (QAction *action : window->findChildren<QAction *>()) {
        // The popup may itself belong to the window, so its own items are left out.
        if (!own.contains(action) && keys.contains(action->shortcut()))
            twins.append({action, action->shortcutContext()});
    }
    connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *, QWidget *now) { focusMoved(now); });
    // focusChanged tells of later moves, so the present focus is applied here.
    focusMoved(QApplication::focusWidget());
}

PopupKeys::~PopupKeys()
{
    // Gives the twins back their own contexts.
    standAside(false);
}

void PopupKeys::focusMoved(const QWidget *now)
{
    standAside(now && (now == control || control->isAncestorOf(now)));
}

void PopupKeys::standAside(bool inside)
{
    if (inside == aside)
        return;
    aside = inside;
    // A widget context on a menu's action is never met: nothing the window
    // holds has focus as a menu item.
    for (const auto &[action, context] : twins) {
        if (action)
            action->setShortcutContext(aside ? Qt::WidgetShortcut : context);
    }
}
