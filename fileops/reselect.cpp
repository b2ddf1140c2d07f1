// Going back to where the user was after a file command changed the folder.
#include "browser/preview.h"

#include "app/main.h"
#include "widgets/folderlist.h"

#include <QListWidget>

void TFormPreViews::RescanAndShow(const QString &name, int row)
{
    ScanFolder();
    const QList<QListWidgetItem *> found
        = name.isEmpty() ? QList<QListWidgetItem *>() : ListBox1->findItems(name, Qt::MatchExactly);
    if (!showListedFile(found.isEmpty() ? row : ListBox1->row(found.constFirst())))
        return;
    mainForm->WriteSettingString(QStringLiteral("filedir"), DirectoryListBox1->Directory());
}
