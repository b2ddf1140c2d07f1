// "Свойства" and the full-screen information line: what the current file
// says of itself, read on a worker so a large file never holds the window.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/photoinforeads.h"
#include "browser/photoproperties.h"
#include "widgets/propertieswindow.h"

#include <QFileInfo>
#include <QListWidget>
#include <QTimer>

namespace {
const QString kFullScreenInfo = QStringLiteral("fullscreeninfo");
// How long the window waits for the camera's data before it shows the file's.
constexpr int kPropertiesPatienceMs = 100;
} // namespace

void TFormPreViews::Properties1Click(QObject *)
{
    if (!propertiesWindow) {
        propertiesWindow = new PropertiesWindow(this);
        propertiesReads = new PhotoInfoReads(propertiesWindow);
    }
    if (propertiesWindow->isHidden()) {
        // Shown once it holds this file's data, never the last file's.
        propertiesOpening = true;
        readProperties();
    } else {
        raiseProperties();
    }
}

void TFormPreViews::raiseProperties()
{
    propertiesOpening = false;
    propertiesWindow->show();
    propertiesWindow->raise();
    propertiesWindow->activateWindow();
}

void TFormPreViews::ShowProperties()
{
    if (propertiesWindow && (!propertiesWindow->isHidden() || propertiesOpening))
        readProperties();
}

void TFormPreViews::readProperties()
{
    const int current = ListBox1->currentRow();
    if (current < 0) {
        propertiesReads->cancel();
        propertiesWindow->setGroups({});
        if (propertiesOpening)
            raiseProperties();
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
    // The camera's data mostly comes within a millisecond: the window is
    // laid out once with it. Only a slow reading first shows what the
    // viewer knows itself.
    auto answered = std::make_shared<bool>(false);
    propertiesAnswered = answered;
    propertiesReads->read(facts.path, [this, facts, answered](std::optional<PhotoInfo> info) {
        *answered = true;
        if (!propertiesWindow)
            return;
        propertiesWindow->setGroups(photoProperties(facts, info));
        if (propertiesOpening)
            raiseProperties();
    });
    QTimer::singleShot(kPropertiesPatienceMs, propertiesWindow, [this, facts, answered] {
        if (answered != propertiesAnswered || *answered || !propertiesWindow)
            return;
        propertiesWindow->setGroups(photoProperties(facts, std::nullopt));
        if (propertiesOpening)
            raiseProperties();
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
