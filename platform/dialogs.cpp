#include "platform/dialogs.h"

#include "platform/qtdialogs.h"

#include <QCoreApplication>
#include <QDialog>

namespace {
int openCount = 0;

// Counts a window open for as long as the call that shows it lasts.
class OpenWindow {
public:
    OpenWindow() { ++openCount; }
    ~OpenWindow() { --openCount; }
    OpenWindow(const OpenWindow &) = delete;
    OpenWindow &operator=(const OpenWindow &) = delete;
};

// Wraps whichever service is installed, so the count holds for the real
// windows and for the scripted answers of tests alike.
class CountedDialogs : public Dialogs {
public:
    explicit CountedDialogs(std::unique_ptr<Dialogs> service) : service(std::move(service)) { }

    int messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon) override
    {
        const OpenWindow open;
        return service->messageBox(text, caption, buttons, icon);
    }
    void showMessage(const QString &text) override
    {
        const OpenWindow open;
        service->showMessage(text);
    }
    void showError(const QString &text) override
    {
        const OpenWindow open;
        service->showError(text);
    }
    std::optional<QColor> chooseColor(const QColor &start) override
    {
        const OpenWindow open;
        return service->chooseColor(start);
    }
    bool savePicture(SavePictureDialog &dialog) override
    {
        const OpenWindow open;
        return service->savePicture(dialog);
    }
    int execModal(std::unique_ptr<QDialog> dialog) override
    {
        const OpenWindow open;
        return service->execModal(std::move(dialog));
    }

private:
    std::unique_ptr<Dialogs> service;
};

std::unique_ptr<Dialogs> &installed()
{
    static std::unique_ptr<Dialogs> service;
    return service;
}
} // namespace

Dialogs &dialogs()
{
    if (!installed())
        installDialogs(std::make_unique<QtDialogs>());
    return *installed();
}

void installDialogs(std::unique_ptr<Dialogs> service)
{
    installed() = std::make_unique<CountedDialogs>(std::move(service));
}

int openModalWindows()
{
    return openCount;
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}
