#pragma once

#include "dialogs/dialogs.h"
#include "dialogs/openpicturedialog.h"
#include "dialogs/savepicturedialog.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>

class QDialog;

// A dialogs service for tests: records every call and answers from queues.
// A question box or modal window with no answer queued fails the test.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind; // "box", "message", "error", "color", "save", "open", "modal"
        QString text; // the text, or a modal window's class name
        QString caption;
        bool busy = false; // the busy cursor showed while the program asked
        Buttons buttons = Buttons::Ok; // a message box's buttons
    };

    // Installs a fresh double as the process's service and returns it.
    static ScriptedDialogs &install();

    int messageBox(
        const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    std::optional<QColor> chooseColor(const QColor &start) override;
    bool savePicture(SavePictureDialog &dialog) override;
    bool openPicture(OpenPictureDialog &dialog) override;
    int execModal(std::unique_ptr<QDialog> dialog) override;

    const QList<Shown> &shown() const { return calls; }
    QStringList texts(const QString &kind) const;
    void clear() { calls.clear(); }

    std::deque<int> boxAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    QList<QColor> colorStarts; // the colour each colour dialog opened on
    // What the user does in a save-picture dialog; nullopt cancels it.
    struct SaveAnswer {
        QString fileName; // the full path chosen
        int filterIndex = 0; // the entry chosen; 0 leaves the one shown
    };
    std::deque<std::optional<SaveAnswer>> saveAnswers;
    // Every save-picture dialog as it was when it opened.
    QList<SavePictureDialog> saveDialogs;
    // The full path of the file or folder the user opens; nullopt cancels.
    std::deque<std::optional<QString>> openAnswers;
    // Every open dialog as it was when it opened.
    QList<OpenPictureDialog> openDialogs;
    // Acts on the open window as the user would, then gives its result.
    std::deque<std::function<int(QDialog &)>> modalAnswers;
    // What goes on elsewhere in the program while any window is open, before
    // the user answers it (the main window's ticks, say).
    std::function<void()> whileOpen;

private:
    // Records the call, then lets `whileOpen` run as if the window stood open.
    void record(const QString &kind, const QString &text, const QString &caption,
        Buttons buttons = Buttons::Ok);

    QList<Shown> calls;
    bool meanwhile = false; // whileOpen is running
};
