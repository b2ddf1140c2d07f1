// The file commands of the main menu, handed on to the open browser, and
// the one that opens it on a picture or a folder.
#include "app/main.h"

#include "app/commandline.h"
#include "app/startplace.h"
#include "browser/preview.h"
#include "dialogs/openpicturedialog.h"
#include "imaging/pictureformat.h"
#include "widgets/folderlist.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Where the open dialog starts: the folder browsed, else the last one with
// pictures.
QString openingFolder(TForm1 &form)
{
    if (form.BrowserOpen)
        return form.FormPreViews->DirectoryListBox1->Directory();
    const QString last = form.ReadSettingString(QStringLiteral("filedir"));
    return QFileInfo(last).isDir() ? last : QDir::homePath();
}
} // namespace

// Goes where the command line would for the path chosen: the picture's
// folder with the picture shown in photo mode, or the folder's first file.
void TForm1::Open1Click(QObject *)
{
    // The kinds the browser lists, together first.
    OpenPictureDialog dialog(openDialogFilter());
    dialog.InitialDir = openingFolder(*this);
    dialog.Upright = ExifRotate;
    if (!dialog.Execute())
        return;
    const CommandLine chosen = placeOf(dialog.FileName);
    if (!chosen.place) {
        showRefusal(chosen.error);
        return;
    }
    openBrowserAt(*this, *chosen.place);
}

void TForm1::Save1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->Save1Click(nullptr);
}

void TForm1::Save2Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->Save2Click(nullptr);
}

void TForm1::CopyClipBoard2Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->CopyClip1Click(nullptr);
}

void TForm1::Delete1Click(QObject *)
{
    if (BrowserOpen)
        FormPreViews->Delete1Click(nullptr);
}
