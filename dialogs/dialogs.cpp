#include "dialogs/dialogs.h"

#include "dialogs/qtdialogs.h"

#include <QApplication>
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

// The answer that changes nothing: what closing the box gives.
int declined(Dialogs::Buttons buttons)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return Dialogs::Ok;
    case Dialogs::Buttons::YesNo:
    case Dialogs::Buttons::YesNoDefaultNo:
        return Dialogs::No;
    case Dialogs::Buttons::OkCancel:
    case Dialogs::Buttons::YesNoCancel:
        return Dialogs::Cancel;
    }
    return Dialogs::Cancel;
}

// Wraps whichever service is installed, so the count and the ending hold
// for the real windows and for the scripted answers of tests alike.
class CountedDialogs : public Dialogs {
public:
    explicit CountedDialogs(std::unique_ptr<Dialogs> service) : service(std::move(service)) { }

    int messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon) override
    {
        return ask(
            declined(buttons), [&] { return service->messageBox(text, caption, buttons, icon); });
    }
    void showMessage(const QString &text) override
    {
        ask(0, [&] {
            service->showMessage(text);
            return 0;
        });
    }
    void showError(const QString &text) override
    {
        ask(0, [&] {
            service->showError(text);
            return 0;
        });
    }
    std::optional<QColor> chooseColor(const QColor &start) override
    {
        return ask(std::optional<QColor>(), [&] { return service->chooseColor(start); });
    }
    bool savePicture(SavePictureDialog &dialog) override
    {
        return ask(false, [&] { return service->savePicture(dialog); });
    }
    bool openPicture(OpenPictureDialog &dialog) override
    {
        return ask(false, [&] { return service->openPicture(dialog); });
    }
    int execModal(std::unique_ptr<QDialog> dialog) override
    {
        return ask(int(QDialog::Rejected), [&] { return service->execModal(std::move(dialog)); });
    }

    int openWindows() const { return openCount; }
    bool ended() const { return ending; }

    void declineAll()
    {
        ending = true;
        // Nested windows each leave their own loop as the calls unwind.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                dialog->reject();
        }
    }

private:
    template <class Answer, class Show> Answer ask(Answer none, Show &&show)
    {
        if (ending)
            return none;
        const OpenWindow open(openCount);
        Answer answer = show();
        // Closed by the ending, not by the user: whatever the window gave
        // back, the code that asked must not act on it.
        return ending ? none : answer;
    }

    std::unique_ptr<Dialogs> service;
    int openCount = 0;
    bool ending = false;
};

std::unique_ptr<CountedDialogs> &installed()
{
    static std::unique_ptr<CountedDialogs> service;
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
    return installed() ? installed()->openWindows() : 0;
}

void declineAllWindows()
{
    dialogs();
    installed()->declineAll();
}

bool windowsDeclined()
{
    return installed() && installed()->ended();
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}
