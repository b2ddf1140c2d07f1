// Copying the shown picture to the system clipboard.
#include "browser/preview.h"

#include "dialogs/dialogs.h"
#include "fileops/selection.h"
#include "imaging/iccprofile.h"
#include "widgets/picturecontrol.h"

#include <QClipboard>
#include <QGuiApplication>

void TFormPreViews::CopyClip1Click(QObject *)
{
    if (selectedFileName(*ListBox1).isEmpty() || !showsCurrentFile())
        return;
    // What is drawn: a JPEG at the scale in use, a turned picture whole. An
    // icon cannot go to the clipboard, which then keeps what it held.
    const Picture &shown = Image1->picture();
    if (shown.kind == Picture::Kind::Icon || shown.isEmpty()) {
        dialogs().showMessage(
            QStringLiteral("Ошибка сохранения файла!\n   Файлы в формате .ico\n"
                           " не поддерживаются при копировании\n в буфер обмена"));
        return;
    }
    QGuiApplication::clipboard()->setImage(inSrgb(shown.image));
}
