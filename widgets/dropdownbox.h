#pragma once

#include <QComboBox>

// A combo box whose drop-down list is as wide as its widest item, however
// narrow the box itself, so no item is shown cut.
class DropDownBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override;
};
