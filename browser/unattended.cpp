// A file the slideshow cannot show: told where it does not stop the show.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/fullscreen.h"
#include "widgets/statuspanels.h"

#include <QFileInfo>

void TFormPreViews::TellUnshown(const QString &path)
{
    const QString text = QStringLiteral("Не удалось показать файл ") + QFileInfo(path).fileName();
    mainForm->StatusBar1->setPanelText(1, text);
    // The status bar is out of sight behind the full screen.
    if (FullScreen)
        FullScreen->Tell(text);
}
