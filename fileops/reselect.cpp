// Going back to where the user was after a file command changed the folder.
#include "browser/preview.h"

#include "app/main.h"
#include "widgets/folderlist.h"

#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>

void TFormPreViews::RescanAndShow(const QString &name, int row)
{
    ScanFolder();
    if (ListBox1->count() == 0) {
        // What a folder change does with an empty folder.
        DirectoryListBox1Change(nullptr);
        return;
    }
    const QList<QListWidgetItem *> found
        = name.isEmpty() ? QList<QListWidgetItem *>() : ListBox1->findItems(name, Qt::MatchExactly);
    const int at = found.isEmpty() ? std::clamp(row, 0, ListBox1->count() - 1)
                                   : ListBox1->row(found.constFirst());
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->setCurrentRow(at);
    }
    ListBox1Click(this);
    mainForm->WriteSettingString(QStringLiteral("filedir"), DirectoryListBox1->Directory());
}
