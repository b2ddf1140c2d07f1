#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// The last twenty folders in which pictures were found; choosing one leaves
// it in "filedir" for the main window to move the browser there. Each
// opening is a new window, so the list is always as the settings are now.
class THistoryForm : public QDialog {
    Q_OBJECT
public:
    explicit THistoryForm(QWidget *parent = nullptr);

    // Components, in tab order.
    QPushButton *OKButton = nullptr;
    QLabel *StaticText1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *Button1 = nullptr;

    void FormCreate();
    void Button1Click(QObject *sender);
    void ListBox1DblClick(QObject *sender);
    void OKButtonClick(QObject *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillList();
    void applyColors();
};
