#include "app/startplace.h"

#include "app/main.h"
#include "browser/preview.h"
#include "dialogs/guarded.h"
#include "widgets/folderlist.h"
#include "widgets/speedbutton.h"

#include <QListWidget>
#include <QTimer>

#include <memory>

void openBrowserAt(TForm1 &form, const StartPlace &place)
{
    form.SpeedButton1Click(form.SpeedButton1);
    TFormPreViews *browser = form.FormPreViews;
    if (!browser)
        return;
    // Connected after the browser's own tick handler, so this runs after it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        browser->Timer1, &QTimer::timeout, browser, [browser, place, connection] {
            if (browser->ModeSwitchPending)
                return;
            const StartPlace target = place; // the lambda goes with its connection
            QObject::disconnect(*connection);
            runGuarded([&] { showPlace(*browser, target); });
        });
}

void showPlace(TFormPreViews &browser, const StartPlace &place)
{
    // The folder list may already stand on the folder without having read
    // it (it starts on the current folder): read it as a change would.
    if (!browser.DirectoryListBox1->setDirectory(place.folder))
        browser.DirectoryListBox1Change(nullptr);
    if (place.fileName.isEmpty())
        return;
    for (int row = 0; row < browser.ListBox1->count(); ++row) {
        if (browser.ListBox1->item(row)->text() == place.fileName) {
            browser.ListBox1->setCurrentRow(row);
            return;
        }
    }
}
