#pragma once

#include "dialogs/dialogs.h"

// The dialogs service on real Qt windows.
class QtDialogs : public Dialogs {
public:
    int messageBox(
        const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    std::optional<QColor> chooseColor(const QColor &start) override;
    bool savePicture(SavePictureDialog &dialog) override;
    int execModal(std::unique_ptr<QDialog> dialog) override;
};
