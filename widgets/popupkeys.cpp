#include "widgets/popupkeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

PopupKeys::PopupKeys(QWidget *control, const QMenu *popup, QWidget *window)
    : QObject(control), control(control)
{
    for (QAction *item : popup->actions()) {
        if (item->shortcut().isEmpty())
            continue;
        control->addAction(item);
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        items << item;
        // An item enabled or disabled hands its key over anew.
        connect(item, &QAction::changed, this, [this] { standAside(inside); });
    }
    const QList<QAction *> own = popup->actions();
    for (QAction *action : window->findChildren<QAction *>()) {
        if (own.contains(action))
            continue;
        for (QAction *item : std::as_const(items)) {
            if (item->shortcut() == action->shortcut()) {
                twins.append({action, action->shortcutContext(), item});
                break;
            }
        }
    }
    connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *, QWidget *now) { focusMoved(now); });
    focusMoved(QApplication::focusWidget());
}

PopupKeys::~PopupKeys()
{
    if (focused)
        focused->removeEventFilter(this);
    standAside(false);
}

void PopupKeys::focusMoved(QWidget *now)
{
    const bool within = now && (now == control || control->isAncestorOf(now));
    if (focused)
        focused->removeEventFilter(this);
    focused = within ? now : nullptr;
    if (focused)
        focused->installEventFilter(this);
    standAside(within);
}

void PopupKeys::standAside(bool within)
{
    inside = within;
    // A widget context on a menu's action is never met: nothing the window
    // holds has focus as a menu item. A disabled popup item takes no key,
    // so its twin keeps it, as the main menu answers what the popup does not.
    for (const Twin &twin : std::as_const(twins)) {
        if (!twin.action)
            continue;
        const bool aside = inside && twin.item && twin.item->isEnabled();
        twin.action->setShortcutContext(aside ? Qt::WidgetShortcut : twin.context);
    }
}

bool PopupKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Reached only by a key no enabled action took. A popup key that is also
    // a clipboard key stays the program's: a list would otherwise copy its
    // own text over what the clipboard holds.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool clipboardKey = key->matches(QKeySequence::Copy)
            || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *item : std::as_const(items)) {
            if (clipboardKey && item->shortcut() == pressed) {
                event->accept();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
