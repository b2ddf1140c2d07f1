#include "dialogs/qtdialogs.h"

#include "dialogs/openpicturedialog.h"
#include "dialogs/picturepreview.h"
#include "dialogs/savepicturedialog.h"
#include "widgets/busycursor.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::StandardButtons standardButtons(Dialogs::Buttons buttons)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return QMessageBox::Ok;
    case Dialogs::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Dialogs::Buttons::YesNo:
    case Dialogs::Buttons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Dialogs::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::None:
        return QMessageBox::NoIcon;
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Error:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int result(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Dialogs::Yes;
    case QMessageBox::No:
        return Dialogs::No;
    case QMessageBox::Cancel:
        return Dialogs::Cancel;
    default:
        return Dialogs::Ok;
    }
}

// Qt reads an entry's masks from the parentheses that end its text; an
// entry whose text does not end in its masks gets them added.
QString nameFilter(const QString &text, QString mask)
{
    const QString masks = QStringLiteral("(") + mask.replace(u';', u' ') + QStringLiteral(")");
    return text.endsWith(masks) ? text : text + u' ' + masks;
}

} // namespace

int QtDialogs::messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    // No owner window: the box stands on its own, as the program's other boxes do.
    // Whoever is asked sees the ordinary pointer, also in the middle of long work.
    const AskingCursor asking;
    QMessageBox box(boxIcon(icon), caption, text, standardButtons(buttons));
    if (buttons == Buttons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    return result(box.exec());
}

void QtDialogs::showMessage(const QString &text)
{
    const AskingCursor asking;
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

void QtDialogs::showError(const QString &text)
{
    const AskingCursor asking;
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &start)
{
    const AskingCursor asking;
    // Titled in the program's language, like its other windows.
    const QColor chosen = QColorDialog::getColor(start, nullptr, QStringLiteral("Цвет"));
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

bool QtDialogs::savePicture(SavePictureDialog &dialog)
{
    const AskingCursor asking;
    QStringList filters;
    for (const auto &[text, mask] : dialog.entries())
        filters << nameFilter(text, mask);
    QFileDialog box(nullptr, QStringLiteral("Сохранить как"), dialog.InitialDir);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    // The program asks itself before another file is replaced.
    box.setOption(QFileDialog::DontConfirmOverwrite);
    // Drawn by Qt, so a preview of the picture pointed at stands beside the list.
    box.setOption(QFileDialog::DontUseNativeDialog);
    addPicturePreview(box, dialog.Upright);
    box.setNameFilters(filters);
    if (!filters.isEmpty())
        box.selectNameFilter(filters[dialog.shownFilterIndex() - 1]);
    box.selectFile(dialog.FileName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.FileName = box.selectedFiles().constFirst();
    dialog.FilterIndex = int(filters.indexOf(box.selectedNameFilter())) + 1;
    return true;
}

bool QtDialogs::openPicture(OpenPictureDialog &dialog)
{
    const AskingCursor asking;
    OpenPictureBox box(dialog);
    if (box.exec() != QDialog::Accepted || box.chosenPath().isEmpty())
        return false;
    dialog.FileName = box.chosenPath();
    return true;
}

OpenPictureBox::OpenPictureBox(const OpenPictureDialog &dialog, QWidget *parent)
    : QFileDialog(parent, QStringLiteral("Открыть снимок или папку"), dialog.InitialDir)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // Drawn by Qt, so the preview stands beside the list as in the save dialog.
    setOption(QFileDialog::DontUseNativeDialog);
    Preview = addPicturePreview(*this, dialog.Upright);
    QStringList filters;
    for (const auto &[text, mask] : dialog.entries())
        filters << nameFilter(text, mask);
    setNameFilters(filters);
    auto *buttons = findChild<QDialogButtonBox *>();
    if (!buttons)
        return;
    FolderButton
        = buttons->addButton(QStringLiteral("Открыть папку"), QDialogButtonBox::ActionRole);
    connect(FolderButton, &QPushButton::clicked, this, [this] {
        const QString pointed = selectedFiles().value(0);
        chosenFolder = QFileInfo(pointed).isDir() ? pointed : directory().absolutePath();
        done(QDialog::Accepted);
    });
}

QString OpenPictureBox::chosenPath() const
{
    return chosenFolder.isEmpty() ? selectedFiles().value(0) : chosenFolder;
}

int QtDialogs::execModal(std::unique_ptr<QDialog> dialog)
{
    const AskingCursor asking;
    return dialog->exec();
}
