// The order of the file list, from "Вид" › "Сортировка".
#include "app/main.h"

#include "browser/preview.h"

#include <QAction>

// The reverse flag is a bit joined to the sort key, so it is masked off before the range test: an
// order is as valid reversed as plain.
bool TForm1::ValidSortOrder(qint32 order)
{
    return (order & ~kSortReversed) >= kSortByName && (order & ~kSortReversed) <= kSortBySize;
}

void TForm1::SortClick(QObject *sender)
{
    int order = SortOrder;
    // Reversing flips only the flag; choosing a key replaces the key and keeps the flag.
    if (sender == SortReverse1)
        order ^= kSortReversed;
    else if (sender == SortByName1)
        order = (order & kSortReversed) | kSortByName;
    else if (sender == SortByDate1)
        order = (order & kSortReversed) | kSortByDateTaken;
    else if (sender == SortByTime1)
        order = (order & kSortReversed) | kSortByModified;
    else if (sender == SortBySize1)
        order = (order & kSortReversed) | kSortBySize;
    SetSortOrder(order);
}

void TForm1::SetSortOrder(int order)
{
    if (!ValidSortOrder(order))
        return;
    SortOrder = order;
    WriteSettingInt(QStringLiteral("sortorder"), order);
    // Needed even if the order is unchanged: choosing the checked key again makes Qt uncheck it,
    // and this puts the mark back.
    MarkSortOrder();
    if (BrowserOpen)
        FormPreViews->SortOrderChanged();
}

void TForm1::MarkSortOrder()
{
    // Before createMenus there are no items to mark.
    if (!SortByName1)
        return;
    const int by = SortOrder & ~kSortReversed;
    SortByName1->setChecked(by == kSortByName);
    SortByDate1->setChecked(by == kSortByDateTaken);
    SortByTime1->setChecked(by == kSortByModified);
    SortBySize1->setChecked(by == kSortBySize);
    SortReverse1->setChecked(SortOrder & kSortReversed);
}
