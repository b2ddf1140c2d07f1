#pragma once

#include "app/main.h"
#include "browser/preview.h"
#include "support/scripteddialogs.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A main window started as at a first run, from a start-up folder of its
// own, with the dialogs answered by a script.
class BrowserFixture {
public:
    BrowserFixture();
    ~BrowserFixture();

    // Opens the browser in a mode through the main window's mode command and
    // lets its timer complete the switch.
    TFormPreViews &open(int mode);
    TFormPreViews &browser() { return *form->FormPreViews; }
    void tick() { form->FormPreViews->Timer1Timer(nullptr); }
    // Closes the browser as the user does and disposes of it.
    void closeBrowser();

    // Writes a file of `size` bytes (any content: the scan reads names only).
    static void touch(const QString &path, qint64 size = 16);

    ScriptedDialogs *box = nullptr;
    QTemporaryDir startDir;
    std::unique_ptr<TForm1> form;

private:
    QString originalDir;
};
