/*
 * Sends each dialog through one installed service, wrapped so that its open windows are counted.
 * dialogs() hands out the wrapper, and openModalWindows reads its count. Neither the count nor the
 * installed service is locked, so calls from several threads at once would race.
 */
#include "platform/dialogs.h"

#include "platform/qtdialogs.h"

#include <QCoreApplication>
#include <QDialog>

namespace {
// Counts a window open for as long as the call that shows it lasts.
class OpenWindow {
public:
    explicit OpenWindow(int &count) : count(count) { ++count; }
    ~OpenWindow() { --count; }
    OpenWindow(const OpenWindow &) = delete;
    OpenWindow &operator=(const OpenWindow &) = delete;

private:
    int &count;
};

// Wraps whichever service is installed, so the count holds for the real
// windows and for the scripted answers of tests alike.
class CountedDialogs : public Dialogs {
public:
    explicit CountedDialogs(std::unique_ptr<Dialogs> service) : service(std::move(service)) { }

    int messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon) override
    {
        // Lasts until the service has returned or thrown, so the count falls on either path. A
        // message box shown from within a modal dialog makes it 2.
        const OpenWindow open(openCount);
        return service->messageBox(text, caption, buttons, icon);
    }
    void showMessage(const QString &text) override
    {
        const OpenWindow open(openCount);
        service->showMessage(text);
    }
    void showError(const QString &text) override
    {
        const OpenWindow open(openCount);
        service->showError(text);
    }
    std::optional<QColor> chooseColor(const QColor &start) override
    {
        const OpenWindow open(openCount);
        return service->chooseColor(start);
    }
    bool savePicture(SavePictureDialog &dialog) override
    {
        const OpenWindow open(openCount);
        return service->savePicture(dialog);
    }
    int execModal(std::unique_ptr<QDialog> dialog) override
    {
        const OpenWindow open(openCount);
        return service->execModal(std::move(dialog));
    }

    int openWindows() const { return openCount; }

private:
    std::unique_ptr<Dialogs> service;
    int openCount = 0;
};

std::unique_ptr<CountedDialogs> &installed()
{
    static std::unique_ptr<CountedDialogs> service;
    return service;
}
} // namespace

Dialogs &dialogs()
{
    // Qt's dialogs are made only when first needed, so a service installed before that is kept.
    if (!installed())
        installDialogs(std::make_unique<QtDialogs>());
    return *installed();
}

void installDialogs(std::unique_ptr<Dialogs> service)
{
    // Destroys the wrapper before it, and its count with it: references from dialogs() end here,
    // so no window may be open at this point.
    installed() = std::make_unique<CountedDialogs>(std::move(service));
}

int openModalWindows()
{
    // Asks installed() rather than dialogs(), so that counting does not itself create a service.
    return installed() ? installed()->openWindows() : 0;
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}
