/*
 * Stands in for the dialogs a user would see, taking replies from queues filled beforehand. Every
 * dialog call goes through record first, which logs it and may run the whileOpen callback; calls
 * that need a reply look at their queue only afterwards, so the callback can still add one. Apart
 * from a plain Ok box, an empty queue fails the test and gives a cancelling result. Save and open
 * dialogs are copied into their histories before an answer changes them.
 */
#include "support/scripteddialogs.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTest>

ScriptedDialogs &ScriptedDialogs::install()
{
    auto service = std::make_unique<ScriptedDialogs>();
    // The move hands over ownership but leaves the object where it is, so the reference holds
    // while the service lives.
    ScriptedDialogs &ref = *service;
    installDialogs(std::move(service));
    return ref;
}

void ScriptedDialogs::record(
    const QString &kind, const QString &text, const QString &caption, Buttons buttons)
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    calls.append({kind, text, caption, cursor && cursor->shape() == Qt::WaitCursor, buttons});
    // A window opened by what goes on meanwhile does not start it again.
    if (whileOpen && !meanwhile) {
        // Calls made from within the callback are still logged; the flag only stops them from
        // running it again.
        meanwhile = true;
        whileOpen();
        meanwhile = false;
    }
}

QStringList ScriptedDialogs::texts(const QString &kind) const
{
    QStringList out;
    for (const Shown &call : calls)
        if (call.kind == kind)
            out << call.text;
    return out;
}

int ScriptedDialogs::messageBox(const QString &text, const QString &caption, Buttons buttons, Icon)
{
    record(QStringLiteral("box"), text, caption, buttons);
    // A queued answer is used even for a plain Ok box; without one, such a box has just one
    // possible reply.
    if (boxAnswers.empty()) {
        if (buttons == Buttons::Ok)
            return Ok;
        QTest::qFail(
            qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__, __LINE__);
        // qFail marks the test as failed but does not leave this function, so a reply is still
        // needed.
        return Cancel;
    }
    const int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

void ScriptedDialogs::showMessage(const QString &text)
{
    record(QStringLiteral("message"), text, applicationTitle());
}

void ScriptedDialogs::showError(const QString &text)
{
    record(QStringLiteral("error"), text, applicationTitle());
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &start)
{
    record(QStringLiteral("color"), QString(), QString());
    colorStarts.append(start);
    if (colorAnswers.empty()) {
        QTest::qFail("unexpected colour dialog", __FILE__, __LINE__);
        return std::nullopt;
    }
    const auto answer = colorAnswers.front();
    colorAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::savePicture(SavePictureDialog &dialog)
{
    record(QStringLiteral("save"), dialog.FileName, dialog.Filter);
    saveDialogs.append(dialog);
    if (saveAnswers.empty()) {
        QTest::qFail("unexpected save dialog", __FILE__, __LINE__);
        return false;
    }
    const auto answer = saveAnswers.front();
    saveAnswers.pop_front();
    // A queued nullopt is a cancel, unlike an empty queue, and leaves the dialog's fields
    // untouched.
    if (!answer)
        return false;
    // As the real dialog: the entry left selected comes back.
    dialog.FileName = answer->fileName;
    dialog.FilterIndex = answer->filterIndex != 0 ? answer->filterIndex : dialog.shownFilterIndex();
    return true;
}

bool ScriptedDialogs::openPicture(OpenPictureDialog &dialog)
{
    record(QStringLiteral("open"), dialog.InitialDir, dialog.Filter);
    openDialogs.append(dialog);
    if (openAnswers.empty()) {
        QTest::qFail("unexpected open dialog", __FILE__, __LINE__);
        return false;
    }
    const auto answer = openAnswers.front();
    openAnswers.pop_front();
    if (!answer)
        return false;
    dialog.FileName = *answer;
    return true;
}

// Does not run the window's own event loop: the queued function acts on the object directly and
// its return value is the result. The dialog is owned here and destroyed on return, so nothing may
// keep a reference to it.
int ScriptedDialogs::execModal(std::unique_ptr<QDialog> dialog)
{
    record(QStringLiteral("modal"), QString::fromLatin1(dialog->metaObject()->className()),
        dialog->windowTitle());
    if (modalAnswers.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected window: ") + dialog->windowTitle()),
            __FILE__, __LINE__);
        return QDialog::Rejected;
    }
    // Taken off the queue before it is called, so an answer that opens another window finds the
    // next entry in front.
    const auto answer = std::move(modalAnswers.front());
    modalAnswers.pop_front();
    return answer(*dialog);
}
