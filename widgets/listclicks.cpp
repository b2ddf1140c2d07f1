#include "widgets/listclicks.h"

#include <QListWidget>
#include <QMouseEvent>

namespace {
// Remembers which row was selected when the left button went down, so the
// click that follows can tell a click on the selected name from one that
// selected another.
class PressedRow : public QObject {
public:
    explicit PressedRow(QListWidget *list) : QObject(list), list(list)
    {
        list->viewport()->installEventFilter(this);
    }

    // The row selected at the last press, once: a double click's second
    // release is no click of its own.
    int take() { return std::exchange(row, kNone); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            row = list->currentRow();
        return false;
    }

private:
    static constexpr int kNone = -2;
    QListWidget *list;
    int row = kNone;
};
} // namespace

void onListClick(QListWidget *list, std::function<void()> handler)
{
    auto *pressed = new PressedRow(list);
    QObject::connect(list, &QListWidget::currentRowChanged, list, [handler] { handler(); });
    QObject::connect(list, &QAbstractItemView::clicked, list,
        [pressed, handler = std::move(handler)](const QModelIndex &index) {
            if (pressed->take() == index.row())
                handler();
        });
}
