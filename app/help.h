#pragma once

#include <QDialog>

class QFrame;
class QPlainTextEdit;
class QPushButton;

// The help page; each opening shows the text afresh.
class TAboutBox1 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox1(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *OKButton = nullptr;
};

// The help text as the program ships it.
QString helpText();
