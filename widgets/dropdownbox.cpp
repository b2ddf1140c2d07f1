/*
 * Widens the list view just before the base class opens it, so the items are measured afresh each
 * time.
 */
#include "widgets/dropdownbox.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>

void DropDownBox::showPopup()
{
    QAbstractItemView *list = view();
    // Only a list longer than maxVisibleItems() scrolls and needs room for the bar.
    const int scrollBar = count() > maxVisibleItems()
        ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar())
        : 0;
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
}
