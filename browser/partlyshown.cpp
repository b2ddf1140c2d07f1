// A JPEG whose data ended early or broke off is shown as far as it goes,
// its missing blocks grey: the user is told, as the grey part could pass
// for the photo's own.
#include "browser/preview.h"

#include "app/main.h"
#include "widgets/statuspanels.h"

namespace {
const QString kPartlyShown = QStringLiteral("Файл повреждён: показана часть снимка");
} // namespace

void TFormPreViews::TellPartlyShown()
{
    StatusPanels &status = *mainForm->StatusBar1;
    if (shownDecode.partial && shownDecode.path == shownFile && showsCurrentFile())
        status.setPanelText(1, kPartlyShown);
    else if (status.panelText(1) == kPartlyShown)
        status.setPanelText(1, QString());
}
