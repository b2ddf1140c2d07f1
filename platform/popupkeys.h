#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

class QAction;
class QMenu;
class QWidget;

// Gives the keys of a control's popup menu to its items while focus is
// inside the control, as the original platform asks a focused control's
// popup menu before the window's main menu. Meanwhile the window's actions
// with the same keys stand aside; they take them back when focus leaves or
// the control goes. Owned by the control.
class PopupKeys : public QObject {
public:
    PopupKeys(QWidget *control, const QMenu *popup, QWidget *window);
    ~PopupKeys() override;

private:
    void focusMoved(const QWidget *now);
    void standAside(bool aside);

    QWidget *control;
    // The window's actions whose keys the popup shares, with their own context.
    QList<std::pair<QPointer<QAction>, Qt::ShortcutContext>> twins;
    bool aside = false;
};
