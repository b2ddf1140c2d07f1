// The "&История" command.
#include "app/main.h"

#include "browser/preview.h"
#include "dialogs/dialogs.h"
#include "history/history.h"
#include "widgets/folderlist.h"
#include "widgets/speedbutton.h"

// Moves the browser to the folder the history dialog left in "filedir". The
// dialog's outcome does not matter: left without a choice, "filedir" still
// names the last folder with pictures.
void TForm1::N8Click(QObject *)
{
    dialogs().execModal(std::make_unique<THistoryForm>(this));
    if (!BrowserOpen) {
        SpeedButton1Click(SpeedButton1);
        return;
    }
    FormPreViews->DirectoryListBox1->setDirectory(ReadSettingString(QStringLiteral("filedir")));
    switch (FormPreViews->ViewMode) {
    case 0:
        Photo1Click(nullptr);
        break;
    case 1:
        Slide1Click(nullptr);
        break;
    case 2:
        Study1Click(nullptr);
        break;
    }
}
