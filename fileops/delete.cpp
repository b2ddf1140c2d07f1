// Deleting the current file after a question.
#include "browser/preview.h"

#include "dialogs/dialogs.h"
#include "fileops/selection.h"
#include "system/fileattributes.h"

#include <QFileInfo>
#include <QListWidget>

void TFormPreViews::Delete1Click(QObject *)
{
    const QString name = selectedFileName(*ListBox1);
    if (name.isEmpty())
        return;
    const QString path = FilePath(name);
    const int row = ListBox1->currentRow();
    // There is no recycle bin to get the file back from: a stray Enter
    // keeps it.
    const int answer
        = dialogs().messageBox(QStringLiteral("   Вы уверены, что хотите удалить файл\n ") + path,
            QStringLiteral("Вопрос?"), Dialogs::Buttons::YesNoDefaultNo, Dialogs::Icon::None);
    if (answer != Dialogs::Yes)
        return;
    // Whether it went is judged by looking afterwards: a file already gone
    // is no error.
    deleteFile(path);
    // The file that followed takes the deleted one's place in the list.
    RescanAndShow(QString(), row);
    if (QFileInfo::exists(path)) {
        dialogs().messageBox(QStringLiteral("Файл ") + path
                + QStringLiteral(" не удален!\nВозможно он защищен от записи (readonly)!"),
            QStringLiteral("Ошибка"), Dialogs::Buttons::Ok, Dialogs::Icon::None);
    }
}
