#pragma once

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class QDialog;
struct OpenPictureDialog;
struct SavePictureDialog;

// Every modal interaction of the program goes through this one service, so
// tests can answer them from a script instead of a modal loop.
class Dialogs {
public:
    // YesNoDefaultNo: Enter answers No, for questions whose Yes loses something.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
    enum class Icon { None, Information, Warning, Error, Question };
    // The answers keep the numbers of the message boxes they stand in for.
    enum Result { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    virtual ~Dialogs() = default;
    // A message box without owner window; returns a Result.
    virtual int messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon)
        = 0;
    // The application's standard message dialog.
    virtual void showMessage(const QString &text) = 0;
    // The application's standard error box.
    virtual void showError(const QString &text) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &start) = 0;
    // Shows the save-picture dialog as `dialog` describes it and writes the
    // chosen path and filter entry back into it; false when cancelled.
    virtual bool savePicture(SavePictureDialog &dialog) = 0;
    // Shows the open dialog as `dialog` describes it and writes the chosen
    // file or folder back into it; false when cancelled.
    virtual bool openPicture(OpenPictureDialog &dialog) = 0;
    // Shows a window modally and destroys it when it closes; returns its result.
    virtual int execModal(std::unique_ptr<QDialog> dialog) = 0;
};

// The service in use. Every call through it counts as an open modal window
// for as long as it lasts, whichever service answers.
Dialogs &dialogs();
void installDialogs(std::unique_ptr<Dialogs> service);

// How many of the program's modal windows are open now, nested ones each
// counted. While one is open, the program's timers must not act on what the
// window was opened about (the slideshow does not step).
int openModalWindows();

// The program is ending at once (a termination signal): every open modal
// window is closed, and from now on each call through the service, open or
// yet to come, gives the answer that changes nothing (No, Cancel, none) to
// the code that asked, whatever the window said.
void declineAllWindows();
bool windowsDeclined();

// The title every standard box carries.
QString applicationTitle();
