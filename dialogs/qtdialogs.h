#pragma once

#include "dialogs/dialogs.h"

#include <QFileDialog>

class QLabel;
class QPushButton;

// The dialogs service on real Qt windows.
class QtDialogs : public Dialogs {
public:
    int messageBox(
        const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    std::optional<QColor> chooseColor(const QColor &start) override;
    bool savePicture(SavePictureDialog &dialog) override;
    bool openPicture(OpenPictureDialog &dialog) override;
    int execModal(std::unique_ptr<QDialog> dialog) override;
};

// The open dialog on Qt's own file dialog, with the save dialog's preview.
// "Открыть" opens the file chosen and goes into a folder, as everywhere;
// FolderButton takes the folder chosen in the list, or else the one shown.
class OpenPictureBox : public QFileDialog {
    Q_OBJECT
public:
    explicit OpenPictureBox(const OpenPictureDialog &dialog, QWidget *parent = nullptr);

    QLabel *Preview = nullptr;
    QPushButton *FolderButton = nullptr;

    // Once accepted: the full path of the file or folder chosen.
    QString chosenPath() const;

private:
    QString chosenFolder; // taken by FolderButton
};
