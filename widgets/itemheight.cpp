/*
 * Fixes item heights through a delegate that replaces only the height of the usual size hint; the
 * width still follows the item's content.
 */
#include "widgets/itemheight.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace {
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int pixels, QObject *parent) : QStyledItemDelegate(parent), height(pixels)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
    }

private:
    const int height;
};
} // namespace

void setItemHeight(QAbstractItemView *view, int pixels)
{
    // A view does not own its delegate, so the view is also made its parent and deletes it.
    view->setItemDelegate(new FixedHeightDelegate(pixels, view));
}
