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
// with the same keys stand aside while their popup twin is enabled; they
// take them back when focus leaves, the twin is disabled, or the control
// goes. A popup key that nothing takes and that is a clipboard key is not
// left to the focused child either (a list would copy its own text on
// Ctrl+C). Owned by the control.
class PopupKeys : public QObject {
public:
    PopupKeys(QWidget *control, const QMenu *popup, QWidget *window);
    ~PopupKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Twin {
        QPointer<QAction> action; // the window's
        Qt::ShortcutContext context; // its own
        QPointer<QAction> item; // the popup's, with the same key
    };

    void focusMoved(QWidget *now);
    void standAside(bool inside);

    QWidget *control;
    QList<QAction *> items; // the popup's items that have keys
    QList<Twin> twins;
    QPointer<QWidget> focused; // the child whose keys are watched
    bool inside = false;
};
