// "Свойства" and the full-screen information line: what the current file
// says of itself, read on a worker so a large file never holds the window.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/photoinforeads.h"
#include "browser/photoproperties.h"
#include "widgets/propertieswindow.h"

#include <QFileInfo>
#include <QListWidget>

namespace {
const QString kFullScreenInfo = QStringLiteral("fullscreeninfo");
} // namespace

void TFormPreViews::Properties1Click(QObject *)
{
    if (!propertiesWindow) {
        propertiesWindow = new PropertiesWindow(this);
        propertiesReads = new PhotoInfoReads(propertiesWindow);
    }
    propertiesWindow->show();
    propertiesWindow->raise();
    propertiesWindow->activateWindow();
    ShowProperties();
}

void TFormPreViews::ShowProperties()
{
    if (!propertiesWindow || propertiesWindow->isHidden())
        return;
    const int current = ListBox1->currentRow();
    if (current < 0) {
        propertiesReads->cancel();
        propertiesWindow->setGroups({});
        return;
    }
    const QString name = ListBox1->item(current)->text();
    const QFileInfo file(FilePath(name));
    ShownFileFacts facts;
    facts.path = file.filePath();
    facts.bytes = file.size();
    facts.modified = file.lastModified();
    if (showsCurrentFile())
        facts.shownSize = ShownOwnSize();
    if (const PictureFormat *format = formatOfFile(name))
        facts.format = format->name;
    // What the viewer knows at once; the camera's data follows.
    propertiesWindow->setGroups(photoProperties(facts, std::nullopt));
    propertiesReads->read(facts.path, [this, facts](std::optional<PhotoInfo> info) {
        if (propertiesWindow)
            propertiesWindow->setGroups(photoProperties(facts, info));
    });
}

bool TFormPreViews::FullScreenInfoOn() const
{
    // Off when missing: the settings give an unreadable value as 0xFFFFFF.
    return mainForm->ReadSettingInt(kFullScreenInfo) == 1;
}

void TFormPreViews::SetFullScreenInfo(bool on)
{
    mainForm->WriteSettingInt(kFullScreenInfo, on ? 1 : 0);
}
