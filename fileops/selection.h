#pragma once

#include <QListWidget>

// The name of the current file, or an empty text while no file is selected
// (after the folder's last picture was deleted): the file commands then do
// nothing.
inline QString selectedFileName(const QListWidget &list)
{
    const QListWidgetItem *item = list.currentItem();
    return item && list.currentRow() >= 0 ? item->text() : QString();
}
