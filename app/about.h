#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About window: product name, version and the maker's notice.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *ProgramIcon = nullptr;
    QPushButton *OKButton = nullptr;
};
